// The window's layout: sizes, cell and image positions, walls and home marks, numbers, text.
#include <gtest/gtest.h>

#include <string>

#include "support/Console.h"
#include "tests/display/DisplayFixture.h"

namespace glim::test {
namespace {

TEST(DisplayWindow, SizeFollowsTheArenaAndTheStartUpLinesAreWritten) {
    struct Case {
        CARDINAL h, w;
        CARDINAL width, height;
        int windowWidth, windowHeight;
        const char* info;
    };
    const Case cases[] = {
        {10, 20, 705, 355, 726, 544, "Getting video info...  34 <-> 55\n"},
        {10, 13, 495, 355, 516, 544, "Getting video info...  34 <-> 39\n"},
        {6, 14, 495, 215, 516, 404, "Getting video info...  25 <-> 39\n"},
        {6, 15, 530, 215, 551, 404, "Getting video info...  25 <-> 42\n"},
    };
    for (const Case& c : cases) {
        HeadlessWindow window;
        StartConsoleCapture();
        OpenDisplay(window, c.h, c.w);
        const std::string out = StopConsoleCapture();
        EXPECT_EQ(width, c.width) << c.h << "x" << c.w;
        EXPECT_EQ(height, c.height) << c.h << "x" << c.w;
        EXPECT_EQ(window.width, c.windowWidth);
        EXPECT_EQ(window.height, c.windowHeight);
        EXPECT_EQ(Screen().Width(), c.windowWidth);
        EXPECT_EQ(Screen().Height(), c.windowHeight);
        EXPECT_EQ(out, std::string("video mode set..\n") + c.info);
    }
}

TEST(DisplayWindow, WithoutABackendNoWindowOpensAndCommentsGoToTheConsole) {
    MakeArena(10, 20);
    gMode = GameModeRc{};
    InstallWindowBackend(nullptr);
    StartConsoleCapture();
    EXPECT_FALSE(initInterface(Names()));
    updateInterface();
    ShowWallChange(PosRc{2, 2}, RIGHT, true);
    PutComment(2, "Any key to finish game");
    EXPECT_EQ(StopConsoleCapture(), "Any key to finish game\n");
}

TEST(DisplayWindow, HiddenWindowWritesCommentsOnTheConsole) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    gMode.dontShowGUI = true;
    StartConsoleCapture();
    PutComment(0, "hello");
    EXPECT_EQ(StopConsoleCapture(), "hello\n");
}

TEST(DisplayWindow, EmptyCellImageIsPlainBackgroundAndPlayersDifferByCamp) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    for (unsigned p : items[4][WHITE].pixels) EXPECT_EQ(p, 2u);
    for (int k = 0; k < 9; ++k) {
        for (int camp = WHITE; camp <= BLACK; ++camp) {
            ASSERT_EQ(items[k][camp].width, 34);
            ASSERT_EQ(items[k][camp].height, 34);
            // One-pixel green frame around the 32 x 32 sprite.
            for (int i = 0; i < 34; ++i) {
                EXPECT_EQ(items[k][camp].pixels[i], 2u);
                EXPECT_EQ(items[k][camp].pixels[33 * 34 + i], 2u);
                EXPECT_EQ(items[k][camp].pixels[i * 34], 2u);
                EXPECT_EQ(items[k][camp].pixels[i * 34 + 33], 2u);
            }
        }
    }
    // Pixel (1, 1) of a player's sprite is its background letter: white square, black square.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(items[k][WHITE].pixels[1 * 34 + 1], 15u) << k;
        EXPECT_EQ(items[k][BLACK].pixels[1 * 34 + 1], 0u) << k;
    }
    for (int k = 4; k < 9; ++k) EXPECT_EQ(items[k][WHITE].pixels, items[k][BLACK].pixels) << k;
    // After the legend the player maps keep the green background.
    EXPECT_EQ(eaterMap['a'], 2u);
}

TEST(DisplayArena, ItemImageFillsTheInsideOfTheCell) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    Image magenta{34, 34, std::vector<std::uint8_t>(34 * 34, 13)};
    PlacePlEl(5, 3, magenta, 0, 0);   // column 5, row 3: grid corner (140, 177)
    EXPECT_EQ(Pixel(141, 178), 13u);
    EXPECT_EQ(Pixel(174, 211), 13u);
    EXPECT_NE(Pixel(140, 177), 13u);
    EXPECT_NE(Pixel(175, 212), 13u);
    EXPECT_NE(Pixel(141, 177), 13u);
    EXPECT_NE(Pixel(140, 178), 13u);
    // Offsets shift the image.
    PlacePlEl(1, 1, magenta, 4, 8);
    EXPECT_EQ(Pixel(1 + 8, 108 + 4), 13u);
    EXPECT_NE(Pixel(1 + 7, 108 + 4), 13u);
}

TEST(DisplayArena, DrawGridSidesOfACell) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    Screen().Clear();
    DrawGrid(20, 4, RIGHT, 13);   // right border of the arena
    for (int y = 107 + 105; y <= 107 + 140; ++y) EXPECT_EQ(Pixel(700, y), 13u) << y;
    EXPECT_EQ(Pixel(700, 107 + 104), 2u);
    EXPECT_EQ(Pixel(701, 107 + 120), 2u);
    EXPECT_EQ(Pixel(699, 107 + 120), 2u);

    Screen().Clear();
    DrawGrid(5, 3, UP, 14);
    DrawGrid(5, 3, DOWN, 12);
    DrawGrid(5, 3, LEFT, 11);
    EXPECT_EQ(Pixel(150, 177), 14u);
    EXPECT_EQ(Pixel(150, 212), 12u);
    EXPECT_EQ(Pixel(140, 190), 11u);

    StartConsoleCapture();
    DrawGrid(5, 3, static_cast<DirEn>(4), 15);
    EXPECT_EQ(StopConsoleCapture(), "Impossible direction in DrawGrid()\n");
}

TEST(DisplayArena, HomeCornersAreFramedInTheirCampsColour) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);   // no inner walls at all
    // WHITE: (1, 1) right and down, (1, 20) left and down, in white.
    EXPECT_EQ(Pixel(35, 120), 15u);
    EXPECT_EQ(Pixel(17, 142), 15u);
    EXPECT_EQ(Pixel(665, 120), 15u);
    EXPECT_EQ(Pixel(680, 142), 15u);
    // BLACK: (10, 1) right and up, (10, 20) left and up, in black.
    EXPECT_EQ(Pixel(35, 107 + 9 * 35 + 17), 0u);
    EXPECT_EQ(Pixel(17, 107 + 9 * 35), 0u);
    EXPECT_EQ(Pixel(665, 107 + 9 * 35 + 17), 0u);
    EXPECT_EQ(Pixel(680, 107 + 9 * 35), 0u);
    // An open inner side stays background; the frame is drawn as walls.
    EXPECT_EQ(Pixel(70, 190), 2u);
    EXPECT_EQ(Pixel(0, 200), 15u);
    EXPECT_EQ(Pixel(300, 107), 15u);
}

TEST(DisplayArena, DrawArenaShowsPlayersAndElementsWithGhostNumbers) {
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    players.Add(BLACK, GHOST, 12, PosRc{3, 5});
    gArena[4][4].el = APPLE;
    drawArena();
    // Ghost image: background letter black at pixel (1, 1) of the sprite.
    EXPECT_EQ(Pixel(141 + 1, 178 + 1), 0u);
    // Its id 12 centred at (35 * 4 + 15, 35 * 2 + 131) = (155, 201): digits "1" then "2",
    // icons at x - 8 and x, rows y - 3 .. y + 4, drawn in black. Row 1 of icon 1 "aaabbaaa".
    EXPECT_EQ(Pixel(147 + 4, 198), 0u);
    EXPECT_EQ(Pixel(147 + 5, 198), 0u);
    // Row 1 of icon 2 "aabbbbaa": columns 3..6 of the second icon.
    EXPECT_EQ(Pixel(155 + 3, 198), 0u);
    EXPECT_EQ(Pixel(155 + 6, 198), 0u);
    // The apple's image (background green, red body inside) on cell (4, 4).
    const Image& apple = items[APPLE + 4][BLACK];
    for (int y = 0; y < 34; ++y) {
        for (int x = 0; x < 34; ++x) ASSERT_EQ(Pixel(106 + x, 213 + y), apple.pixels[y * 34 + x]);
    }
}

TEST(DisplayArena, GhostNumbersStandOnThePlainBodyOfTheGhost) {
    // A ghost's number is drawn in black over its sprite; nothing of the figure (a mouth, an
    // outline) may show between the digits' strokes, or "1" reads as "f". The reference is the
    // same number drawn on plain white.
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    PlRc* ghostPl = players.Add(WHITE, GHOST, 1, PosRc{3, 5});
    const int x = 35 * 4 + 15, y = 35 * 2 + 131;   // where the number of cell (3, 5) is centred
    for (CampEn camp : {WHITE, BLACK}) {
        for (CARDINAL id : {1u, 4u, 7u, 12u, 88u}) {
            ghostPl->prop.camp = camp;
            ghostPl->prop.id = id;
            drawArena();
            const int n = id < 10 ? 1 : 2;
            const int left = x - 4 * n + 1, right = x + 4 * n, top = y - 3, bottom = y + 4;
            std::vector<unsigned> drawn;
            for (int py = top; py <= bottom; ++py)
                for (int px = left; px <= right; ++px) drawn.push_back(Pixel(px, py));
            Screen().Bar(left, top, right, bottom, 15, SOLID_FILL, true);
            drawNumber(x, y, id, 0, TRANSPARENT_COLOUR);
            std::size_t i = 0;
            for (int py = top; py <= bottom; ++py) {
                for (int px = left; px <= right; ++px, ++i) {
                    ASSERT_EQ(drawn[i], Pixel(px, py)) << "ghost " << id << " of camp " << static_cast<int>(camp) << ", pixel " << px
                                                       << "," << py;
                }
            }
        }
    }
}

// The digit icons as drawn: rows of 8, 'b' digit.
const char* const ICONS[10][8] = {
    {"aaabbaaa", "aabbbbaa", "abbaabba", "abbaabba", "abbaabba", "abbaabba", "aabbbbaa", "aaabbaaa"},
    {"aaabbaaa", "aabbbaaa", "abbbbaaa", "aaabbaaa", "aaabbaaa", "aaabbaaa", "aabbbbaa", "aabbbbaa"},
    {"aabbbbaa", "abbbbbba", "abbaabba", "aaaabbaa", "aaabbaaa", "aabbaaaa", "abbbbbba", "abbbbbba"},
    {}, {}, {}, {},
    {"abbbbbba", "abbbbbba", "aaaaabba", "aaaabbaa", "aaaabbaa", "aaabbaaa", "aaabbaaa", "aaabbaaa"},
};

// Checks that the digits `digits` stand with their icons' top-left pixels at (left + 1, top + 1)
// and 8 pixels apart, in white, with nothing drawn around them.
void ExpectNumber(const std::vector<int>& digits, int left, int top) {
    for (int y = top - 2; y <= top + 10; ++y) {
        for (int x = left - 2; x <= left + 8 * static_cast<int>(digits.size()) + 2; ++x) {
            const int i = y - top, j = x - left;   // 1-based inside the icons
            bool ink = false;
            if (i >= 1 && i <= 8 && j >= 1 && j <= 8 * static_cast<int>(digits.size())) {
                const int d = digits[(j - 1) / 8];
                ink = ICONS[d][i - 1][(j - 1) % 8] == 'b';
            }
            ASSERT_EQ(Pixel(x, y), ink ? 15u : 2u) << "pixel " << x << "," << y;
        }
    }
}

TEST(DisplayBitmap, DrawNumberPlacesItsDigits) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    struct Case {
        CARDINAL number;
        std::vector<int> digits;
        int leftOffset;   // left of the first icon relative to x
    };
    const Case cases[] = {{0, {0}, -4}, {7, {7}, -4}, {12, {1, 2}, -8}};
    for (const Case& c : cases) {
        Screen().Clear();
        drawNumber(300, 300, c.number, 15, TRANSPARENT_COLOUR);
        ExpectNumber(c.digits, 300 + c.leftOffset, 300 - 4);
    }
}

TEST(DisplayBitmap, ColourSixteenIsTransparent) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    Screen().Bar(0, 0, 50, 50, 13, SOLID_FILL, true);
    drawDigit(10, 10, 0, 15, TRANSPARENT_COLOUR);
    EXPECT_EQ(Pixel(11, 11), 13u);   // background of the icon: untouched
    EXPECT_EQ(Pixel(14, 11), 15u);   // digit pixel
    drawDigit(10, 10, 8, 0, 1);      // opaque background
    EXPECT_EQ(Pixel(11, 11), 1u);
    Screen().Bar(0, 0, 50, 50, 13, SOLID_FILL, true);
    drawDigit(10, 10, 8, TRANSPARENT_COLOUR, 17);
    for (int y = 0; y <= 50; ++y) {
        for (int x = 0; x <= 50; ++x) ASSERT_EQ(Pixel(x, y), 13u);
    }
}

TEST(DisplayText, CentringAndClipping) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);   // 55 columns
    Screen().Clear();
    DisplayText(1, 2, "abcde", 15, true);   // (55 - 5) DIV 2 = column 25
    EXPECT_EQ(Pixel(24 * 13 + 2, 16 + 3), 15u);   // the box of the first character
    EXPECT_EQ(Pixel(23 * 13 + 2, 16 + 3), 2u);
    // A text as long as the window keeps the given column.
    const std::string full(55, 'x');
    Screen().Clear();
    DisplayText(3, 5, full.c_str(), 15, true);
    EXPECT_EQ(Pixel(2 * 13 + 2, 64 + 3), 15u);
    EXPECT_EQ(Pixel(1 * 13 + 2, 64 + 3), 2u);
    // One column narrower than the window: (55 - 54) DIV 2 would be column 0, half a character
    // off the window; the text starts in column 1 and shows whole.
    const std::string almost(54, 'x');
    Screen().Clear();
    DisplayText(9, 6, almost.c_str(), 15, true);
    EXPECT_EQ(Pixel(2, 80 + 3), 15u);
    EXPECT_EQ(Pixel(53 * 13 + 2, 80 + 3), 15u);
    // Text is opaque on the window background colour.
    Screen().Bar(0, 96, 100, 111, 13, SOLID_FILL, true);
    DisplayText(1, 7, "  ", 15, false);
    EXPECT_EQ(Pixel(5, 100), 2u);
    EXPECT_EQ(Pixel(30, 100), 13u);
}

TEST(DisplayComments, LinesAreTheLastThreeTextRowsInTheirColours) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);   // 34 rows: comment rows 32, 33, 34
    const unsigned colours[3] = {15, 0, 5};
    for (unsigned line = 0; line < 3; ++line) {
        Screen().Clear();
        PutComment(line, "x");
        const int top = (31 + static_cast<int>(line)) * 16;
        EXPECT_EQ(Pixel(26 * 13 + 2, top + 3), colours[line]) << line;   // column (55 - 1) DIV 2 = 27
    }
    // A one-blank comment clears the line.
    PutComment(2, "x");
    PutComment(2, " ");
    for (int x = 1; x < 726; ++x) ASSERT_EQ(Pixel(x, 33 * 16 + 3), 2u);
}

}  // namespace
}  // namespace glim::test

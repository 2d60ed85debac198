// The sprites, the refresh during play, the slide calibration and the score panel.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/Console.h"
#include "tests/display/DisplayFixture.h"

namespace glim::test {
namespace {

TEST(DisplayBitmap, AppleAtTenTenCoversExactly1024Pixels) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    Screen().Bar(0, 0, 60, 60, 13, SOLID_FILL, true);
    initBitmap();
    drawBitmap(10, 10, food, foodMap);
    int plotted = 0;
    for (int y = 0; y <= 60; ++y) {
        for (int x = 0; x <= 60; ++x) {
            const bool inside = x >= 11 && x <= 42 && y >= 11 && y <= 42;
            if (Pixel(x, y) != 13u) ++plotted;
            if (!inside) {
                ASSERT_EQ(Pixel(x, y), 13u) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(plotted, 1024);
    EXPECT_EQ(Pixel(11, 11), 2u);   // background letter in green
}

TEST(DisplayBitmap, SpritesStayWithinTheirRowsAndColumnsAndUseTheirLetters) {
    initBitmap();
    struct Case {
        const char* name;
        const Bitmap* btmp;
        int top, bottom, left, right;
        const char* letters;
    };
    const Case cases[] = {
        {"eater", &eater, 6, 30, 6, 29, "abde"},
        {"explorer", &explorer, 6, 30, 1, 30, "abcde"},
        {"hunter", &hunter, 6, 28, 5, 29, "abcdefg"},
        {"ghost", &ghost, 6, 30, 3, 29, "abc"},
        {"food", &food, 2, 24, 5, 28, "acdf"},
        {"bonus", &bonus, 6, 30, 3, 32, "abe"},
        {"mine", &mine, 5, 31, 3, 29, "abcdef"},
        {"explosion", &explosion, 5, 28, 2, 30, "abcde"},
    };
    for (const Case& c : cases) {
        std::set<char> used;
        for (int i = 1; i <= 32; ++i) {
            for (int j = 1; j <= 32; ++j) {
                const char l = c.btmp->rows[i - 1][j - 1];
                used.insert(l);
                ASSERT_NE(std::string(c.letters).find(l), std::string::npos) << c.name << " letter " << l;
                if (l != 'a') {
                    ASSERT_TRUE(i >= c.top && i <= c.bottom && j >= c.left && j <= c.right)
                        << c.name << " has a figure pixel at row " << i << ", column " << j;
                }
            }
        }
        // Every letter the picture is made of appears.
        EXPECT_EQ(used.size(), std::string(c.letters).size()) << c.name;
    }
    // The eater's rows as the game has always drawn them.
    const auto row = [](int i) { return std::string(eater.rows[i - 1].begin(), eater.rows[i - 1].end()); };
    EXPECT_EQ(row(6), "aaaaaaaaaaaaaabbbbbbbaaaaaaaaaaa");
    EXPECT_EQ(row(11), "aaaaaaabbbbbbbbbbbdddbbbbbbbaaaa");
    EXPECT_EQ(row(12), "aaaaaabbbbbbbbbbbbdddbbbbbbbaaaa");
    EXPECT_EQ(row(13), "aaaaaabbbbbbbbbbbbddebbbbbbbbaaa");
    EXPECT_EQ(row(17), "aaaaabbbbbbbbbbbbbbbbbbbaaaaaaaa");
    EXPECT_EQ(row(18), "aaaaabbbbbbbbbbbbbbbbaaaaaaaaaaa");
    EXPECT_EQ(row(19), "aaaaabbbbbbbbbbbbbbbaaaaaaaaaaaa");
}

TEST(DisplayBitmap, ColourMapsStartAsTheGameDefinesThem) {
    initBitmap();
    struct Case {
        const myColorMap* map;
        std::array<CARDINAL, 8> colours;
    };
    const Case cases[] = {
        {&hunterMap, {15, 14, 0, 4, 8, 15, 6, 15}},  {&eaterMap, {15, 1, 15, 0, 15, 15, 15, 15}},
        {&ghostMap, {15, 15, 0, 15, 15, 15, 15, 15}}, {&explorerMap, {15, 1, 4, 0, 15, 15, 15, 15}},
        {&foodMap, {2, 15, 4, 0, 1, 15, 15, 15}},     {&bonusMap, {2, 14, 15, 15, 0, 15, 15, 15}},
        {&mineMap, {2, 8, 15, 8, 4, 15, 15, 15}},     {&explosionMap, {2, 0, 4, 15, 14, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.map->colour, c.colours);
}

TEST(DisplaySlide, CalibrationFollowsTheMeasuredTime) {
    struct Case {
        CARDINAL nbr;
        float interval, diff;
        CARDINAL expected;
    };
    const Case cases[] = {
        {10000, 0.5f, 0.25f, 15000},   // half the time left over: half as much again
        {10000, 0.5f, 0.7f, 9000},     // 30 % or more too slow: a tenth less
        {10000, 0.5f, 0.55f, 9500},    // up to 30 % too slow: a twentieth less
        {10000, 0.5f, 0.5f, 9500},     // exactly on time counts as too slow
        {10000, 0.0f, 0.0f, 9000},     // no interval: every slide is too slow
        {10000, 0.0f, 0.3f, 9000},
        {4000000000u, 1.0f, 0.0f, 4294967295u},   // growth stops at the largest count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecalibratedBusyWaiting(c.nbr, c.interval, c.diff), c.expected) << c.interval << " " << c.diff;
    }
}

TEST(DisplaySlide, TheFramesPauseSleepsWhileTheWindowHandlesItsEvents) {
    HeadlessWindow window;
    OpenDisplay(window, 8, 10);
    gMode.GUI_RefreshInterval = 1.0f;
    // A pause of 20000 rounds (20 ms): the window's events are handled all along, not only once
    // in a long while, so keys typed and redraws asked for are never held up.
    window.pumps = 0;
    DoSomeBusyWaiting(20000);
    EXPECT_GE(window.pumps, 4);
    // However far the calibration has run, one frame waits no longer than a whole step.
    gMode.GUI_RefreshInterval = 0.002f;
    DoSomeBusyWaiting(4000000000u);
    gMode.GUI_RefreshInterval = 0;
    DoSomeBusyWaiting(4000000000u);
}

double gLastSlide = -1;
int gSlides = 0;
void CountSlide(double seconds) {
    gLastSlide = seconds;
    ++gSlides;
}

TEST(DisplayRefresh, AStepSlidesThePlayerAndRedrawsBothCells) {
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    PlRc* eaterPl = players.Add(WHITE, EATER, 1, PosRc{3, 5});
    drawArena();
    SetSlideObserver(&CountSlide);
    gSlides = 0;
    // The eater steps right: the engine moves it and marks both cells.
    gArena[3][5].pl = nullptr;
    gArena[3][6].pl = eaterPl;
    eaterPl->prop.pos = PosRc{3, 6};
    gArena[3][5].hasChanged = true;
    gArena[3][6].hasChanged = true;
    const CARDINAL before = busyWaitingNbr;
    updateInterface();
    EXPECT_EQ(gSlides, 1);
    EXPECT_NE(busyWaitingNbr, before);   // recalibrated (interval 0: a tenth less)
    EXPECT_EQ(busyWaitingNbr, before - before / 10);
    EXPECT_EQ(eaterPl->prevPos, (PosRc{3, 6}));
    EXPECT_FALSE(gArena[3][5].hasChanged);
    EXPECT_FALSE(gArena[3][6].hasChanged);
    const Image& image = items[0][WHITE];
    const Image& empty = items[4][BLACK];
    for (int y = 0; y < 34; ++y) {
        for (int x = 0; x < 34; ++x) {
            ASSERT_EQ(Pixel(176 + x, 178 + y), image.pixels[y * 34 + x]);   // destination (3, 6)
            if (x > 0 && y > 0 && x < 33 && y < 33) {
                ASSERT_EQ(Pixel(141 + x, 178 + y), empty.pixels[y * 34 + x]);
            }
        }
    }
    SetSlideObserver(nullptr);
}

TEST(DisplayRefresh, APlayerSentHomeAppearsThereWithoutSliding) {
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    PlRc* eaterPl = players.Add(BLACK, EATER, 1, PosRc{5, 5});
    drawArena();
    SetSlideObserver(&CountSlide);
    gSlides = 0;
    gArena[5][5].pl = nullptr;
    gArena[5][5].el = APPLE;   // its apple scattered where it died
    gArena[10][1].pl = eaterPl;
    eaterPl->prop.pos = PosRc{10, 1};
    eaterPl->prevPos = PosRc{10, 1};   // a jump
    gArena[5][5].hasChanged = true;
    gArena[10][1].hasChanged = true;
    updateInterface();
    EXPECT_EQ(gSlides, 0);
    EXPECT_EQ(Pixel(1 + 2, 108 + 9 * 35 + 2), 0u);   // black square on the home cell
    const Image& apple = items[APPLE + 4][BLACK];
    EXPECT_EQ(Pixel(141 + 17, 248 + 17), apple.pixels[17 * 34 + 17]);
    SetSlideObserver(nullptr);
}

TEST(DisplayRefresh, AnExplosionShowsOnceThenTheCellsRealContent) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);
    gArena[4][4].evenement = EXPLOSION;
    gArena[4][4].hasChanged = true;
    updateInterface();
    const Image& explosionImage = items[8][BLACK];
    const Image& empty = items[4][BLACK];
    auto cellIs = [](const Image& img) {
        for (int y = 1; y < 33; ++y) {
            for (int x = 1; x < 33; ++x) {
                if (Pixel(106 + x, 213 + y) != img.pixels[y * 34 + x]) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(cellIs(explosionImage));
    EXPECT_EQ(gArena[4][4].evenement, NO_EVENEMENT);
    EXPECT_TRUE(gArena[4][4].hasChanged);
    updateInterface();
    EXPECT_TRUE(cellIs(empty));
    EXPECT_FALSE(gArena[4][4].hasChanged);
}

TEST(DisplayRefresh, StatisticsOnlyDimsTheArenaOncePerTurn) {
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    gMode.onlyShowStatistics = true;
    gTurnCtr = 3;
    updateInterface();
    EXPECT_EQ(gTurnOnlyShowStatistics, 3u);
    int blue = 0;
    for (int y = 108; y < 457; ++y) {
        for (int x = 1; x < 700; ++x) blue += Pixel(x, y) == 1u;
    }
    EXPECT_GT(blue, 699 * 349 / 8);       // a dense dot pattern...
    EXPECT_LT(blue, 699 * 349 / 2);       // ...through which the arena stays visible
    // A second refresh in the same turn does not cover again.
    Screen().Bar(0, 107, 700, 457, 2, SOLID_FILL, true);
    updateInterface();
    EXPECT_EQ(Pixel(1, 108), 2u);   // a dot of the pattern, not drawn again
    // A new match in the same window dims again from its first turn.
    gTurnCtr = 30;
    updateInterface();
    setupInterface(Names());
    gTurnCtr = 1;
    updateInterface();
    EXPECT_EQ(gTurnOnlyShowStatistics, 1u);
    EXPECT_EQ(Pixel(1, 108), 1u);
    // Cells are not redrawn in this mode: a changed cell keeps its flag.
    gArena[2][2].hasChanged = true;
    gArena[2][2].el = APPLE;
    updateInterface();
    EXPECT_TRUE(gArena[2][2].hasChanged);
}

TEST(DisplayRefresh, LeavingStatisticsOnlyShowsTheArenaAsItIsNow) {
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    gMode.onlyShowStatistics = true;
    gTurnCtr = 4;
    updateInterface();
    // While only the statistics were shown, the eater stepped from (3, 4) to (3, 5) and a mine
    // went off on (6, 6), which now holds an apple; the cells stayed marked.
    PlRc* eaterPl = players.Add(WHITE, EATER, 1, PosRc{3, 5});
    eaterPl->prevPos = PosRc{3, 4};
    gArena[3][4].hasChanged = true;
    gArena[3][5].hasChanged = true;
    gArena[6][6].evenement = EXPLOSION;
    gArena[6][6].el = APPLE;
    gArena[6][6].hasChanged = true;

    SetSlideObserver(&CountSlide);
    gSlides = 0;
    CheckKey('s', true, true);   // the whole animated arena again
    EXPECT_FALSE(gMode.onlyShowStatistics);
    EXPECT_EQ(eaterPl->prevPos, (PosRc{3, 5}));   // where it is shown now
    for (PosRc pos : {PosRc{3, 4}, PosRc{3, 5}, PosRc{6, 6}}) {
        EXPECT_FALSE(gArena[pos.x][pos.y].hasChanged) << pos.x << ", " << pos.y;
        EXPECT_EQ(gArena[pos.x][pos.y].evenement, NO_EVENEMENT) << pos.x << ", " << pos.y;
    }
    // The next refresh slides nobody from where it was long ago and shows no old explosion.
    updateInterface();
    SetSlideObserver(nullptr);
    EXPECT_EQ(gSlides, 0);
    const Image& apple = items[APPLE + 4][BLACK];
    const Image& eaterImage = items[0][WHITE];
    for (int y = 0; y < 34; ++y) {
        for (int x = 0; x < 34; ++x) {
            ASSERT_EQ(Pixel(176 + x, 283 + y), apple.pixels[y * 34 + x]) << x << ", " << y;        // (6, 6)
            ASSERT_EQ(Pixel(141 + x, 178 + y), eaterImage.pixels[y * 34 + x]) << x << ", " << y;   // (3, 5)
        }
    }
}

TEST(DisplayView, TheCurrentPlayerIsFramedAndItsViewDotted) {
    HeadlessWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    gPlNow = players.Add(WHITE, HUNTER, 1, PosRc{3, 5});
    gArena[3][6].inView = true;
    ShowViewOfPl();
    // Frame of the cell's image position (141, 178): outer and inner squares in black.
    EXPECT_EQ(Pixel(141, 178), 0u);
    EXPECT_EQ(Pixel(173, 210), 0u);
    EXPECT_EQ(Pixel(142, 179), 0u);
    EXPECT_EQ(Pixel(172, 209), 0u);
    // Dot at (35 * 6 - 17, 107 + 35 * 3 - 17) = (193, 195), 2 x 2.
    EXPECT_EQ(Pixel(193, 195), 0u);
    EXPECT_EQ(Pixel(194, 196), 0u);
    EXPECT_NE(Pixel(195, 196), 0u);
    EXPECT_TRUE(gArena[3][6].hasChanged);
    gPlNow = nullptr;
}

TEST(DisplayPanel, ScoreBarsStretchBeyond200Points) {
    HeadlessWindow window;
    OpenDisplay(window, 10, 20);   // window 726 wide: bar_w 242
    gPoints[WHITE] = 220;          // filled to 220 * 242 DIV 200 + 41 = 307, past the outline
    gPoints[BLACK] = 100;          // filled to 121 + 41 = 162
    gTurnCtr = 15;                 // turn bar red up to 726 * 15 DIV 30 = 363
    DisplayStats();
    auto inkInColumns = [](int x1, int x2, int y1, int y2, unsigned colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == colour;
        }
        return n;
    };
    EXPECT_GT(inkInColumns(300, 307, 35, 44, 15), 0);
    EXPECT_EQ(inkInColumns(308, 337, 35, 44, 15), 0);   // the statistics columns start at 338
    EXPECT_EQ(Pixel(284, 34), 15u);   // the outline ends at bar_w + 42
    EXPECT_EQ(Pixel(285, 34), 2u);
    EXPECT_GT(inkInColumns(155, 162, 50, 59, 0), 0);
    EXPECT_EQ(inkInColumns(163, 283, 50, 59, 0), 0);
    EXPECT_EQ(Pixel(363, 101), 4u);
    EXPECT_EQ(Pixel(364, 101), 7u);
    EXPECT_EQ(Pixel(725, 101), 7u);
    // 250 points: a quarter of the bar past its outline, up to 343.
    gPoints[WHITE] = 250;
    DisplayStats();
    EXPECT_GT(inkInColumns(330, 337, 35, 44, 15), 0);
    // The two hatches lean opposite ways.
    EXPECT_EQ(Pixel(45, 40), 15u);   // SLASH row 0 (y = 40): 0x07, x mod 8 = 5
    EXPECT_EQ(Pixel(48, 40), 2u);
    EXPECT_EQ(Pixel(48, 56), 0u);    // BKSLASH row 0 (y = 56): 0xe0, x mod 8 = 0
    EXPECT_EQ(Pixel(45, 56), 2u);
}

}  // namespace
}  // namespace glim::test

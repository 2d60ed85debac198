// The numbers of the score panel read back from the window's pixels, and the frames of a slide
// as the window is shown them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/display/DisplayFixture.h"

namespace glim::test {
namespace {

constexpr int CELL_PIXELS = 35;   // a cell of the arena, grid line included
constexpr int ARENA_TOP = 107;    // the arena's first pixel row, below the panel

// A font whose every printable character has a shape of its own (its code in the ink of one
// row), so that text can be read back from the pixels; the blank has no ink.
class CodedGlyphs : public GlyphSource {
public:
    CodedGlyphs() {
        for (int c = 33; c < 127; ++c) {
            glyphs_[c].rows[2] = 0x1ffe;
            glyphs_[c].rows[6] = static_cast<std::uint16_t>(c << 2);
        }
    }
    const GlyphMask& Glyph(unsigned char c) const override { return glyphs_[c]; }

    // The text in `length` text cells from (column, row), reading as ink only the pixels of
    // `colour`: a blank where there is none, '?' for ink of no character.
    std::string Read(int column, int row, int length, unsigned colour) const {
        std::string text;
        for (int i = 0; i < length; ++i) {
            GlyphMask mask;
            const int left = (column - 1 + i) * TEXT_CELL_WIDTH, top = (row - 1) * TEXT_CELL_HEIGHT;
            for (int gy = 0; gy < TEXT_CELL_HEIGHT; ++gy) {
                for (int gx = 0; gx < TEXT_CELL_WIDTH; ++gx) {
                    if (Pixel(left + gx, top + gy) == colour) mask.rows[gy] |= 1u << (TEXT_CELL_WIDTH - 1 - gx);
                }
            }
            char found = mask.rows == GlyphMask{}.rows ? ' ' : '?';
            for (int c = 33; c < 127; ++c) {
                if (glyphs_[c].rows == mask.rows) found = static_cast<char>(c);
            }
            text += found;
        }
        return text;
    }

private:
    GlyphMask glyphs_[256];
};

class TextWindow : public HeadlessWindow {
public:
    const GlyphSource* Glyphs() const override { return &font; }
    CodedGlyphs font;
};

TEST(DisplayPanel, EachCampsNumbersInItsOwnRowAndColour) {
    TextWindow window;
    OpenDisplay(window, 10, 20);
    gPoints[WHITE] = 37;
    gPoints[BLACK] = 204;
    gTurnCtr = 17;
    // The statistics columns: apples, eaters, explorers, ghosts, bonuses, mines; every number
    // different, and each camp's different from the other's.
    const ObjectEn columns[6] = {APPLE, EATER, EXPLORER, GHOST, BONUS, MINE};
    for (int k = 0; k < 6; ++k) {
        gStatistics.pointsScored[WHITE][columns[k]] = static_cast<CARDINAL>(11 + k);
        gStatistics.pointsScored[BLACK][columns[k]] = static_cast<CARDINAL>(61 + k);
    }
    DisplayStats();

    struct Case {
        const char* what;
        int column, row, length;
        unsigned colour;
        std::string text;
    };
    std::vector<Case> cases = {
        {"the turn's word", 1, 1, 5, 15, "Turn "},
        {"the turn", 6, 1, 3, 4, "17 "},
        {"white's points, in white", 1, 3, 3, 15, "37 "},
        {"black's points, in black", 1, 3 + 1, 3, 0, "204"},
    };
    const int first = Columns() / 2;
    for (int k = 0; k < 6; ++k) {
        cases.push_back({"a white statistic", first + 3 * k, 3, 3, 15, std::to_string(11 + k) + " "});
        cases.push_back({"a black statistic", first + 3 * k, 4, 3, 0, std::to_string(61 + k) + " "});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(window.font.Read(c.column, c.row, c.length, c.colour), c.text)
            << c.what << " at column " << c.column << ", row " << c.row;
    }
}

// Records, at every picture the window is shown, where an image stands on the line of a step:
// its offset in pixels from the source cell, or NOWHERE.
constexpr int NOWHERE = -1000;

class SlideWindow : public HeadlessWindow {
public:
    void Present(const Raster& raster, const PixelRect&) override {
        if (sprite == nullptr) return;
        for (int d = -2; d <= CELL_PIXELS + 2; ++d) {
            if (ImageAt(raster, x0 + d * dx, y0 + d * dy)) {
                offsets.push_back(d);
                return;
            }
        }
        offsets.push_back(NOWHERE);
    }

    const Image* sprite = nullptr;
    int x0 = 0, y0 = 0, dx = 0, dy = 0;
    std::vector<int> offsets;

private:
    bool ImageAt(const Raster& raster, int x, int y) const {
        for (int j = 0; j < sprite->height; ++j) {
            for (int i = 0; i < sprite->width; ++i) {
                if (raster.GetPixel(x + i, y + j) != sprite->pixels[j * sprite->width + i]) return false;
            }
        }
        return true;
    }
};

TEST(DisplaySlide, AStepIsShownInEightFramesFourPixelsApartThenOnItsCell) {
    // Four eaters far apart, each stepping one way.
    struct Case {
        const char* what;
        PosRc from;
        int dRow, dColumn;
    };
    const Case cases[] = {{"right", {3, 5}, 0, 1}, {"left", {3, 15}, 0, -1}, {"down", {7, 5}, 1, 0}, {"up", {7, 15}, -1, 0}};
    SlideWindow window;
    Players players;
    OpenDisplay(window, 10, 20);
    std::vector<PlRc*> eaters;
    for (const Case& c : cases) eaters.push_back(players.Add(BLACK, EATER, 1, c.from));
    drawArena();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const PosRc from = c.from;
        const PosRc to{static_cast<CARDINAL>(static_cast<int>(from.x) + c.dRow),
                       static_cast<CARDINAL>(static_cast<int>(from.y) + c.dColumn)};
        // The engine moves the eater and marks both cells; the refresh slides it.
        gArena[from.x][from.y].pl = nullptr;
        gArena[to.x][to.y].pl = eaters[k];
        eaters[k]->prop.pos = to;
        gArena[from.x][from.y].hasChanged = true;
        gArena[to.x][to.y].hasChanged = true;
        window.sprite = &items[0][BLACK];   // the eater's picture
        window.x0 = CELL_PIXELS * (static_cast<int>(from.y) - 1) + 1;
        window.y0 = ARENA_TOP + 1 + CELL_PIXELS * (static_cast<int>(from.x) - 1);
        window.dx = c.dColumn;
        window.dy = c.dRow;
        window.offsets.clear();
        updateInterface();
        EXPECT_EQ(window.offsets, (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 28, CELL_PIXELS}));
    }
}

}  // namespace
}  // namespace glim::test

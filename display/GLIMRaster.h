// GLIMRaster: the window's picture as an indexed-colour framebuffer. Everything the game shows is
// drawn here with the classic primitives of a 16-colour graphics screen; a window backend only
// presents the finished picture. Nothing here depends on a window system, so tests draw into a
// raster and read its pixels back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace glim {

// The standard 16-colour palette (index -> red, green, blue).
constexpr int NBR_COLOURS = 16;
struct RgbRc {
    std::uint8_t r, g, b;
};
extern const std::array<RgbRc, NBR_COLOURS> gPalette;

// A colour of 16 or more is "transparent": whoever is asked to plot it plots nothing.
constexpr unsigned TRANSPARENT_COLOUR = 16;

// Fill patterns, 8 x 8 bits, anchored to the screen (x mod 8, y mod 8); bit 7 is the left pixel.
using FillPattern = std::array<std::uint8_t, 8>;
extern const FillPattern SOLID_FILL;
extern const FillPattern CLOSE_DOT_FILL;   // dense dots, a quarter of the pixels
extern const FillPattern SLASH_FILL;       // diagonal hatch /
extern const FillPattern BKSLASH_FILL;     // the opposite hatch

// A rectangle of pixel positions, both corners included; empty when x2 < x1 or y2 < y1.
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool Empty() const { return x2 < x1 || y2 < y1; }
    void Add(int ax1, int ay1, int ax2, int ay2);
};

// A rectangle of pixels taken from the screen, to be put back anywhere.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;   // row by row
};

// Text cells of the window's fixed font.
constexpr int TEXT_CELL_WIDTH = 13;
constexpr int TEXT_CELL_HEIGHT = 16;

// One character of the fixed font: a TEXT_CELL_WIDTH x TEXT_CELL_HEIGHT mask, bit (TEXT_CELL_WIDTH - 1 - col)
// of rows[row] set where the character has ink.
struct GlyphMask {
    std::array<std::uint16_t, TEXT_CELL_HEIGHT> rows{};
};

// Where the shapes of characters come from (a font read by the window backend).
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    virtual const GlyphMask& Glyph(unsigned char c) const = 0;
};

// A font of plain boxes, used when no real font is available (tests, or a backend without one):
// every visible character is a hollow box inside its cell, a blank is empty.
const GlyphSource& BoxGlyphs();

class Raster {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Text columns and rows that fit whole in the raster.
    int Columns() const { return width_ / TEXT_CELL_WIDTH; }
    int Rows() const { return height_ / TEXT_CELL_HEIGHT; }

    void SetBackground(unsigned colour) { background_ = colour; }
    unsigned Background() const { return background_; }
    void Clear();   // every pixel in the background colour

    // All drawing clips at the raster's edges; a colour of 16 or more plots nothing.
    void PutPixel(int x, int y, unsigned colour);
    std::uint8_t GetPixel(int x, int y) const;   // the background colour outside the raster
    void Line(int x1, int y1, int x2, int y2, unsigned colour);
    // Rectangles are given by two corners, both included.
    void Rectangle(int x1, int y1, int x2, int y2, unsigned colour);
    // Pixels whose pattern bit is set get `colour`; the others get the background colour when
    // `opaque`, else stay as they are.
    void Bar(int x1, int y1, int x2, int y2, unsigned colour, const FillPattern& pattern, bool opaque);

    Image GetImage(int x1, int y1, int x2, int y2) const;
    void PutImage(int x, int y, const Image& image);   // top-left corner at (x, y), replacing

    // Writes text with its first character in text cell (column, row), both 1-based, on an opaque
    // background of the background colour.
    void OutText(int column, int row, const char* text, std::size_t length, unsigned colour,
                 const GlyphSource& glyphs);

    const std::uint8_t* Pixels() const { return pixels_.data(); }
    // The part drawn on since the last call (clipped to the raster), so that a window shows
    // only what changed; the record starts again empty.
    PixelRect TakeChanged();

private:
    int width_ = 0;
    int height_ = 0;
    unsigned background_ = 0;
    std::vector<std::uint8_t> pixels_;
    PixelRect changed_;
    void Changed(int x1, int y1, int x2, int y2);
};

// The window's picture: the one raster every drawing of the display goes to.
Raster& Screen();

}  // namespace glim

/*
 * Holds a picture as one palette index per byte, row after row, and draws lines, bars, saved
 * images and text into it. Line, Rectangle and OutText write through PutPixel, which clips each
 * pixel; Bar and PutImage work out a clipped range first and write the buffer directly. Both ways
 * report to Changed, which widens a single bounding rectangle until TakeChanged hands it over and
 * empties it. A new raster is 0 by 0 and clips everything, so Resize must come before drawing.
 */
#include "display/GLIMRaster.h"

#include <algorithm>
#include <cstdlib>

namespace glim {

const std::array<RgbRc, NBR_COLOURS> gPalette = {{
    {0, 0, 0},       {0, 0, 176},   {0, 176, 0},   {0, 128, 128},
    {176, 0, 0},     {128, 0, 128}, {176, 96, 0},  {192, 192, 192},
    {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
}};

const FillPattern SOLID_FILL = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
// 0x55 sets columns 1, 3, 5 and 7 and the rows between are zero, so 16 of the 64 pixels get ink.
const FillPattern CLOSE_DOT_FILL = {0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00};
const FillPattern SLASH_FILL = {0x07, 0x0e, 0x1c, 0x38, 0x70, 0xe0, 0xc1, 0x83};
const FillPattern BKSLASH_FILL = {0xe0, 0x70, 0x38, 0x1c, 0x0e, 0x07, 0x83, 0xc1};

namespace {

class BoxGlyphSource : public GlyphSource {
public:
    BoxGlyphSource() {
        // A box from column 2 to 10 and row 3 to 13 of the cell.
        for (int row = 3; row <= 13; ++row) {
            std::uint16_t bits = 0;
            for (int col = 2; col <= 10; ++col) {
                // The leftmost column is the highest of 13 bits: column 2 sets bit 10, column 10
                // sets bit 2.
                if (row == 3 || row == 13 || col == 2 || col == 10) bits |= 1u << (TEXT_CELL_WIDTH - 1 - col);
            }
            box_.rows[row] = bits;
        }
    }
    const GlyphMask& Glyph(unsigned char c) const override {
        return (c > ' ' && c < 127) ? box_ : blank_;
    }

private:
    GlyphMask box_;
    GlyphMask blank_;
};

}  // namespace

Raster& Screen() {
    static Raster screen;
    return screen;
}

const GlyphSource& BoxGlyphs() {
    static const BoxGlyphSource boxes;
    return boxes;
}

void PixelRect::Add(int ax1, int ay1, int ax2, int ay2) {
    if (ax2 < ax1 || ay2 < ay1) return;
    // An empty rectangle is replaced, not merged: its default corner (0, 0) would otherwise pull
    // the union to the origin.
    if (Empty()) {
        *this = PixelRect{ax1, ay1, ax2, ay2};
        return;
    }
    x1 = std::min(x1, ax1);
    y1 = std::min(y1, ay1);
    x2 = std::max(x2, ax2);
    y2 = std::max(y2, ay2);
}

void Raster::Changed(int x1, int y1, int x2, int y2) {
    // A shape wholly outside ends up inverted here, such as x 200..99 on a raster 100 wide, and
    // Add ignores it.
    changed_.Add(std::max(x1, 0), std::max(y1, 0), std::min(x2, width_ - 1), std::min(y2, height_ - 1));
}

PixelRect Raster::TakeChanged() {
    const PixelRect changed = changed_;
    changed_ = PixelRect{};
    return changed;
}

void Raster::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, static_cast<std::uint8_t>(background_));
    Changed(0, 0, width_ - 1, height_ - 1);
}

void Raster::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), static_cast<std::uint8_t>(background_));
    Changed(0, 0, width_ - 1, height_ - 1);
}

void Raster::PutPixel(int x, int y, unsigned colour) {
    // Returning before Changed keeps clipped and transparent pixels out of the changed area.
    if (colour >= TRANSPARENT_COLOUR || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<std::uint8_t>(colour);
    Changed(x, y, x, y);
}

std::uint8_t Raster::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return static_cast<std::uint8_t>(background_);
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Raster::Line(int x1, int y1, int x2, int y2, unsigned colour) {
    // Bresenham: every pixel of the line, both ends included.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        PutPixel(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use this one value, so a step in x cannot sway the step in y. From (0,0) to
        // (3,1) err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

void Raster::Rectangle(int x1, int y1, int x2, int y2, unsigned colour) {
    Line(x1, y1, x2, y1, colour);
    Line(x2, y1, x2, y2, colour);
    Line(x2, y2, x1, y2, colour);
    Line(x1, y2, x1, y1, colour);
}

void Raster::Bar(int x1, int y1, int x2, int y2, unsigned colour, const FillPattern& pattern, bool opaque) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    const bool ink = colour < TRANSPARENT_COLOUR;
    for (int y = y1; y <= y2; ++y) {
        std::uint8_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
        const std::uint8_t bits = pattern[y & 7];
        for (int x = x1; x <= x2; ++x) {
            if (bits & (0x80 >> (x & 7))) {
                // A transparent colour skips only the inked pixels; an opaque bar still paints its
                // gaps.
                if (ink) row[x] = static_cast<std::uint8_t>(colour);
            } else if (opaque) {
                row[x] = static_cast<std::uint8_t>(background_);
            }
        }
    }
    Changed(x1, y1, x2, y2);
}

Image Raster::GetImage(int x1, int y1, int x2, int y2) const {
    Image image;
    // Corners in reverse order give an empty image; unlike Bar, nothing is swapped.
    image.width = std::max(0, x2 - x1 + 1);
    image.height = std::max(0, y2 - y1 + 1);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = GetPixel(x1 + x, y1 + y);
        }
    }
    return image;
}

void Raster::PutImage(int x, int y, const Image& image) {
    // Image columns that land inside the raster: with x = -3 and a width of 10, columns 3 to 9 go
    // to 0 to 6.
    const int xFrom = std::max(0, -x), xTo = std::min(image.width, width_ - x);
    // Without this return, an image wholly off one side would give the copy a reversed range.
    if (xFrom >= xTo) return;
    for (int row = std::max(0, -y); row < image.height && y + row < height_; ++row) {
        const std::uint8_t* src = &image.pixels[static_cast<std::size_t>(row) * image.width];
        std::copy(src + xFrom, src + xTo, &pixels_[static_cast<std::size_t>(y + row) * width_ + x + xFrom]);
    }
    // Rows are passed unclipped because Changed cuts them to the raster.
    Changed(x + xFrom, y, x + xTo - 1, y + image.height - 1);
}

void Raster::OutText(int column, int row, const char* text, std::size_t length, unsigned colour,
                     const GlyphSource& glyphs) {
    const int top = (row - 1) * TEXT_CELL_HEIGHT;
    for (std::size_t i = 0; i < length; ++i) {
        const int left = (column - 1 + static_cast<int>(i)) * TEXT_CELL_WIDTH;
        if (left >= width_) break;   // clipped at the right edge
        const GlyphMask& glyph = glyphs.Glyph(static_cast<unsigned char>(text[i]));
        for (int gy = 0; gy < TEXT_CELL_HEIGHT; ++gy) {
            for (int gx = 0; gx < TEXT_CELL_WIDTH; ++gx) {
                const bool inked = glyph.rows[gy] & (1u << (TEXT_CELL_WIDTH - 1 - gx));
                // Uninked pixels are painted too, so new text wipes out what the cell held before.
                PutPixel(left + gx, top + gy, inked ? colour : background_);
            }
        }
    }
}

}  // namespace glim

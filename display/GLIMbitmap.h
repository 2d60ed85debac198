// GLIMbitmap: the pictures of the game as text. Eight sprites of 32 x 32 letters with one colour
// map each (letter -> palette colour), and ten 8 x 8 digit icons for small numbers in the window.
// They are drawn pixel by pixel into the display's screen raster.
#pragma once

#include <array>
#include <cstdint>

#include "interface/GLIMInterface.h"

namespace glim {

// 32 rows of 32 letters 'a'..'h'; rows[i - 1][j - 1] is row i, letter j.
struct Bitmap {
    std::array<std::array<char, 32>, 32> rows;
};

// A palette colour for each letter 'a'..'h'.
struct myColorMap {
    std::array<CARDINAL, 8> colour;
    CARDINAL& operator[](char letter) { return colour[static_cast<unsigned char>(letter - 'a') & 7u]; }
    CARDINAL operator[](char letter) const { return colour[static_cast<unsigned char>(letter - 'a') & 7u]; }
};

// 8 rows of 8 letters: 'a' background, any other letter a digit pixel.
struct IconMap {
    std::array<std::array<char, 8>, 8> rows;
};

extern Bitmap hunter, eater, ghost, explorer, food, bonus, mine, explosion;
extern myColorMap hunterMap, eaterMap, ghostMap, explorerMap, foodMap, bonusMap, mineMap, explosionMap;

// Fills the colour maps, the sprites and the digit icons (the maps in their initial state).
void initBitmap();

// Draws the sprite with its top-left pixel at (x + 1, y + 1); every pixel is plotted.
void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& btmp, const myColorMap& colorMap);
// Draws a digit icon with its top-left pixel at (x + 1, y + 1); a colour of 16 or more is not
// plotted (transparent).
void drawDigit(std::int32_t x, std::int32_t y, CARDINAL digit, CARDINAL digitColor, CARDINAL backColor);
// Draws `number` in decimal, centred horizontally on x and vertically on y, 8 pixels per digit.
void drawNumber(std::int32_t x, std::int32_t y, CARDINAL number, CARDINAL numberColor, CARDINAL backColor);

}  // namespace glim

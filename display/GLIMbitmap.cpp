/*
 * Keeps the game's pictures as letters and turns them into coloured pixels only when they are
 * drawn. initBitmap copies the constant letter tables into the shared sprites and digit icons and
 * gives each colour map its starting colours, so it has to run before the first drawing.
 * drawBitmap then looks up each letter of a sprite in the map it is handed, while drawNumber
 * splits a value into decimal digits and leaves each one to drawDigit. Both paths end in PutPixel
 * on the raster returned by Screen(). Sprites and maps are writable globals, so a change made to
 * them elsewhere shows at the next draw.
 */
#include "display/GLIMbitmap.h"

#include "display/GLIMRaster.h"

namespace glim {

// Zero-filled until initBitmap runs. A zero byte is no letter, but the mask in myColorMap still
// turns it into an index: (0 - 97) as an unsigned char is 159, and 159 & 7 is 7. A sprite drawn
// too early is therefore a square of one colour, not an error.
Bitmap hunter, eater, ghost, explorer, food, bonus, mine, explosion;
// Kept apart from the sprites so that a picture can change colour without its letters being
// touched. Colours are looked up while drawing, so pixels already in the raster keep their old
// colour until the sprite is drawn again.
myColorMap hunterMap, eaterMap, ghostMap, explorerMap, foodMap, bonusMap, mineMap, explosionMap;

namespace {

// Reached only through drawDigit. Before initBitmap fills it, no entry equals 'a', so a digit
// would come out as a solid 8 x 8 block in the digit colour.
std::array<IconMap, 10> digitIcons;

// The sprites, 32 rows of 32 letters each. 'a' is always the background.

// a yellow figure with a black brow and eye markings, holding a rifle across its lower body
constexpr const char* HUNTER_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaabaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaabbbbbbbbbaaaaaaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbbbaaaaaaaaa",
    "aaaaaaaaabbbbbbbbbbbbbbbaaaaaaaa",
    "aaaaaaaabbbbbbbbccccccccbaaaaaaa",
    "aaaaaaaabcccccccbbbbbbbbbaaaaaaa",
    "aaaaaaabbccbbbbbbbbbbbccbbaaaaaa",
    "aaaaaaabbbbbbbbbbbbbbbbbbbaaaaaa",
    "aaaaaabbbbbccccbbbbccccbbbbaaaaa",
    "aaaaaabbbbbcddcbbbbcddcbbbbaaaaa",
    "aaaaaabbbbbccccbbbbccccbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaaabbbbbbcccccccbbbbbbaaaaaa",
    "aaaaaaabbbbbbbbbbbbbbbbbbbddaaaa",
    "aaaagggggggeefffffffffffffffeaaa",
    "aaaagggggggeeeeeeeeeeeeeeeeeeaaa",
    "aaaagggggggeeeeeebbbbbbbaaaaaaaa",
    "aaaaggggggbbbddbbbbbbbbaaaaaaaaa",
    "aaaagggggaaabdbbbbbbbaaaaaaaaaaa",
    "aaaaggggaaaaaaaabaaaaaaaaaaaaaaa",
    "aaaagggaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// a blue disc with a mouth open to the right and one eye
constexpr const char* EATER_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaabbbbbbbaaaaaaaaaaa",
    "aaaaaaaaaaaabbbbbbbbbbbaaaaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbbbbbaaaaaaa",
    "aaaaaaaaabbbbbbbbbbbbbbbbbaaaaaa",
    "aaaaaaaabbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaaabbbbbbbbbbbdddbbbbbbbaaaa",
    "aaaaaabbbbbbbbbbbbdddbbbbbbbaaaa",
    "aaaaaabbbbbbbbbbbbddebbbbbbbbaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbbaaaa",
    "aaaaabbbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaabbbbbbbbbbbbbbbbbbbbbaaaaaa",
    "aaaaabbbbbbbbbbbbbbbbbbbaaaaaaaa",
    "aaaaabbbbbbbbbbbbbbbbaaaaaaaaaaa",
    "aaaaabbbbbbbbbbbbbbbaaaaaaaaaaaa",
    "aaaaabbbbbbbbbbbbbbbaaaaaaaaaaaa",
    "aaaaabbbbbbbbbbbbbbbbaaaaaaaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbaaaaaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbaaaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaaabbbbbbbbbbbbbbbbbbbbbaaaa",
    "aaaaaaaabbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaaaaabbbbbbbbbbbbbbbbbaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbbbbbaaaaaaa",
    "aaaaaaaaaaaabbbbbbbbbbbaaaaaaaaa",
    "aaaaaaaaaaaaaabbbbbbaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// a white ghost outlined in black, with two eyes, a small smile and raised arms; its robe is
// plain white where the ghost's number is drawn (rows 20 to 27, columns 7 to 22), so the number
// stands on a clean background
constexpr const char* GHOST_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaacaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaccccbccccaaaaaaaaaaaa",
    "aaccccaaaacbbbbbbbbbcaaaaccccaaa",
    "aacbbcaaacbbbbbbbbbbbcaaacbbcaaa",
    "aaacbbcacbbbbbbbbbbbbbcacbbcaaaa",
    "aaacbbcacbbbbbbbbbbbbbcacbbcaaaa",
    "aaacbbbcbbbcccbbbcccbbbcbbbcaaaa",
    "aaaacbbbbbbcccbbbcccbbbbbbcaaaaa",
    "aaaacbbbbbbcccbbbcccbbbbbbcaaaaa",
    "aaaacbbbbbbcccbbbcccbbbbbbcaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbcbbbbbcbbbbbbcaaaaaa",
    "aaaaacbbbbbbbcccccbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbbbbbbbbbbbbbbbbbbcaaaaaa",
    "aaaaacbbcccbbbcccbbbcccbbcaaaaaa",
    "aaaaacbcaaacbcaaacbcaaacbcaaaaaa",
    "aaaaacccaaacccaaacccaaacccaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// a blue disc with a red cap and plume over the upper left, an eye and a white mouth line
constexpr const char* EXPLORER_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "ccaaaaaaaaaaaaaacaaaaaaaaaaaaaaa",
    "cccccccaaaacccccccccccaaaaaaaaaa",
    "ccccccccccccceccccccecccaaaaaaaa",
    "ccccccccccccccccccecccccccaaaaaa",
    "aaaaaacccccccccccccccceccccaaaaa",
    "aaaaaacccccecccceccccccccccaaaaa",
    "aaaaaacccccccccccccccccccccaaaaa",
    "aaaaaaaacccccccccccccccccaaaaaaa",
    "aaaaaaabbbbbbbbbbbbbbbbbbbaaaaaa",
    "aaaaaaabbbbbbbbbbbbbbbbbbbaaaaaa",
    "aaaaaabbbbbbbbbbbbddebbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbdddbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbdddbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaabbbbbbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaaabbbbbbbeebbbbbbeebbaaaaaa",
    "aaaaaaabbbbbbbbbeeeeeebbbbaaaaaa",
    "aaaaaaaabbbbbbbbbbbbbbbbbaaaaaaa",
    "aaaaaaaaabbbbbbbbbbbbbbbaaaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbbbaaaaaaaaa",
    "aaaaaaaaaaabbbbbbbbbbbaaaaaaaaaa",
    "aaaaaaaaaaaaaabbbbbaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// an apple with a stem and a highlight
constexpr const char* FOOD_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaddaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaddaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaadaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaddaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaddaaaaaaaaaaaaaaa",
    "aaaaaaaaaaccccaddaccccaaaaaaaaaa",
    "aaaaaaaacccccccddcccccccaaaaaaaa",
    "aaaaaaacccfccccddccccccccaaaaaaa",
    "aaaaaaccfffcccccccccccccccaaaaaa",
    "aaaaaccffccccccccccccccccccaaaaa",
    "aaaaaccfcccccccccccccccccccaaaaa",
    "aaaaaccfcccccccccccccccccccaaaaa",
    "aaaaaccfcccccccccccccccccccaaaaa",
    "aaaaccccccccccccccccccccccccaaaa",
    "aaaaccccccccccccccccccccccccaaaa",
    "aaaaaccccccccccccccccccccccaaaaa",
    "aaaaaccccccccccccccccccccccaaaaa",
    "aaaaaccccccccccccccccccccccaaaaa",
    "aaaaaccccccccccccccccccccccaaaaa",
    "aaaaaaccccccccccccccccccccaaaaaa",
    "aaaaaaaccccccccccccccccccaaaaaaa",
    "aaaaaaaaccccccccccccccccaaaaaaaa",
    "aaaaaaaaaaccccaaaaccccaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// a yellow currency sign with black shading
constexpr const char* BONUS_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaabbbbbaaaaaaaaaaa",
    "aaaaaaaaaaaaabbbbbbbbbbbaaaaaaaa",
    "aaaaaaaaaaaabbbbbbbbbbbbbaaaaaaa",
    "aaaaaaaaaaabbbbbbbbbbbbbbbaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbbbbbbbaaaaa",
    "aaaaaaaaabbbbbbeeeeeeebbbbbeaaaa",
    "aaaaaaaabbbbbeeeaaaaaaeebbeeaaaa",
    "aaaaaaaabbbbbeaaaaaaaaaabeeaaaaa",
    "aaaaaaaabbbbeeaaaaaaaaaaeeaaaaaa",
    "aabbbbbbbbbbbbbbbbbbbbbaaaaaaaaa",
    "aabbbbbbbbbbbbbbbbbbbbbeaaaaaaaa",
    "aaeeeeebbbbeeeeeeeeeeeeeaaaaaaaa",
    "aaaaaaabbbbeaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaabbbbeaaaaaaaaaaaaaaaaaaaa",
    "aabbbbbbbbbbbbbbbbbbbbbaaaaaaaaa",
    "aabbbbbbbbbbbbbbbbbbbbbeaaaaaaaa",
    "aaeeeeeebbbbeeeeeeeeeeeeaaaaaaaa",
    "aaaaaaaabbbbbaaaaaaaaaaabaaaaaaa",
    "aaaaaaaabbbbbeaaaaaaaaaabbaaaaaa",
    "aaaaaaaaebbbbbbaaaaaaabbbbbaaaaa",
    "aaaaaaaaaebbbbbbbbbbbbbbbbbeaaaa",
    "aaaaaaaaaaebbbbbbbbbbbbbbbeeaaaa",
    "aaaaaaaaaaaebbbbbbbbbbbbbeeaaaaa",
    "aaaaaaaaaaaaebbbbbbbbbbbeeaaaaaa",
    "aaaaaaaaaaaaaeeebbbbbeeeeaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// a circular mine: grey body, white ring, red detonator with a white centre
constexpr const char* MINE_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaabaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaabbbbbaaaaaaaaaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbaaaaaaaaaaa",
    "aaaaaaaaabbbbbbbbbbbbbaaaaaaaaaa",
    "aaaaaabbbbbbcccccccbbbbbbaaaaaaa",
    "aaaaaabbbbccccdddccccbbbbaaaaaaa",
    "aaaaaabbbccdddddddddccbbbaaaaaaa",
    "aaaaabbbccdddddddddddccbbbaaaaaa",
    "aaaabbbccdddddddddddddccbbbaaaaa",
    "aaaabbbcddddddeeeddddddcbbbaaaaa",
    "aaaabbccddddeeeeeeeddddccbbaaaaa",
    "aaabbbccddddeeeeeeeddddccbbbaaaa",
    "aaabbbcddddeeefffeeeddddcbbbaaaa",
    "aabbbbcddddeeefffeeeddddcbbbbaaa",
    "aaabbbcddddeeeefeeeeddddcbbbaaaa",
    "aaabbbccddddeeeeeeeddddccbbbaaaa",
    "aaaabbccddddeeeeeeeddddccbbaaaaa",
    "aaaabbbcddddddeeeddddddcbbbaaaaa",
    "aaaabbbccdddddddddddddccbbbaaaaa",
    "aaaaabbbccdddddddddddccbbbaaaaaa",
    "aaaaaabbbccdddddddddccbbbaaaaaaa",
    "aaaaaabbbbccccdddccccbbbbaaaaaaa",
    "aaaaaabbbbbbcccccccbbbbbbaaaaaaa",
    "aaaaaaaaabbbbbbbbbbbbbaaaaaaaaaa",
    "aaaaaaaaaabbbbbbbbbbbaaaaaaaaaaa",
    "aaaaaaaaaaaaabbbbbaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaabaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// a red fireball with a white rim, yellow sparks and black debris
constexpr const char* EXPLOSION_ROWS[32] = {
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaeaaaaaaaaaabbaaaa",
    "aaaabaaaaaaaaaaeaaaaaeaaaaabaaaa",
    "aaaaaaaaeaddaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaadcddaaaddddaaeaaaaaaaa",
    "abaaaaaaadccccdddcccdaaaaaaaaaaa",
    "abaaaaaaadcccccccccccdaaaaaaaaaa",
    "aaaaaaaaadcccccccccccdaaaaaeaaaa",
    "aaeaaaaaadcccccccccccdaaaaaaaaaa",
    "aaaaaaaadcccccccccccccdaaaaaaaaa",
    "aaaaaaadcccccccceccccccdaaaaaaaa",
    "aaaaaadccccccceeccccccccdaaaaaaa",
    "aaaaadcccccccceeecccccccdaaaaaaa",
    "aaaaaadccccccccecccccccdaaaaaaaa",
    "aaaaaaadccccccccccccccddaaaaaaaa",
    "abaaaaaadccccccccccccdaaaaaaaaaa",
    "aaaaaaaaadcccccccccccdaaaaaaeaaa",
    "aaaaaaaaadcccccccccccdaaaaaaaaaa",
    "aaaaaaaaadcccccccccccdaaaaaaaaaa",
    "aaaaaaaaadcccccdcccccdaaaaaaaaaa",
    "aaaaeaaaadcccddadddcdaaaaaaaaaaa",
    "aaaaaaaaaadddaaaaaaddaaaaaaaabaa",
    "aaaaaaaaaaaaaaaaaaaaaeaaaabaaaaa",
    "aaabaaaaaaaeaaaaaaaaaaaaaaabaaaa",
    "aaaabaaaaaaaaaaaeaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// The digit icons 0..9, 8 rows each, 'b' marks the digit.
constexpr const char* DIGIT_ROWS[10][8] = {
    {"aaabbaaa", "aabbbbaa", "abbaabba", "abbaabba", "abbaabba", "abbaabba", "aabbbbaa", "aaabbaaa"},
    {"aaabbaaa", "aabbbaaa", "abbbbaaa", "aaabbaaa", "aaabbaaa", "aaabbaaa", "aabbbbaa", "aabbbbaa"},
    {"aabbbbaa", "abbbbbba", "abbaabba", "aaaabbaa", "aaabbaaa", "aabbaaaa", "abbbbbba", "abbbbbba"},
    {"aabbbaaa", "abbbbbaa", "abaaabba", "aaabbbaa", "aaabbbaa", "abaaabba", "abbbbbaa", "aabbbaaa"},
    {"aabbaaaa", "aabbaaaa", "aabbabba", "abbaabba", "abbbbbba", "abbbbbbb", "aaaaabba", "aaaaabba"},
    {"abbbbbba", "abbaaaaa", "abbaaaaa", "abbbbbaa", "aaaabbba", "aaaaabba", "abbbbbaa", "abbbbbaa"},
    {"aaabbaaa", "aabbaaaa", "abbaaaaa", "abbbbbaa", "abbaabba", "abbaabba", "abbaabba", "aabbbbaa"},
    {"abbbbbba", "abbbbbba", "aaaaabba", "aaaabbaa", "aaaabbaa", "aaabbaaa", "aaabbaaa", "aaabbaaa"},
    {"aabbbbaa", "abbaabba", "abbaabba", "aabbbbaa", "aabbbbaa", "abbaabba", "abbaabba", "aabbbbaa"},
    {"aabbbbaa", "abbaabba", "abbaabba", "aabbbbba", "aaaaabba", "aaaabbaa", "aaabbaaa", "aabbaaaa"},
};

// The parameter type accepts only a table of exactly 32 row pointers. It does not check what they
// point to: a row left out of the table would be a null pointer, and a row shorter than 32 letters
// would be read past its end. Keep both counts when editing a picture. The terminating zero of
// each row is not copied.
void CopyRows(Bitmap& btmp, const char* const (&rows)[32]) {
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j) btmp.rows[i][j] = rows[i][j];
    }
}

// Pairs the first letter with the first colour, the second with the second, and so on. Entries
// whose letters are not named keep their value, so the map must have been filled beforehand.
void SetMap(myColorMap& map, const char* letters, std::initializer_list<CARDINAL> colours) {
    auto colour = colours.begin();
    // Stops at the shorter of the two lists, so an extra letter or colour is silently ignored.
    // Letters must lie in 'a' to 'h': the index is masked with 7, so 'i' (8 & 7 = 0) would
    // overwrite the colour of 'a'.
    for (const char* l = letters; *l != '\0' && colour != colours.end(); ++l, ++colour) map[*l] = *colour;
}

}  // namespace

// Can be called again at any time: every map entry and every letter is written anew, which also
// undoes any recolouring done since the last call.
void initBitmap() {
    // The fill has to come before the SetMap calls, which name only the letters that differ from
    // 15. The ghost depends on this most: only its outline 'c' is set below, so its body 'b' and
    // its background 'a' are both 15.
    for (myColorMap* map : {&hunterMap, &eaterMap, &ghostMap, &explorerMap, &foodMap, &bonusMap, &mineMap}) {
        map->colour.fill(15);
    }
    // The explosion starts from 0 instead, because its debris letter 'b' is not named in its
    // SetMap call and is to be black.
    explosionMap.colour.fill(0);
    // The letter list skips 'f', so the sixth colour, 6, goes to 'g', and 'f' stays 15 for the
    // light stripe along the rifle.
    SetMap(hunterMap, "abcdeg", {15, 14, 0, 4, 8, 6});
    // The 'e' beside the pupil is not named and stays 15, which makes the glint in the eye.
    SetMap(eaterMap, "bd", {1, 0});
    SetMap(ghostMap, "c", {0});
    // The mouth line and the specks on the cap use 'e', which keeps 15 from the fill.
    SetMap(explorerMap, "bcd", {1, 4, 0});
    // The highlight letter 'f' keeps 15. From here on the background 'a' is 2, where the four
    // figures above leave or set it at 15.
    SetMap(foodMap, "acde", {2, 4, 0, 1});
    SetMap(bonusMap, "abe", {2, 14, 0});
    // Ring 'c' and centre 'f' keep 15. Letters 'b' and 'd' share colour 8 but have entries of
    // their own, so the body outside the ring and inside it can be coloured separately.
    SetMap(mineMap, "abde", {2, 8, 8, 4});
    SetMap(explosionMap, "acde", {2, 4, 15, 14});

    // Only letters are copied here, never colours, so the order of these copies and the map set-up
    // above does not matter.
    CopyRows(hunter, HUNTER_ROWS);
    CopyRows(eater, EATER_ROWS);
    CopyRows(ghost, GHOST_ROWS);
    CopyRows(explorer, EXPLORER_ROWS);
    CopyRows(food, FOOD_ROWS);
    CopyRows(bonus, BONUS_ROWS);
    CopyRows(mine, MINE_ROWS);
    CopyRows(explosion, EXPLOSION_ROWS);
    for (int d = 0; d < 10; ++d) {
        for (int i = 0; i < 8; ++i) {
            // The letters are stored as they are; drawDigit distinguishes only 'a' from everything
            // else.
            for (int j = 0; j < 8; ++j) digitIcons[d].rows[i][j] = DIGIT_ROWS[d][i][j];
        }
    }
}

// The map is a separate argument, so one sprite can be drawn with different colours. The
// background letter is looked up like any other, so with map colours below 16 the whole square
// replaces what was there, and no erasing is needed first.
void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& btmp, const myColorMap& colorMap) {
    Raster& screen = Screen();
    for (int i = 1; i <= 32; ++i) {
        // Counting from 1 puts the square just right of and below (x, y): x = 32, y = 64 covers
        // columns 33 to 64 and rows 65 to 96. Sprites drawn 32 apart therefore meet without gap or
        // overlap.
        for (int j = 1; j <= 32; ++j) screen.PutPixel(x + j, y + i, colorMap[btmp.rows[i - 1][j - 1]]);
    }
}

// The two colours are independent: a backColor of 16 leaves the picture under the digit visible
// around its strokes, while a smaller one paints the full 8 x 8 cell.
void drawDigit(std::int32_t x, std::int32_t y, CARDINAL digit, CARDINAL digitColor, CARDINAL backColor) {
    Raster& screen = Screen();
    // The remainder keeps the index inside the ten icons; 13, for example, draws a 3.
    const IconMap& icon = digitIcons[digit % 10];
    for (int i = 1; i <= 8; ++i) {
        for (int j = 1; j <= 8; ++j) {
            // PutPixel plots nothing for a colour of 16 or more.
            screen.PutPixel(x + j, y + i, icon.rows[i - 1][j - 1] == 'a' ? backColor : digitColor);
        }
    }
}

// Collects the digits from the right, since the number of digits must be known before the left
// edge can be worked out, and then draws them from the left.
void drawNumber(std::int32_t x, std::int32_t y, CARDINAL number, CARDINAL numberColor, CARDINAL backColor) {
    // Ten places are enough for an unsigned 32-bit value, whose largest, 4294967295, has ten
    // digits. A wider CARDINAL would need a longer array.
    CARDINAL digits[10];
    int n = 0;
    // The test stands at the end so that 0 still yields one digit. For 407 the loop stores 7, 0, 4
    // and leaves n at 3.
    do {
        digits[n++] = number % 10;
        number /= 10;
    } while (number != 0);
    // Half the width is taken off: three digits at x = 100 give 100 - 12 = 88, and the pixels fill
    // columns 89 to 112. The result must be signed, since it can fall below zero near the left
    // edge: x = 4 with two digits gives -4.
    const std::int32_t xtopleft = x - (8 * n) / 2;
    // digits[n - i] undoes the reversed order: for 407, i = 1 takes digits[2], the 4, and i = 3
    // takes digits[0], the 7. Subtracting 4 centres the 8 rows, so y = 50 fills rows 47 to 54.
    for (int i = 1; i <= n; ++i) drawDigit(xtopleft + 8 * (i - 1), y - 4, digits[n - i], numberColor, backColor);
}

}  // namespace glim

/*
 * Checks the engine's arena on small mazes drawn as text: walls, elements, the search for empty
 * cells and the random walls. The engine keeps its state in globals such as gArena, gNbrEl and
 * gMode, so each test begins by loading an arena of its own. The tests then call engine functions
 * and read the globals, the seed or the captured console text.
 */
#include <gtest/gtest.h>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ConsoleCapture.h"

using namespace glim;
using glim::test::Captured;
using glim::test::LoadArena;
using glim::test::OpenArena;

namespace {

// Counts flags, not walls: a wall between two cells is flagged in both and counts twice, a side of
// the outer frame once.
int CountWallFlags() {
    int n = 0;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y)
            for (int d = UP; d <= LEFT; ++d) n += gArena[x][y].walls[d];
    return n;
}

}  // namespace

TEST(Arena, OneCellHasFourWalls) {
    LoadArena({"+-+", "|E|", "+-+"});
    EXPECT_EQ(gArenaHeight, 1u);
    EXPECT_EQ(gArenaWidth, 1u);
    for (int d = UP; d <= LEFT; ++d) EXPECT_TRUE(gArena[1][1].walls[d]);
    EXPECT_EQ(gArena[1][1].el, NO_EL);
    EXPECT_EQ(gArena[1][1].pl, nullptr);
    EXPECT_TRUE(gArena[1][1].hasChanged);
}

TEST(Arena, WallPositionsAreSharedByNeighbours) {
    LoadArena({"+-+-+-+",
               "|a  #E|",
               "+ +-+ +",
               "|     |",
               "+-+ +-+",
               "|  x  |",
               "+-+-+-+"});
    EXPECT_TRUE(gArena[1][2].walls[DOWN]);
    EXPECT_TRUE(gArena[2][2].walls[UP]);
    EXPECT_FALSE(gArena[1][1].walls[DOWN]);
    EXPECT_TRUE(gArena[1][2].walls[RIGHT]);  // any character but a blank is a wall
    EXPECT_TRUE(gArena[1][3].walls[LEFT]);
    EXPECT_FALSE(gArena[2][2].walls[DOWN]);
    EXPECT_TRUE(gArena[2][1].walls[DOWN]);
    // Letters are not read by the cell table.
    EXPECT_EQ(gArena[1][1].el, NO_EL);
    EXPECT_EQ(gArena[1][3].pl, nullptr);
}

TEST(Arena, ElementsAndEmptiness) {
    LoadArena(OpenArena(4, 5));
    // The corners hold no element or player, yet as home cells they must not count as empty.
    for (PosRc corner : {PosRc{1, 1}, PosRc{1, 5}, PosRc{4, 1}, PosRc{4, 5}}) EXPECT_FALSE(IsEmptyPos(corner));
    EXPECT_TRUE(IsEmptyPos({2, 2}));
    EXPECT_FALSE(IsEmptyPos({5, 2}));
    PutElInArena(APPLE, {2, 2});
    PutElInArena(APPLE, {2, 3});
    // Cleared so that the check below proves the removal itself marks the cell for redrawing.
    gArena[2][2].hasChanged = false;
    EXPECT_FALSE(IsEmptyPos({2, 2}));
    EXPECT_EQ(gNbrEl[APPLE], 2u);
    RemoveElFromArena(APPLE, {2, 2});
    EXPECT_EQ(gNbrEl[APPLE], 1u);
    EXPECT_TRUE(gArena[2][2].hasChanged);
    EXPECT_TRUE(IsEmptyPos({2, 2}));
    CreatePl(nullptr, WHITE, GHOST, 3, 3);
    EXPECT_FALSE(IsEmptyPos({3, 3}));
}

TEST(Arena, EmptyRandomPosGivesUpAfterThousandDraws) {
    LoadArena(OpenArena(2, 2));  // all four cells are home cells
    SetSeed(17);
    PosRc pos;
    EXPECT_FALSE(EmptyRandomPos(pos));
    const std::uint32_t after = GetSeed();
    SetSeed(17);
    // A try draws a row and a column, so a thousand failed tries use 2000 numbers and must leave
    // the same seed as this replay.
    for (int i = 0; i < 2000; ++i) RandomCard(1, 2);
    EXPECT_EQ(GetSeed(), after);

    LoadArena(OpenArena(3, 3));
    EXPECT_TRUE(EmptyRandomPos(pos));
    EXPECT_TRUE(IsEmptyPos(pos));
}

TEST(Arena, RandomWalls) {
    LoadArena(OpenArena(10, 20));
    gMode.showDetails = true;
    const int before = CountWallFlags();
    EXPECT_EQ(Captured([] { PutRandomWalls(WHITE, 0); }), " random walls at ");
    EXPECT_EQ(CountWallFlags(), before);

    const std::string out = Captured([] { PutRandomWalls(BLACK, 1); });
    EXPECT_EQ(CountWallFlags(), before + 2);
    int found = 0;
    for (CARDINAL x = 1; x <= 10; ++x) {
        for (CARDINAL y = 1; y <= 20; ++y) {
            for (DirEn d : {UP, RIGHT, DOWN, LEFT}) {
                // The open arena already has its frame flagged, so those sides are skipped and
                // only the new wall is counted.
                const bool frame = (d == UP && x == 1) || (d == DOWN && x == 10) || (d == LEFT && y == 1) ||
                                   (d == RIGHT && y == 20);
                if (!gArena[x][y].walls[d] || frame) continue;
                ++found;
                PosRc n{x, y};
                Move(n, d);
                EXPECT_TRUE(gArena[n.x][n.y].walls[OppositeDir(d)]);
                EXPECT_FALSE(IsSafeArea(WHITE, {x, y}) || IsSafeArea(BLACK, {x, y}));
                const std::string expected = " random walls at " + std::to_string(x) + ", " + std::to_string(y) +
                                             " " + (d == UP ? "up " : d == RIGHT ? "right " : d == DOWN ? "down " : "left ");
                // The wall is flagged from both cells, but the message names one cell and
                // direction, so this matches once: 2 + 1 = 3.
                if (out == expected) ++found;
            }
        }
    }
    EXPECT_EQ(found, 3);  // two flags of the one side, one of which printed as drawn
}

// In an arena where every cell lies in a safe area no side can take a random wall: the wall is
// lost instead of the draws going on for ever.
TEST(Arena, RandomWallWithNoPlaceEnds) {
    LoadArena(OpenArena(3, 4));
    const int before = CountWallFlags();
    PutRandomWalls(WHITE, 2);
    EXPECT_EQ(CountWallFlags(), before);
    // Losing the wall must not depend on this switch, so the check is repeated with it off.
    gPseudoRandom = false;
    PutRandomWalls(BLACK, 1);
    EXPECT_EQ(CountWallFlags(), before);
}

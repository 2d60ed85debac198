// The order of the engine's random draws. A match replays from its game number only while every
// draw is made in the same order, so each place where the engine draws is held against a replay
// of the generator in the rule's own order, from known generator states, on arenas that are not
// square (a row drawn where a column belongs shows). The replay runs on the state before the
// call; afterwards the generator must stand where the replay left it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/GLIMEngine.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ConsoleCapture.h"

using namespace glim;
using glim::test::Captured;
using glim::test::LoadArena;
using glim::test::OpenArena;

namespace {

const std::uint32_t SEEDS[] = {1, 2, 3, 27, 34, 46, 99, 1000, 4321, 65535};

void Seed(std::uint32_t s) {
    gPseudoRandom = true;
    SetSeed(s);
}

// A cell as the rule draws it: the row, then the column.
PosRc DrawCell() {
    PosRc p;
    p.x = RandomCard(1, gArenaHeight);
    p.y = RandomCard(1, gArenaWidth);
    return p;
}

// The cell an empty-cell search finds, with `taken` cells counted as occupied.
PosRc ReplayEmptyCell(const std::set<std::pair<CARDINAL, CARDINAL>>& taken = {}) {
    for (int tries = 0; tries < 1000; ++tries) {
        const PosRc p = DrawCell();
        if (IsEmptyPos(p) && !taken.count({p.x, p.y})) return p;
    }
    return PosRc{0, 0};
}

std::vector<PosRc> CellsHolding(ObjectEn el) {
    std::vector<PosRc> cells;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y)
            if (gArena[x][y].el == el) cells.push_back({x, y});
    return cells;
}

TEST(RandomDraws, AnEmptyCellIsDrawnRowFirstThenColumn) {
    LoadArena(OpenArena(3, 7), false);
    CreatePl(nullptr, WHITE, EATER, 2, 3);  // an occupied cell, so that some searches draw again
    PutElInArena(APPLE, {2, 4});
    int columnFirstDiffers = 0;
    for (std::uint32_t s : SEEDS) {
        Seed(s);
        const PosRc expected = ReplayEmptyCell();
        const std::uint32_t after = GetSeed();
        Seed(s);
        PosRc columnFirst;
        columnFirst.y = RandomCard(1, gArenaWidth);
        columnFirst.x = RandomCard(1, gArenaHeight);
        columnFirstDiffers += !(columnFirst == expected);

        Seed(s);
        PosRc pos;
        ASSERT_TRUE(EmptyRandomPos(pos)) << "seed " << s;
        EXPECT_EQ(pos, expected) << "seed " << s;
        EXPECT_EQ(GetSeed(), after) << "seed " << s;
    }
    ASSERT_GT(columnFirstDiffers, 0) << "the seeds cannot tell the two orders apart";
}

// Births: for the apple, then the bonus, the next birth turn is drawn before the cell.
TEST(RandomDraws, TheAppleIsBornBeforeTheBonusEachTurnBeforeItsCell) {
    for (std::uint32_t s : SEEDS) {
        LoadArena(OpenArena(4, 9), false);
        gTurnCtr = 5;
        gBirthOfGhosts[WHITE].do_ = gBirthOfGhosts[BLACK].do_ = false;
        gBirthOfEl[APPLE] = BirthRc{true, EL_BIRTH_TIMER, 5};
        gBirthOfEl[BONUS] = BirthRc{true, EL_BIRTH_TIMER, 5};

        Seed(s);
        const CARDINAL appleTurn = gTurnCtr + RandomCard(1, 2 * EL_BIRTH_TIMER);
        const PosRc apple = ReplayEmptyCell();
        const CARDINAL bonusTurn = gTurnCtr + RandomCard(1, 2 * EL_BIRTH_TIMER);
        const PosRc bonus = ReplayEmptyCell({{apple.x, apple.y}});
        const std::uint32_t after = GetSeed();

        Seed(s);
        const TeamsAr teams{glim::test::EmptyTeam("W"), glim::test::EmptyTeam("B")};
        BirthOfGhostsAndEls(teams);
        EXPECT_EQ(CellsHolding(APPLE), std::vector<PosRc>{apple}) << "seed " << s;
        EXPECT_EQ(CellsHolding(BONUS), std::vector<PosRc>{bonus}) << "seed " << s;
        EXPECT_EQ(gBirthOfEl[APPLE].birthTurn, appleTurn) << "seed " << s;
        EXPECT_EQ(gBirthOfEl[BONUS].birthTurn, bonusTurn) << "seed " << s;
        EXPECT_EQ(GetSeed(), after) << "seed " << s;
    }
}

// A bonus taken without a named mine position lays the mine on an empty cell drawn at random,
// after the bonus is gone from its cell.
TEST(RandomDraws, AMineWithoutANamedPlaceGoesToADrawnEmptyCell) {
    for (std::uint32_t s : SEEDS) {
        LoadArena(OpenArena(5, 8), false);
        CreatePl(nullptr, WHITE, EXPLORER, 3, 2);
        PlRc* explorer = glim::test::FindPl(WHITE, EXPLORER);
        gPlNow = explorer;
        gNbrMinePos = gNbrMinePosPut = 0;

        Seed(s);
        const PosRc mine = ReplayEmptyCell();  // the bonus cell (3, 3) is empty again by then
        const std::uint32_t after = GetSeed();

        PutElInArena(BONUS, {3, 3});
        Seed(s);
        Captured([&] { TakeBonus(explorer, {3, 3}); });
        EXPECT_EQ(CellsHolding(MINE), std::vector<PosRc>{mine}) << "seed " << s;
        EXPECT_EQ(GetSeed(), after) << "seed " << s;
    }
}

// Scattered apples: each try makes two random moves from the cell (0..3 a direction, 4 stay; a
// move off the arena is drawn again) and drops an apple there when the cell is empty.
TEST(RandomDraws, ScatteredApplesFollowTwoDrawnMovesPerTry) {
    for (std::uint32_t s : SEEDS) {
        LoadArena(OpenArena(5, 8), false);
        const PosRc from{1, 2};  // beside a home corner and the edge: stays and redraws happen

        Seed(s);
        std::set<std::pair<CARDINAL, CARDINAL>> expected;
        for (CARDINAL tries = 0, left = 3; left > 0 && tries < MAX_SCATTER_TRIES; ++tries) {
            PosRc p = from;
            for (int m = 0; m < 2; ++m) {
                for (;;) {
                    const CARDINAL r = RandomCard(0, 4);
                    if (r == 4 || MoveIfInArena(p, static_cast<DirEn>(r))) break;
                }
            }
            if (IsEmptyPos(p) && !expected.count({p.x, p.y})) {
                expected.insert({p.x, p.y});
                --left;
            }
        }
        const std::uint32_t after = GetSeed();

        Seed(s);
        Captured([&] { ScatterApples(3, from); });
        std::set<std::pair<CARDINAL, CARDINAL>> got;
        for (const PosRc& p : CellsHolding(APPLE)) got.insert({p.x, p.y});
        EXPECT_EQ(got, expected) << "seed " << s;
        EXPECT_EQ(GetSeed(), after) << "seed " << s;
    }
}

// The other draws, one each: the home corner of a killed player and of a newborn player (1: the
// right-hand corner), the next player in full chaos (the r-th that has not played, in list
// order), and a random wall (row, column, then side).
TEST(RandomDraws, HomeCornersNextPlayerAndRandomWalls) {
    for (std::uint32_t s : SEEDS) {
        LoadArena(OpenArena(6, 9), false);
        CreatePl(nullptr, BLACK, EATER, 3, 4);
        PlRc* eater = glim::test::FindPl(BLACK, EATER);
        Seed(s);
        const CARDINAL killedColumn = RandomCard(0, 1) == 1 ? 9 : 1;
        Seed(s);
        Captured([&] { KillPl(eater); });
        EXPECT_EQ(eater->prop.pos, (PosRc{6, killedColumn})) << "seed " << s;

        Seed(s);
        const CARDINAL bornColumn = RandomCard(0, 1) == 1 ? 9 : 1;
        Seed(s);
        CreatePl(nullptr, WHITE, HUNTER, 0, 0);
        EXPECT_EQ(glim::test::FindPl(WHITE, HUNTER)->prop.pos, (PosRc{1, bornColumn})) << "seed " << s;
    }

    for (std::uint32_t s : SEEDS) {
        LoadArena(OpenArena(6, 9), false);
        CreatePl(nullptr, WHITE, EATER, 2, 2);
        CreatePl(nullptr, WHITE, HUNTER, 2, 3);
        CreatePl(nullptr, BLACK, EATER, 5, 2);
        CreatePl(nullptr, BLACK, GHOST, 5, 3);
        CreatePl(nullptr, BLACK, EXPLORER, 5, 4);
        gMode.fullChaos = true;
        glim::test::FindPl(WHITE, HUNTER)->hasPlayed = true;
        std::vector<PlRc*> waiting;
        for (PlRc* pl = gPls; pl != nullptr; pl = pl->next)
            if (!pl->hasPlayed) waiting.push_back(pl);
        Seed(s);
        PlRc* expected = waiting[RandomCard(1, static_cast<CARDINAL>(waiting.size())) - 1];
        Seed(s);
        EXPECT_EQ(GetNextPlayerToPlay(), expected) << "seed " << s;
    }

    for (std::uint32_t s : SEEDS) {
        LoadArena(OpenArena(6, 9), false);
        Seed(s);
        PosRc pos;
        DirEn dir;
        do {
            pos = DrawCell();
            dir = static_cast<DirEn>(RandomCard(0, 3));
        } while (IsWall(pos, dir) || IsSafeArea(BLACK, pos) || IsSafeArea(WHITE, pos));
        const std::uint32_t after = GetSeed();
        Seed(s);
        Captured([] { PutRandomWalls(WHITE, 1); });
        EXPECT_TRUE(gArena[pos.x][pos.y].walls[dir]) << "seed " << s;
        EXPECT_EQ(GetSeed(), after) << "seed " << s;
    }
}

}  // namespace

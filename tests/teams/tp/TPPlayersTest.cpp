// The four players of "Zid EV Ovozazo" in small positions, the team frame and its record.
#include <gtest/gtest.h>

#include <set>

#include "support/Console.h"
#include "support/StandardLib.h"
#include "teams/tp/TPSimples.h"
#include "teams/tp/TPSimplesEater.h"
#include "teams/tp/TPSimplesExplorer.h"
#include "teams/tp/TPSimplesGhost.h"
#include "teams/tp/TPSimplesHunter.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/teams/tp/TPTestSupport.h"

using namespace glim;
using namespace tptest;

namespace {

// An 8 x 10 arena (80 cells: the hunter guards nobody) holding the players drawn, the team
// playing WHITE with an empty memory; the player of `kind` is the current player.
PlRc* Place(std::vector<std::pair<PosRc, char>> players, ObjectEn kind, std::vector<std::string> rows = test::OpenArena(8, 10)) {
    for (auto [pos, letter] : players) rows[2 * pos.x - 1][2 * pos.y - 1] = letter;
    TeamRc team{};
    tp::InitTPSimples(team);
    const TeamsAr teams{{team, team}};
    test::LoadArena(rows, true, &teams);
    gTurnCtr = 1;
    team.initTeam(WHITE, MakeString("them"));
    gPlNow = test::FindPl(WHITE, kind);
    return gPlNow;
}

std::string Moves(const MoveRc* moves) {
    std::string s;
    for (const MoveRc* m = moves; m != nullptr; m = m->next) s += "URDL"[m->dir];
    return s;
}

// Closes every side of a cell.
void BoxIn(std::vector<std::string>& rows, PosRc c) {
    rows[2 * c.x - 2][2 * c.y - 1] = '-';
    rows[2 * c.x][2 * c.y - 1] = '-';
    rows[2 * c.x - 1][2 * c.y - 2] = '|';
    rows[2 * c.x - 1][2 * c.y] = '|';
}

}  // namespace

TEST(TPTeam, RecordAndEndComments) {
    TeamRc team{};
    tp::InitTPSimples(team);
    EXPECT_TRUE(SameString(team.name, MakeString("Zid EV Ovozazo")));
    EXPECT_EQ(team.players[EATER], &tp::TPSimplesEater);
    EXPECT_EQ(team.players[GHOST], &tp::TPSimplesGhost);
    EXPECT_EQ(team.players[HUNTER], &tp::TPSimplesHunter);
    EXPECT_EQ(team.players[EXPLORER], &tp::TPSimplesExplorer);
    test::LoadArena(test::OpenArena(8, 10));
    StartConsoleCapture();
    team.endTeam(true);
    team.endTeam(false);
    EXPECT_EQ(StopConsoleCapture(), "Joepie, we won...\nMerde, we lost...\n");
}

TEST(TPHunter, EatsANeighbouringGhostThenHeadsInsideTheOpponentsCorner) {
    PlRc* hunter = Place({{{4, 4}, 'H'}}, HUNTER);
    Remember(GHOST, BLACK, {4, 5}, 1);
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPHunterMoves(hunter->prop);
    EXPECT_EQ(StopConsoleCapture(), "White  says One enemy ghost down the vacuum cleaner!\n");
    // Right onto the ghost, then towards (6, 3), two rows and columns inside the nearer corner.
    EXPECT_EQ(Moves(moves), "RLLDD");
    EXPECT_FALSE(tp::IsOnPos(GHOST, {4, 5}));
    tp::DisposeMoves(moves);
}

TEST(TPHunter, WithoutGhostsItHeadsTwoCellsInsideTheOpponentsNearestCorner) {
    PlRc* hunter = Place({{{1, 1}, 'H'}}, HUNTER);
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPHunterMoves(hunter->prop);
    EXPECT_EQ(StopConsoleCapture(), "");
    EXPECT_EQ(Moves(moves), "RRDDD");  // the first of the shortest routes to (6, 3)
    tp::DisposeMoves(moves);
}

TEST(TPHunter, HemmedInItSaysSoAndStepsLeftAndRight) {
    std::vector<std::string> rows = test::OpenArena(8, 10);
    BoxIn(rows, {4, 4});
    PlRc* hunter = Place({{{4, 4}, 'H'}}, HUNTER, rows);
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPHunterMoves(hunter->prop);
    EXPECT_EQ(StopConsoleCapture(), "White  says I can do noothing!\n");
    EXPECT_EQ(Moves(moves), "LR");
    tp::DisposeMoves(moves);
}

TEST(TPEater, CollectsTheAppleOnItsWayAndForgetsIt) {
    PlRc* eater = Place({{{1, 1}, 'E'}}, EATER);
    Remember(APPLE, WHITE, {1, 2});
    MoveRc* moves = tp::GetTPEaterMoves(eater->prop);
    const std::string path = Moves(moves);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], 'R');
    EXPECT_FALSE(tp::IsOnPos(APPLE, {1, 2}));
    ASSERT_EQ(tp::PreviousMovesList().back().what, EATER);
    EXPECT_EQ(tp::PreviousMovesList().back().moves.size(), path.size());
    tp::DisposeMoves(moves);
}

TEST(TPEater, WithNothingToDoItHeadsForTheCentre) {
    PlRc* eater = Place({{{1, 1}, 'E'}}, EATER);
    MoveRc* moves = tp::GetTPEaterMoves(eater->prop);
    PosRc end{1, 1};
    for (const MoveRc* m = moves; m != nullptr; m = m->next) Move(end, m->dir);
    EXPECT_EQ(CalculateDistance(end, {4, 5}), 1u) << Moves(moves);
    tp::DisposeMoves(moves);
}

TEST(TPEater, HemmedInWithoutAKnownHunterItStaysAndTheViewIsReleased) {
    std::vector<std::string> rows = test::OpenArena(8, 10);
    BoxIn(rows, {4, 4});
    PlRc* eater = Place({{{4, 4}, 'E'}}, EATER, rows);
    EXPECT_THROW(tp::GetTPEaterMoves(eater->prop), std::exception);
    // Through the team frame: no moves, nothing printed, the view list released (the sanitizer
    // build checks that nothing leaks), and no move list recorded for the eater.
    ViewRc* view = new ViewRc{APPLE, WHITE, 0, {2, 2}, new ViewRc{GHOST, BLACK, 1, {6, 6}, nullptr}};
    StartConsoleCapture();
    EXPECT_EQ(tp::TPSimplesEater(eater->prop, view), nullptr);
    EXPECT_EQ(StopConsoleCapture(), "");
    EXPECT_EQ(tp::PreviousMovesList().size(), 1u);
    // With our hunter remembered it would head for it; here it cannot move at all.
    Remember(HUNTER, WHITE, {4, 6});
    EXPECT_EQ(tp::GetTPEaterMoves(eater->prop), nullptr);
}

TEST(TPExplorer, StaysHomeWhileAnOpposingGhostIsNear) {
    PlRc* explorer = Place({{{1, 1}, 'X'}}, EXPLORER);
    Remember(GHOST, BLACK, {1, 4}, 1);
    StartConsoleCapture();
    EXPECT_EQ(tp::GetTPExplorerMoves(explorer->prop), nullptr);
    EXPECT_EQ(StopConsoleCapture(), "\n\n3");
}

TEST(TPExplorer, PlansThroughTwoBonusesAndNamesMinesNextToOurCorners) {
    PlRc* explorer = Place({{{1, 1}, 'X'}}, EXPLORER);
    Remember(BONUS, WHITE, {1, 3});
    Remember(BONUS, WHITE, {1, 6});
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPExplorerMoves(explorer->prop);
    EXPECT_EQ(StopConsoleCapture(), "\nWhite  says Ha! You'll blow up really good!\n");
    // Two steps to the first bonus, three to the second, then on towards the farthest cell.
    EXPECT_EQ(Moves(moves), "RRRRRL");
    ASSERT_EQ(gNbrMinePos, 2u);
    EXPECT_EQ(gMinePos[1], (PosRc{1, 2}));
    EXPECT_EQ(gMinePos[2], (PosRc{2, 2}));
    EXPECT_FALSE(tp::IsOnPos(BONUS, {1, 3}));
    EXPECT_EQ(tp::CountOnPos(MINE, WHITE, {2, 2}), 1u);
    tp::DisposeMoves(moves);
}

TEST(TPExplorer, WithOurCornersTakenItNamesMinesNearTheOpponentsHome) {
    PlRc* explorer = Place({{{1, 1}, 'X'}}, EXPLORER);
    for (PosRc c : {PosRc{1, 2}, PosRc{2, 2}, PosRc{2, 1}, PosRc{1, 9}, PosRc{2, 10}, PosRc{2, 9}}) Remember(APPLE, WHITE, c);
    Remember(BONUS, WHITE, {3, 1});
    Remember(EATER, WHITE, {7, 2});
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPExplorerMoves(explorer->prop);
    const std::string out = StopConsoleCapture();
    ASSERT_EQ(gNbrMinePos, 1u) << out;
    const PosRc mine = gMinePos[1];
    EXPECT_LT(std::min(CalculateDistance(mine, {8, 1}), CalculateDistance(mine, {8, 10})), 7u);
    EXPECT_FALSE(tp::IsOnPos(EATER, mine) || tp::IsOnPos(APPLE, mine));
    tp::DisposeMoves(moves);
}

TEST(TPExplorer, RandomDrawsEndWhenTheGeneratorCycles) {
    InitStandardLib();
    gPseudoRandom = true;
    // The literal draws, where a qualifying cell is reached: the same cell and generator state.
    for (std::uint32_t seed : {1u, 94u, 509u, 777u}) {
        SetSeed(seed);
        PosRc literal{};
        for (;;) {
            const CARDINAL x = RandomCard(1, 10), y = RandomCard(1, 20);
            if (x + y == 12) {
                literal = {x, y};
                break;
            }
        }
        const std::uint32_t after = GetSeed();
        SetSeed(seed);
        PosRc drawn{};
        ASSERT_TRUE(tp::explorer::DrawCell(10, 20, true, [](CARDINAL x, CARDINAL y) { return x + y == 12; }, drawn));
        EXPECT_EQ(drawn, literal);
        EXPECT_EQ(GetSeed(), after);
    }
    // A cell that qualifies but is never drawn: the pairs cycle and the search gives up.
    SetSeed(94);
    std::set<std::pair<CARDINAL, CARDINAL>> drawnCells;
    std::set<std::uint32_t> states;
    while (states.insert(GetSeed()).second) {
        const CARDINAL x = RandomCard(1, 10), y = RandomCard(1, 20);
        drawnCells.insert({x, y});
    }
    PosRc never{0, 0};
    for (CARDINAL x = 1; x <= 10 && never.x == 0; ++x)
        for (CARDINAL y = 1; y <= 20 && never.x == 0; ++y)
            if (!drawnCells.count({x, y})) never = {x, y};
    ASSERT_NE(never.x, 0u) << "every cell is drawn from this seed";
    SetSeed(94);
    PosRc cell{};
    EXPECT_FALSE(tp::explorer::DrawCell(10, 20, true, [&](CARDINAL x, CARDINAL y) { return PosRc{x, y} == never; }, cell));
    // With no qualifying cell nothing is drawn at all.
    SetSeed(94);
    EXPECT_FALSE(tp::explorer::DrawCell(10, 20, false, [](CARDINAL, CARDINAL) { return true; }, cell));
    EXPECT_EQ(GetSeed(), 94u);
}

TEST(TPGhost, ChasesTheEaterThenTheExplorerFromItsOwnCell) {
    PlRc* ghost = Place({{{4, 5}, 'G'}}, GHOST);
    Remember(EATER, BLACK, {4, 9});
    Remember(EXPLORER, BLACK, {4, 2});
    MoveRc* moves = tp::GetTPGhostMoves(ghost->prop, nullptr);
    EXPECT_EQ(Moves(moves), "RRRRL");
    for (const MoveRc* m = moves; m != nullptr; m = m->next) EXPECT_FALSE(m->putWall);
    tp::DisposeMoves(moves);
}

TEST(TPGhost, TowardsTheOpponentsHomeUnlessThePlanEndsOnAMine) {
    PlRc* ghost = Place({{{2, 1}, 'G'}}, GHOST);
    MoveRc* moves = tp::GetTPGhostMoves(ghost->prop, nullptr);
    EXPECT_EQ(Moves(moves), "DDDDD");
    tp::DisposeMoves(moves);
    EXPECT_EQ(tp::ghost::PrevDir(), DOWN);
    Remember(MINE, BLACK, {7, 1});
    EXPECT_EQ(tp::GetTPGhostMoves(ghost->prop, nullptr), nullptr);
}

TEST(TPGhost, FleesFromTheOpposingHunterPuttingItsWalls) {
    PlRc* ghost = Place({{{4, 6}, 'G'}}, GHOST);
    PropRc prop = ghost->prop;
    prop.nbrWalls = 2;
    Remember(HUNTER, BLACK, {4, 9});
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPGhostMoves(prop, nullptr);
    EXPECT_EQ(StopConsoleCapture(), "White  says I put a wall against enemy!\nWhite  says I put a wall against enemy!\n");
    EXPECT_EQ(Moves(moves), "LLLLL");
    int walls = 0;
    for (const MoveRc* m = moves; m != nullptr; m = m->next)
        if (m->putWall) {
            ++walls;
            EXPECT_EQ(m->putWallDir, RIGHT);
        }
    EXPECT_EQ(walls, 2);
    tp::DisposeMoves(moves);
}

TEST(TPExplorer, APlanThatEndsEarlyKeepsItsStepsInPathOrder) {
    PlRc* explorer = Place({{{1, 1}, 'X'}}, EXPLORER);
    // The same bonus remembered twice: from the first, the next target is the second, 0 steps on.
    Remember(BONUS, WHITE, {2, 2});
    Remember(BONUS, WHITE, {2, 2});
    MoveRc* moves = tp::GetTPExplorerMoves(explorer->prop);
    EXPECT_EQ(Moves(moves), "RD");
    ASSERT_EQ(gNbrMinePos, 1u);
    EXPECT_EQ(gMinePos[1], (PosRc{1, 2}));
    tp::DisposeMoves(moves);
}

// The team playing both camps: the memory's camp is BLACK while WHITE's explorer stands on its
// own home (1, 1), which the planner takes for the opponent's home and leaves out of every path.
// The first step of the plan is then dropped, and the cells of the move list, walked from
// (1, 1), run off the arena's left edge (down, then left). That is the team's own error: the
// move procedure gives the empty list, names no mine and forgets no bonus.
TEST(TPExplorer, APlanThatLeavesTheArenaGivesTheEmptyList) {
    PlRc* explorer = Place({{{1, 1}, 'X'}}, EXPLORER);
    TeamRc team{};
    tp::InitTPSimples(team);
    team.initTeam(WHITE, MakeString("them"));
    team.initTeam(BLACK, MakeString("them"));
    ASSERT_EQ(tp::OurCamp, BLACK);
    Remember(BONUS, BLACK, {3, 1});
    Remember(BONUS, BLACK, {1, 2});
    StartConsoleCapture();
    MoveRc* moves = tp::GetTPExplorerMoves(explorer->prop);
    StopConsoleCapture();
    EXPECT_EQ(Moves(moves), "");
    EXPECT_EQ(gNbrMinePos, 0u);
    EXPECT_TRUE(tp::IsOnPos(BONUS, {1, 2}));
    tp::DisposeMoves(moves);
}

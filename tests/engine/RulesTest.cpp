/*
 * Plays scripted turns on small drawn arenas and checks what the rules do to players, apples,
 * bonuses, mines, walls and points. Most tests load a drawing, fetch a player with FindPl, run its
 * moves through Play and compare the captured text and the engine's global state with the expected
 * outcome. In the drawings a capital letter is a White player and a small one a Black player or an
 * element, and cells sit at the odd character positions, so index 5 is column 3. The state is
 * global, so the arena is loaded before a test sets gMode, walls or counters.
 */
#include <gtest/gtest.h>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ConsoleCapture.h"
#include "tests/fixtures/ScriptedTeam.h"

using namespace glim;
using glim::test::Captured;
using glim::test::FindPl;
using glim::test::LoadArena;
using glim::test::LoadCellRows;
using glim::test::MakeMoves;
using glim::test::ScriptedTeam;

namespace {

const TeamNamesAr kNames{MakeString("Whites"), MakeString("Blacks")};

// Opens a turn by hand: pl becomes the current player and its position is noted as the previous
// one before the moves run. Setting gPlNow first also gives meaning to the later checks that a
// dead ghost leaves it null.
std::string Play(PlRc* pl, const std::string& script) {
    gPlNow = pl;
    pl->previousPos = pl->currentPos;
    return Captured([&] { DoPlMoves(pl, MakeMoves(script), kNames); });
}

// Scans the cells themselves, so the result can be held against the separately kept counter
// gNbrEl[APPLE]. Rows and columns both start at 1.
int CountApples() {
    int n = 0;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) n += gArena[x][y].el == APPLE;
    return n;
}

}  // namespace

TEST(Rules, InteractionTables) {
    InitEngine();
    const PlPlInteractionProc W = WrongCollision, A = KillAttacker, D = KillDefender;
    // The row is the player that moves, the column the one it meets. Row 0, column 1 is A, so an
    // eater stepping onto a ghost dies; row 1, column 0 is D, so a ghost stepping onto an eater
    // kills it.
    const PlPlInteractionProc expected[4][4] = {{W, A, W, W}, {D, W, A, D}, {W, D, W, W}, {W, A, W, W}};
    for (int m = EATER; m <= EXPLORER; ++m)
        for (int o = EATER; o <= EXPLORER; ++o) EXPECT_EQ(gCollisionPls[m][o], expected[m - EATER][o - EATER]) << m << o;
    for (int m = EATER; m <= EXPLORER; ++m) {
        for (int el = NO_EL; el <= MINE; ++el) {
            // Every pair but two expects no interaction, mines included: a mine does nothing when
            // it is stepped on and only acts at the end of the turn.
            PlElInteractionProc want = NoPlElInteraction;
            if (m == EATER && el == APPLE) want = EatApple;
            if (m == EXPLORER && el == BONUS) want = TakeBonus;
            EXPECT_EQ(gCollisionElPls[m][el], want);
        }
    }
}

TEST(Rules, EaterRunsIntoGhost) {
    LoadCellRows({"|           |",
          "|           |",
          "|    E g    |",
          "|           |",
          "|           |",
          "|           |"});
    PlRc* eater = FindPl(WHITE, EATER);
    // The drawing holds no apples, so the 4 found on the arena afterwards can only be the ones the
    // eater carried when it died.
    eater->prop.nbrApples = 4;
    const std::string out = Play(eater, "RRR");
    EXPECT_EQ(out, "3, 4 White Eater is killed by Black Ghost 1 \n");
    EXPECT_EQ(gPoints[BLACK], 2u);
    // The first index is the camp that scores, the second the kind that was killed.
    EXPECT_EQ(gStatistics.pointsScored[BLACK][EATER], 2u);
    EXPECT_EQ(eater->prop.nbrApples, 0u);
    EXPECT_TRUE(eater->prop.wasKilled);
    // A killed White player comes back on row 1. The column is not fixed, which is also why the
    // path below is compared only up to the row.
    EXPECT_EQ(eater->prop.pos.x, 1u);
    EXPECT_EQ(CountApples(), 4);
    EXPECT_EQ(gNbrEl[APPLE], 4u);
    EXPECT_EQ(FindPl(BLACK, GHOST)->prop.pos, (PosRc{3, 4}));
    EXPECT_EQ(gArena[3][3].pl, nullptr);
    // The trail: start, the place of death, home.
    const std::string path = Captured([&] { WrPath(eater); });
    EXPECT_EQ(path.rfind("White Eater moves: 3, 3 => 3, 4 => 1, ", 0), 0u) << path;
}

TEST(Rules, GhostKillsAndGoesOn) {
    LoadCellRows({"|           |",
          "|           |",
          "|    E g    |",
          "|           |",
          "|           |",
          "|           |"});
    PlRc* ghost = FindPl(BLACK, GHOST);
    // The first L kills on 3, 3 and moves the ghost in, the second leads to 3, 2 and D to 4, 2: a
    // killing attacker keeps its remaining moves.
    EXPECT_EQ(Play(ghost, "LLD"), "3, 3 Black Ghost 1 kills White Eater \n");
    EXPECT_EQ(ghost->prop.pos, (PosRc{4, 2}));
    EXPECT_EQ(gStatistics.pointsScored[BLACK][EATER], 2u);
    EXPECT_EQ(gPoints[BLACK], 2u);
}

TEST(Rules, HunterAndGhost) {
    LoadCellRows({"|           |",
          "|  H g   g  |",
          "|           |",
          "|  G h      |",
          "|           |",
          "|           |"});
    // A hunter steps onto a ghost: the ghost is gone for good, the hunter moves in.
    PlRc* hunter = FindPl(WHITE, HUNTER);
    EXPECT_EQ(Play(hunter, "R"), "2, 3 White Hunter kills Black Ghost 1 \n");
    EXPECT_EQ(gNbrPl[BLACK][GHOST], 1u);
    EXPECT_FALSE(IsGhostAlive(BLACK, 1));
    // The surviving ghost keeps number 2 although only one is left, so gNbrPl must not be used as
    // the highest ghost number.
    EXPECT_TRUE(IsGhostAlive(BLACK, 2));
    EXPECT_EQ(gArena[2][3].pl, hunter);
    EXPECT_EQ(gStatistics.pointsScored[WHITE][GHOST], 2u);

    // A ghost steps onto a hunter: it dies, its turn ends, no player is current any more.
    PlRc* ghost = FindPl(WHITE, GHOST);
    // Only the first R is played. The rest of the test reads the arena and the counters, no longer
    // the ghost's own record.
    EXPECT_EQ(Play(ghost, "RR"), "4, 3 White Ghost 1 is killed by Black Hunter \n");
    EXPECT_EQ(gPlNow, nullptr);
    EXPECT_EQ(gNbrPl[WHITE][GHOST], 0u);
    EXPECT_EQ(gArena[4][2].pl, nullptr);
    EXPECT_EQ(gStatistics.pointsScored[BLACK][GHOST], 2u);
    EXPECT_EQ(gPoints[BLACK], 2u);
}

TEST(Rules, BlockingMeetingsAndElementsLeftAlone) {
    LoadCellRows({"|           |",
          "|  E h x    |",
          "|           |",
          "|  G a b    |",
          "|           |",
          "|           |"});
    gMode.showDetails = true;
    PlRc* eater = FindPl(WHITE, EATER);
    // Two moves into the hunter give one line, not two, and the eater stays on 2, 2 without points
    // for either camp.
    EXPECT_EQ(Play(eater, "RR"), "2, 3 Collision of White Eater and Black Hunter \n");
    EXPECT_EQ(eater->prop.pos, (PosRc{2, 2}));
    EXPECT_EQ(gPoints[WHITE] + gPoints[BLACK], 0u);

    PlRc* ghost = FindPl(WHITE, GHOST);
    Play(ghost, "RR");
    // The ghost passes the apple and stops on the bonus. A cell holds a player and an element side
    // by side, so both elements must still be there.
    EXPECT_EQ(ghost->prop.pos, (PosRc{4, 4}));
    EXPECT_EQ(gArena[4][3].el, APPLE);
    EXPECT_EQ(gArena[4][4].el, BONUS);
}

TEST(Rules, EatingAndBonuses) {
    LoadCellRows({"|           |",
          "|  E a a    |",
          "|           |",
          "|  X b a    |",
          "|           |",
          "|           |"});
    gMode.showDetails = true;
    PlRc* eater = FindPl(WHITE, EATER);
    EXPECT_EQ(Play(eater, "RR"), "2, 3 White Eater eats apple, got 1 apples.\n"
                                 "2, 4 White Eater eats apple, got 2 apples.\n");
    EXPECT_EQ(gNbrEl[APPLE], 1u);

    // No position named: a random one.
    PlRc* explorer = FindPl(WHITE, EXPLORER);
    gPlNow = explorer;
    // With no position named and none used, the explorer's bonus has to fall back on a random one,
    // so the text is searched in pieces around the unknown coordinates.
    gNbrMinePos = gNbrMinePosPut = 0;
    const std::string out = Play(explorer, "R");
    EXPECT_NE(out.find("4, 3 White Explorer takes bonus, put mine at "), std::string::npos) << out;
    EXPECT_NE(out.find("(random position because no putMine position)\n"), std::string::npos) << out;
    EXPECT_EQ(gPoints[WHITE], 1u);
    EXPECT_EQ(gStatistics.pointsScored[WHITE][BONUS], 1u);
    EXPECT_EQ(gNbrEl[MINE], 1u);
}

TEST(Rules, MinePositionsNamedByTheExplorer) {
    LoadCellRows({"|           |",
          "|           |",
          "|  X b b    |",
          "|    a      |",
          "|           |",
          "|           |"});
    PlRc* explorer = FindPl(WHITE, EXPLORER);
    // PutMine is called here outside Play, so the current player has to be set by hand first.
    gPlNow = explorer;
    gNbrMinePos = gNbrMinePosPut = 0;
    PutMine({5, 5});
    PutMine({4, 3});  // an apple lies there
    const std::string out = Play(explorer, "RR");
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "3, 3 White Explorer takes bonus, put mine at 5, 5 \n");
    const std::string second = out.substr(out.find('\n') + 1);
    EXPECT_EQ(second.rfind("3, 4 White Explorer takes bonus, put mine at ", 0), 0u) << second;
    EXPECT_NE(second.find("(random position because wrong putMine position 4, 3 )\n"), std::string::npos) << second;
    EXPECT_EQ(gArena[5][5].el, MINE);
    EXPECT_EQ(gArena[4][3].el, APPLE);
    // Positions are used in the order they were named, one for each bonus. The refused 4, 3 counts
    // as used too, hence 2.
    EXPECT_EQ(gNbrMinePosPut, 2u);
    EXPECT_EQ(gNbrEl[MINE], 2u);
}

TEST(Rules, ExplorerNoticesMinesOnItsWay) {
    LoadCellRows({"|           |",
          "|  X m      |",
          "|           |",
          "|           |",
          "|           |",
          "|           |"});
    gMode.showDetails = true;
    PlRc* explorer = FindPl(WHITE, EXPLORER);
    // The path crosses 2, 3 twice (2, 3, back to 2, 2, then 2, 3 and 2, 4), but the mine is
    // reported and listed only once.
    EXPECT_EQ(Play(explorer, "RLR" "R"), "2, 3 White Explorer detects mine during its path\n");
    EXPECT_EQ(explorer->prop.pos, (PosRc{2, 4}));  // stepping over a mine is harmless
    ASSERT_NE(explorer->view, nullptr);
    EXPECT_EQ(explorer->view->next, nullptr);  // listed once
    // CalculateView takes over the waiting entries and clears the explorer's pointer. They end up
    // at the tail of the new list, which the caller must then delete.
    ViewRc* view = CalculateView(explorer->prop.pos, EXPLORER, explorer->view);
    EXPECT_EQ(explorer->view, nullptr);
    ViewRc* last = view;
    while (last->next != nullptr) last = last->next;
    EXPECT_EQ(last->what, MINE);
    EXPECT_EQ(last->pos, (PosRc{2, 3}));
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

TEST(Rules, MineAtTheEndOfTheTurn) {
    LoadCellRows({"|           |",
          "|           |",
          "|    g m    |",
          "|           |",
          "|  G G      |",
          "|        m  |"});
    // A wall between two cells is stored in both of them, so a test has to set both sides. The
    // mine counts it once: four flags here make 2 walls.
    gArena[3][4].walls[UP] = gArena[2][4].walls[DOWN] = true;
    gArena[3][4].walls[RIGHT] = gArena[3][5].walls[LEFT] = true;
    gMode.showDetails = true;
    PlRc* ghost = FindPl(BLACK, GHOST);
    const std::string out = Play(ghost, "R");
    EXPECT_EQ(out, "3, 4 Black Ghost 1 is killed by a mine, and 2 walls destroyed!\n"
                   "Gave the 2 walls to White Ghost 1  => has now 2 walls\n");
    EXPECT_FALSE(gArena[3][4].walls[UP]);
    EXPECT_FALSE(gArena[2][4].walls[DOWN]);
    EXPECT_FALSE(gArena[3][5].walls[LEFT]);
    EXPECT_EQ(gArena[3][4].el, NO_EL);
    EXPECT_EQ(gArena[3][4].evenement, EXPLOSION);
    // Nobody attacked, yet a death by mine gives the opposing camp its 2 points.
    EXPECT_EQ(gPoints[WHITE], 2u);
    EXPECT_EQ(gStatistics.pointsScored[WHITE][MINE], 2u);
    EXPECT_EQ(FindPl(WHITE, GHOST, 2)->prop.nbrWalls, 0u);  // the first in list order gets them
    EXPECT_EQ(gPlNow, nullptr);

    // A mine on the frame: the outer walls stay. Without a black ghost the walls go at random.
    PlRc* white = FindPl(WHITE, GHOST, 1);
    JumpPlInArena(white, {5, 5});
    // The only Black ghost died above, so nobody can receive walls. The mine on 6, 5 destroys this
    // inner wall but neither counts nor removes the one below, which is part of the frame.
    gArena[6][5].walls[LEFT] = gArena[6][4].walls[RIGHT] = true;
    const std::string frame = Play(white, "D");
    EXPECT_EQ(frame.rfind("6, 5 White Ghost 1 is killed by a mine, and 1 walls destroyed!\n"
                          "No Black Ghost  => put 1 walls randomly...\n random walls at ", 0), 0u) << frame;
    EXPECT_TRUE(gArena[6][5].walls[DOWN]);
}

TEST(Rules, KilledPlayerWithoutApplesKeepsItsMoves) {
    LoadCellRows({"|           |",
          "|           |",
          "|    h      |",
          "|           |",
          "|           |",
          "|           |"});
    PlRc* hunter = FindPl(BLACK, HUNTER);
    gPlNow = hunter;
    KillPl(hunter);
    // Having no apples to lose costs the hunter nothing else: its number of moves stays full and
    // it returns to Black's home row 6.
    EXPECT_EQ(hunter->prop.nbrMoves, NBR_MOVES_HUNTER);
    EXPECT_EQ(hunter->prop.pos.x, 6u);
    EXPECT_EQ(gArena[3][3].pl, nullptr);
    EXPECT_EQ(gPoints[WHITE], 2u);
}

TEST(Rules, ScatterAroundACorner) {
    LoadCellRows({"|           |",
          "|           |",
          "|           |",
          "|           |",
          "|           |",
          "|           |"});
    gMode.showDetails = true;
    const std::string out = Captured([] { ScatterApples(3, {1, 2}); });
    EXPECT_EQ(out.rfind("1, 2 3 apples scattered around: ", 0), 0u) << out;
    EXPECT_EQ(CountApples(), 3);
    for (CARDINAL x = 1; x <= 6; ++x)
        for (CARDINAL y = 1; y <= 6; ++y)
            if (gArena[x][y].el == APPLE) {
                // Starting on the top row cuts the surroundings short, yet all 3 apples must find
                // a cell within distance 2 and off the home rows.
                EXPECT_LE(CalculateDistance({x, y}, {1, 2}), 2u);
                EXPECT_FALSE(IsHome({x, y}));
            }
}

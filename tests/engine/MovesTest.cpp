#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "support/Keyboard.h"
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

// Plays one turn of a player with the given list, as the turn loop does.
std::string Play(PlRc* pl, MoveRc* moves) {
    gPlNow = pl;
    pl->previousPos = pl->currentPos;
    return Captured([&] { DoPlMoves(pl, moves, kNames); });
}

}  // namespace

TEST(Moves, NullListStandsStillButMineGoesOff) {
    LoadCellRows({"|E          |",
          "|   |       |",
          "|           |",
          "|e          |"});
    PlRc* eater = FindPl(WHITE, EATER);
    EXPECT_EQ(Play(eater, nullptr), "");
    EXPECT_EQ(eater->prop.pos, (PosRc{1, 1}));

    // A mine placed under a player (only a test can) goes off at the end of its turn.
    JumpPlInArena(eater, {2, 3});
    PutElInArena(MINE, {2, 3});
    const std::string out = Play(eater, nullptr);
    EXPECT_EQ(out.rfind("2, 3 White Eater is killed by a mine, and 1 walls destroyed!\n", 0), 0u) << out;
    EXPECT_EQ(gArena[2][3].el, NO_EL);
}

TEST(Moves, StepsAreLimitedAndWallsAndHomesStopThem) {
    LoadCellRows({"|E g        |",
          "|   |       |",
          "|G          |",
          "|e         h|"});
    gMode.showDetails = true;
    PlRc* ghost = FindPl(WHITE, GHOST);
    // Ten links for a ghost: five steps are made.
    Play(ghost, MakeMoves("RRRRRRRRRR"));
    EXPECT_EQ(ghost->prop.pos, (PosRc{3, 6}));
    EXPECT_EQ(gArena[3][6].pl, ghost);
    EXPECT_EQ(gArena[3][1].pl, nullptr);

    // The first link into a wall: no step.
    PlRc* wEater = FindPl(WHITE, EATER);
    JumpPlInArena(wEater, {2, 2});
    EXPECT_EQ(Play(wEater, MakeMoves("RD")), "2, 2 White Eater bumps into wall!\n");
    EXPECT_EQ(wEater->prop.pos, (PosRc{2, 2}));

    // The third link leads into the other camp's home corner: two steps are made.
    JumpPlInArena(wEater, {3, 3});
    EXPECT_EQ(Play(wEater, MakeMoves("DLLR")), "4, 2 White Eater wants to go in opposite home cell!\n");
    EXPECT_EQ(wEater->prop.pos, (PosRc{4, 2}));
    EXPECT_EQ(Captured([&] { WrPath(wEater); }), "White Eater moves: 3, 3 => 4, 3 => 4, 2 \n");
}

TEST(Moves, TeamMatesBlockExceptAtHome) {
    LoadCellRows({"|E G        |",
          "|X          |",
          "|H          |",
          "|e          |"});
    gMode.showDetails = true;
    PlRc* explorer = FindPl(WHITE, EXPLORER);
    EXPECT_EQ(Play(explorer, MakeMoves("DR")), "3, 1 Collision of White Explorer and White Hunter \n");
    EXPECT_EQ(explorer->prop.pos, (PosRc{2, 1}));

    PlRc* ghost = FindPl(WHITE, GHOST);
    PlRc* eater = FindPl(WHITE, EATER);
    EXPECT_EQ(Play(ghost, MakeMoves("L")), "");
    EXPECT_EQ(ghost->prop.pos, (PosRc{1, 1}));
    EXPECT_EQ(eater->prop.pos, (PosRc{1, 1}));
    // The eater leaves: the cell still records the ghost.
    Play(eater, MakeMoves("RR"));
    EXPECT_EQ(gArena[1][1].pl, ghost);
    EXPECT_EQ(gArena[1][3].pl, eater);
}

TEST(Moves, EaterDropsApplesWhenPassingHome) {
    LoadCellRows({"|  E        |",
          "|           |",
          "|           |",
          "|e          |"});
    PlRc* eater = FindPl(WHITE, EATER);
    eater->prop.nbrApples = 2;
    EXPECT_EQ(Play(eater, MakeMoves("LR")), "1, 1 White Eater drops 2 apples at home\n");
    EXPECT_EQ(eater->prop.pos, (PosRc{1, 2}));
    EXPECT_EQ(eater->prop.nbrApples, 0u);
    EXPECT_EQ(gPoints[WHITE], 6u);
    EXPECT_EQ(gStatistics.pointsScored[WHITE][APPLE], 6u);
    EXPECT_EQ(Play(eater, MakeMoves("LR")), "");  // nothing to drop, nothing said
}

TEST(Moves, WallsPutByPlayers) {
    LoadCellRows({"|           |",
          "|           |",
          "|    X      |",
          "|           |",
          "|           |",
          "|           |",
          "|           |",
          "|           |"});
    // 8 x 6: (3, 3) lies outside the black safe area, (6, 3) inside it.
    gMode.showDetails = true;
    PlRc* explorer = FindPl(WHITE, EXPLORER);
    EXPECT_EQ(Play(explorer, MakeMoves("D+R")), "");  // no walls owned: nothing happens
    EXPECT_FALSE(gArena[4][3].walls[RIGHT]);
    EXPECT_EQ(explorer->prop.nbrWalls, 0u);

    explorer->prop.nbrWalls = 3;
    EXPECT_EQ(Play(explorer, MakeMoves("U+R")), "3, 3 player put wall at right ");
    EXPECT_TRUE(gArena[3][3].walls[RIGHT]);
    EXPECT_TRUE(gArena[3][4].walls[LEFT]);
    EXPECT_EQ(explorer->prop.nbrWalls, 2u);

    // A wall where one stands already: a random wall instead.
    const std::string out = Play(explorer, MakeMoves("DU+R"));
    EXPECT_EQ(out.rfind("Put wall right  not correct => random walls at ", 0), 0u) << out;
    EXPECT_EQ(explorer->prop.nbrWalls, 1u);
}

TEST(Moves, FaultyListsAreReportedAndReleased) {
    LoadCellRows({"|           |",
          "|    X      |",
          "|           |",
          "|           |"});
    PlRc* explorer = FindPl(WHITE, EXPLORER);
    gPlNow = explorer;

    // 1001 links: one report with the counter 1001; six steps are still made.
    MoveRc* longList = MakeMoves("RRR" + std::string(998, 'L'));
    EXPECT_EQ(Captured([&] { CheckMoveLL(longList); }),
              "ERROR for White Explorer  in its output moveLL: the LL contains more than 1001 links!\n"
              "Check that it is not a circular LL or just too big?\n");
    Play(explorer, longList);
    EXPECT_EQ(explorer->prop.pos, (PosRc{2, 3}));  // three steps right, three back

    // A circular list: reported, at most nbrMoves links carried out, every link released once.
    MoveRc* ring = MakeMoves("DU");
    ring->next->next = ring;
    gPlNow = explorer;
    const std::string report = Captured([&] { CheckMoveLL(ring); });
    EXPECT_NE(report.find("more than 1001 links!"), std::string::npos);
    Play(explorer, ring);
    EXPECT_EQ(explorer->prop.pos, (PosRc{2, 3}));
    MoveRc* lasso = MakeMoves("DUDU");
    lasso->next->next->next->next = lasso->next;
    Play(explorer, lasso);

    // Values outside the directions: reported; the moves end at that link, no wall is put.
    MoveRc* bad = MakeMoves("R+DRR");
    bad->putWallDir = static_cast<DirEn>(9);
    bad->next->dir = static_cast<DirEn>(4);
    explorer->prop.nbrWalls = 1;
    gPlNow = explorer;
    EXPECT_EQ(Captured([&] { CheckMoveLL(bad); }),
              "ERROR for White Explorer  in its output moveLL: field putWallDir of link 1 is > MAX(DirEn)!\n"
              "ERROR for White Explorer  in its output moveLL: field dir of link 2 is > MAX(DirEn)!\n");
    Play(explorer, bad);
    EXPECT_EQ(explorer->prop.pos, (PosRc{2, 4}));
    EXPECT_EQ(explorer->prop.nbrWalls, 1u);
}

TEST(Moves, ManualPlayWithArrowKeys) {
    glim::test::ResetScriptedTeam();  // no calls seen in an earlier test of this process
    LoadCellRows({"|E          |",
          "|           |",
          "|           |",
          "|e          |"});
    gMode.dontShowGUI = false;  // comments go to the display (here: the console)
    PlRc* eater = FindPl(WHITE, EATER);
    gMode.playInteractively[WHITE][EATER] = true;
    gPlNow = eater;
    ViewRc* view = new ViewRc{APPLE, WHITE, 0, {2, 2}, nullptr};  // released by the engine
    EXPECT_EQ(CallPlBehaviour(eater->behaviourProc, eater->prop, view, kNames), nullptr);
    EXPECT_TRUE(glim::test::Seen(WHITE, EATER).empty());  // the procedure is not called

    // right, a non-arrow key, down, then Enter ends the turn; keys left over are discarded. The
    // non-arrow key does not end the steps: the player is asked again for an arrow or Enter.
    SetKeyScript(std::string("\0M" "x" "\0P" "\r" "\0M", 9));
    EXPECT_EQ(Play(eater, nullptr),
              "Use arrow keys to play \n"
              "Use arrow keys to play \n"
              "Use arrow keys or ENTER to stop!\n"
              "Use arrow keys to play \n"
              " \n");   // the prompt is cleared when the steps end
    EXPECT_EQ(eater->prop.pos, (PosRc{2, 2}));
    EXPECT_FALSE(KeyPressed());

    // Without a keyboard (end of input) a manual turn ends at once.
    Play(eater, nullptr);
    EXPECT_EQ(eater->prop.pos, (PosRc{2, 2}));
}

TEST(Moves, KeyIHandsTheCurrentPlayerToTheKeyboard) {
    LoadCellRows({"|E          |",
          "|           |",
          "|           |",
          "|e          |"});
    PlRc* eater = FindPl(WHITE, EATER);
    // `i` is read while the steps are polled; the remaining steps come from the arrow keys.
    SetKeyScript(std::string("i" "\0P" "\0P", 5));
    Play(eater, MakeMoves("RRRRRR"));
    EXPECT_TRUE(gMode.playInteractively[WHITE][EATER]);
    EXPECT_EQ(eater->prop.pos, (PosRc{3, 2}));
}

TEST(Traps, BehaviourFailureIsReportedOnce) {
    LoadCellRows({"|E          |",
          "|           |",
          "|           |",
          "|e          |"});
    PlRc* eater = FindPl(BLACK, EATER);
    eater->prop.nbrApples = 1;
    glim::test::ScriptBehaviour(BLACK, EATER, [](const PropRc& prop) -> MoveRc* {
        PosRc p = prop.pos;
        Move(p, LEFT);  // column 0: a range error
        return nullptr;
    });
    gPlNow = eater;
    StartConsoleCapture();
    EXPECT_THROW(CallPlBehaviour(eater->behaviourProc, eater->prop, nullptr, kNames), std::out_of_range);
    const std::string out = StopConsoleCapture();
    EXPECT_EQ(out.substr(0, out.rfind("Run-time error: ")),
              "The GLIMEngine has detected an error in a behaviour procedure of Blacks!\n" + std::string(80, '-') +
                  "\n The error occured during the move of the following player:\n"
                  " type of the player is : Eater \n"
                  " player of team        : Black \n"
                  " player's position is  : 4, 1 \n"
                  "\n"
                  " Dump of the all the properties of the player:\n"
                  "Black Eater #moves = 6 #apples = 1 \n");
    EXPECT_NE(out.find("Run-time error: Move(): position out of range\n"), std::string::npos);
    EXPECT_EQ(gPlNow, nullptr);
}

TEST(Traps, TeamStartAndEndFailures) {
    TeamsAr teams{ScriptedTeam("Whites", WHITE), ScriptedTeam("Blacks", BLACK)};
    teams[BLACK].initTeam = [](CampEn, StringAr) { throw std::runtime_error("start failed"); };
    teams[WHITE].endTeam = [](bool) { throw std::logic_error("end failed"); };
    StartConsoleCapture();
    EXPECT_NO_THROW(CallInitTeamProc(teams, WHITE));
    EXPECT_THROW(CallInitTeamProc(teams, BLACK), std::runtime_error);
    EXPECT_THROW(CallEndTeamProc(teams, WHITE), std::logic_error);
    const std::string out = StopConsoleCapture();
    EXPECT_EQ(out, "The GLIMEngine has detected an error in the init team procedure of Blacks!\n" +
                       std::string(80, '-') + "\nRun-time error: start failed\n"
                       "The GLIMEngine has detected an error in the end team procedure of Whites!\n" +
                       std::string(80, '-') + "\nRun-time error: end failed\n");
}

/*
 * Holds the engine's text reports against literal expected output: the drawn arena with the
 * points, a player's trail, and the closing statistics. The tests put points, moves and scores
 * into the engine's state by hand, capture what is written and compare it, so spacing and line
 * breaks count too. WrStatistics also records the winning camp in gStatistics, which is read after
 * the call.
 */
#include <gtest/gtest.h>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ConsoleCapture.h"
#include "tests/fixtures/ScriptedTeam.h"

using namespace glim;
using glim::test::Captured;
using glim::test::FindPl;
using glim::test::LoadArena;
using glim::test::ScriptedTeam;

namespace {

}  // namespace

TEST(Report, TextArena) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    LoadArena({"+-+-+-+",
               "|E a|G|",
               "+ +-+ +",
               "|g   m|",
               "+-+-+-+"},
              true, &teams);
    PutElInArena(APPLE, {2, 1});  // under the ghost: not shown
    gPoints[WHITE] = 12;
    EXPECT_EQ(Captured(WrArena),
              "   1 2 3\n"
              "  +-+-+-+  WHITE Points: 12\n"
              " 1|E a|G|  BLACK Points: 0\n"
              "  + +-+ +\n"
              " 2|g   m|\n"
              "  +-+-+-+\n");

    // The new load puts white's 12 points back to 0. Even a one-cell arena has the two lines that
    // the points are written beside.
    LoadArena({"+-+", "| |", "+-+"});
    EXPECT_EQ(Captured(WrArena), "   1\n  +-+  WHITE Points: 0\n 1| |  BLACK Points: 0\n  +-+\n");
}

TEST(Report, Trail) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    LoadArena(glim::test::OpenArena(4, 4), false, &teams);
    PlRc* eater = FindPl(WHITE, EATER);
    JumpPlInArena(eater, {1, 1});
    // The trail is written from previousPos to currentPos; making them equal leaves the single
    // cell (1, 1).
    eater->previousPos = eater->currentPos;
    EXPECT_EQ(Captured([&] { WrPath(eater); }), "White Eater moves: 1, 1 \n");
    gPlNow = eater;
    MovePlInArena(eater, RIGHT);
    MovePlInArena(eater, DOWN);
    EXPECT_EQ(Captured([&] { WrPath(eater); }), "White Eater moves: 1, 1 => 1, 2 => 2, 2 \n");
    // The ring holds eight cells and wraps.
    for (int i = 0; i < 3; ++i) {
        MovePlInArena(eater, RIGHT);
        MovePlInArena(eater, LEFT);
    }
    // Eight moves have followed (1, 1), so the newest cell has overwritten it and currentPos is
    // back at the old previousPos, which would give a single cell. The slot after the newest holds
    // the oldest cell left, (1, 2).
    eater->previousPos = (eater->currentPos + 1) % PATH_LEN;
    EXPECT_EQ(Captured([&] { WrPath(eater); }),
              "White Eater moves: 1, 2 => 2, 2 => 2, 3 => 2, 2 => 2, 3 => 2, 2 => 2, 3 => 2, 2 \n");
}

TEST(Report, StatisticsOfTheExample) {
    LoadArena(glim::test::OpenArena(4, 4));
    gPoints[WHITE] = 12;
    gPoints[BLACK] = 8;
    auto& w = gStatistics.pointsScored[WHITE];
    auto& b = gStatistics.pointsScored[BLACK];
    // The second index is what was scored on. The lines by scorer are white's points less black's:
    // apples 9 - 6 give Eater 3, the bonus Explorer 1, ghosts Hunter 2, and eaters 0 - 2 give
    // Ghost -2. Together they make 4, which is 12 - 8.
    w[APPLE] = 9;
    w[BONUS] = 1;
    w[GHOST] = 2;
    b[EATER] = 2;
    b[APPLE] = 6;
    gMode.dontShowGUI = true;
    const TeamNamesAr names{MakeString("A"), MakeString("B")};
    const std::string out = Captured([&] { WrStatistics(names); });
    // The display shows the two result comments; without a window they are written as lines.
    EXPECT_EQ(out,
              "\n"
              "A (White ) wins with 12 points against B (Black ) (only 8 points)!!\n"
              "A win with 12 points!!\n"
              "B loose with 8 points!?\n"
              "\n"
              "       #APPLES #EATERS #EXPL #GHOSTS #BONUS #BY MINE  TOTAL\n"
              "       ------- ------ -------- ------- ----- -------  -----\n"
              "White        9       0     0       2      1        0     12\n"
              "Black        6       2     0       0      0        0      8\n"
              "\n"
              "TOTAL POINTS for A: 4\n"
              "\n"
              "These points are scored by:\n"
              "--------------------------------\n"
              "Eater:    3\n"
              "Explorer: 1\n"
              "Hunter:   2\n"
              "Ghost:    -2\n"
              "Mines:    0\n");
    EXPECT_EQ(gStatistics.winnerCamp, WHITE);
}

TEST(Report, DrawIsWonByBlack) {
    LoadArena(glim::test::OpenArena(4, 4));
    gPoints[WHITE] = gPoints[BLACK] = 5;
    const TeamNamesAr names{MakeString("A"), MakeString("12345678901234567890123456789012345678901234567890")};
    const std::string out = Captured([&] { WrStatistics(names); });
    // White wins only with more points than black, so 5 to 5 goes to black.
    EXPECT_EQ(gStatistics.winnerCamp, BLACK);
    EXPECT_NE(out.find("\n12345678901234567890123456789012345678901234567890 (Black ) wins with 5 points against A "
                       "(White ) (only 5 points)!!\n"),
              std::string::npos)
        << out;
    // The total is the winner's lead, here 5 - 5, under the winner's name, which is written uncut
    // at 50 characters.
    EXPECT_NE(out.find("TOTAL POINTS for 12345678901234567890123456789012345678901234567890: 0\n"), std::string::npos);
}

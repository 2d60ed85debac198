/*
 * Checks the engine's player list, its birth schedules and the order in which players get their
 * turn. The tests load a small arena with two scripted teams, then read and overwrite the engine's
 * globals instead of playing a match. LoadArena fills those globals, so a test makes its own
 * settings after it. With gTurnCtr and a birth turn set by hand, a single call of
 * BirthOfGhostsAndEls shows what one turn does.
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
using glim::test::OpenArena;
using glim::test::ScriptedTeam;

namespace {

// Walks the list by next and checks that each prev points to the node just left, null for the
// head. A broken back link is reported without ending the walk, so the whole order is still
// compared.
std::vector<std::tuple<CampEn, ObjectEn, CARDINAL>> ListOrder() {
    std::vector<std::tuple<CampEn, ObjectEn, CARDINAL>> out;
    const PlRc* prev = nullptr;
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        EXPECT_EQ(pl->prev, prev);
        prev = pl;
        out.emplace_back(pl->prop.camp, pl->prop.plType, pl->prop.id);
    }
    return out;
}

}  // namespace

TEST(Players, BuiltInArenaStart) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    LoadArena(OpenArena(10, 20), false, &teams);
    using T = std::tuple<CampEn, ObjectEn, CARDINAL>;
    EXPECT_EQ(ListOrder(), (std::vector<T>{{WHITE, EATER, 1}, {WHITE, GHOST, 1}, {WHITE, HUNTER, 1},
                                           {WHITE, EXPLORER, 1}, {BLACK, EATER, 1}, {BLACK, GHOST, 1},
                                           {BLACK, HUNTER, 1}, {BLACK, EXPLORER, 1}}));
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        EXPECT_EQ(pl->prop.pos.x, pl->prop.camp == WHITE ? 1u : 10u);
        EXPECT_TRUE(pl->prop.pos.y == 1 || pl->prop.pos.y == 20);
        const CARDINAL moves[] = {6, 5, 5, 6};
        EXPECT_EQ(pl->prop.nbrMoves, moves[pl->prop.plType - EATER]);
        EXPECT_EQ(pl->path[0], pl->prop.pos);
        EXPECT_NE(CellAt(pl->prop.pos).pl, nullptr);
    }
    EXPECT_TRUE(gBirthOfGhosts[WHITE].do_);
    EXPECT_GE(gBirthOfGhosts[BLACK].birthTurn, 1u);
    EXPECT_LE(gBirthOfGhosts[BLACK].birthTurn, 7u);
    EXPECT_TRUE(gBirthOfEl[APPLE].do_);
    EXPECT_EQ(gNbrEl[APPLE], 0u);
}

TEST(Players, TeamWithoutGhostsOrCollectors) {
    // The teams differ only in the second flag, which decides whether a camp has ghosts and with
    // that whether its ghost births are on.
    TeamsAr teams{ScriptedTeam("A", WHITE, false, false, true, false), ScriptedTeam("B", BLACK, false, true, true, false)};
    LoadArena(OpenArena(10, 20), false, &teams);
    EXPECT_FALSE(gBirthOfGhosts[WHITE].do_);
    EXPECT_TRUE(gBirthOfGhosts[BLACK].do_);
    EXPECT_FALSE(gBirthOfEl[APPLE].do_);
    EXPECT_FALSE(gBirthOfEl[BONUS].do_);
    gTurnCtr = 1;
    gBirthOfGhosts[BLACK].birthTurn = 1;
    BirthOfGhostsAndEls(teams);
    EXPECT_EQ(gNbrPl[WHITE][GHOST], 0u);
    EXPECT_EQ(gNbrPl[BLACK][GHOST], 2u);
}

TEST(Players, FromDrawing) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    LoadArena({"+-+-+-+-+",
               "|E G g G|",
               "+ + + + +",
               "|a b m X|",
               "+ + + + +",
               "|h   x e|",
               "+-+-+-+-+"},
              true, &teams);
    using T = std::tuple<CampEn, ObjectEn, CARDINAL>;
    // The order is by camp and kind, not by place in the drawing: e is drawn last but heads the
    // black players.
    EXPECT_EQ(ListOrder(), (std::vector<T>{{WHITE, EATER, 1}, {WHITE, GHOST, 1}, {WHITE, GHOST, 2},
                                           {WHITE, EXPLORER, 1}, {BLACK, EATER, 1}, {BLACK, GHOST, 1},
                                           {BLACK, HUNTER, 1}, {BLACK, EXPLORER, 1}}));
    EXPECT_EQ(FindPl(WHITE, GHOST, 2)->prop.pos, (PosRc{1, 4}));
    EXPECT_EQ(gArena[2][1].el, APPLE);
    EXPECT_EQ(gArena[2][2].el, BONUS);
    EXPECT_EQ(gArena[2][3].el, MINE);
    EXPECT_EQ(gNbrEl[MINE], 1u);
    EXPECT_TRUE(gBirthOfGhosts[WHITE].do_);
    EXPECT_GE(gBirthOfEl[APPLE].birthTurn, 2u);
    EXPECT_LE(gBirthOfEl[APPLE].birthTurn, 5u);
}

TEST(Players, GhostBirths) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    LoadArena(OpenArena(10, 20), false, &teams);
    gMode.showDetails = true;
    gBirthOfGhosts[WHITE].birthTurn = 5;
    gBirthOfGhosts[BLACK].birthTurn = 9;
    gBirthOfEl[APPLE].do_ = gBirthOfEl[BONUS].do_ = false;

    // A camp without ghosts gets one at once, whatever its schedule says.
    KillPl(FindPl(WHITE, GHOST, 1));
    gTurnCtr = 2;
    // Turn 2 is before white's scheduled 5, and the message still names 5: the extra birth leaves
    // the schedule where it was.
    EXPECT_EQ(Captured([&] { BirthOfGhostsAndEls(teams); }), "Birth of White ghost, next turn: 5\n");
    ASSERT_NE(FindPl(WHITE, GHOST, 2), nullptr);  // ids are not reused
    gTurnCtr = 5;
    BirthOfGhostsAndEls(teams);
    EXPECT_NE(FindPl(WHITE, GHOST, 3), nullptr);
    EXPECT_EQ(gBirthOfGhosts[WHITE].birthTurn, 8u);

    // Ten ghosts are the most births give; a due birth still moves the schedule on.
    for (int i = 0; i < 9; ++i) CreatePl(teams[BLACK].players[GHOST], BLACK, GHOST, 0, 0);
    // Nine more join black's starting ghost, which makes ten. White's schedule still stands at 8,
    // so the exact text also demands that a birth turn already passed is not made up later.
    gTurnCtr = 9;
    EXPECT_EQ(Captured([&] { BirthOfGhostsAndEls(teams); }), "Maximal number of Black Ghosts is reached!\n");
    EXPECT_EQ(gNbrPl[BLACK][GHOST], 10u);
    EXPECT_EQ(gBirthOfGhosts[BLACK].birthTurn, 12u);
}

TEST(Players, ElementBirths) {
    TeamsAr teams{ScriptedTeam("A", WHITE, true, false, false, false), ScriptedTeam("B", BLACK, false, false, false, false)};
    LoadArena(OpenArena(3, 3), false, &teams);
    gMode.showDetails = true;
    // When no apple lies in the arena, one is born at the start of the turn, whatever the schedule.
    for (CARDINAL t = 1; t <= 3; ++t) {
        for (CARDINAL x = 1; x <= 3; ++x)
            for (CARDINAL y = 1; y <= 3; ++y)
                if (gArena[x][y].el == APPLE) RemoveElFromArena(APPLE, {x, y});
        gTurnCtr = t;
        // A turn far off leaves the missing apple as the sole reason for a birth. Unlike a ghost's
        // extra birth, this one replaces the schedule: 99 must give way to a turn from t + 1 to t
        // + 4.
        gBirthOfEl[APPLE].birthTurn = 99;
        const std::string out = Captured([&] { BirthOfGhostsAndEls(teams); });
        EXPECT_NE(out.find("Birth of apple , next turn: "), std::string::npos) << out;
        EXPECT_EQ(gNbrEl[APPLE], 1u);
        EXPECT_GE(gBirthOfEl[APPLE].birthTurn, t + 1);
        EXPECT_LE(gBirthOfEl[APPLE].birthTurn, t + 4);
    }
    // Fill every other cell: the birth fails, and says so even without details.
    for (CARDINAL x = 1; x <= 3; ++x)
        for (CARDINAL y = 1; y <= 3; ++y)
            if (IsEmptyPos({x, y})) PutElInArena(BONUS, {x, y});
    gMode.showDetails = false;
    gTurnCtr = 4;
    // The apple born in turn 3 still lies there, so this birth has to be made due by the schedule.
    gBirthOfEl[APPLE].birthTurn = 4;
    const std::string out = Captured([&] { BirthOfGhostsAndEls(teams); });
    EXPECT_EQ(out.rfind("No birth of apple  because no empty pos found, next turn: ", 0), 0u) << out;
}

TEST(Players, TurnOrder) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    LoadArena(OpenArena(10, 20), false, &teams);
    gTurnCtr = 1;
    std::vector<PlRc*> order;
    StartConsoleCapture();
    for (gPlNow = GetNextPlayerToPlay(); gPlNow != nullptr; gPlNow = GetNextPlayerToPlay()) {
        order.push_back(gPlNow);
        gPlNow->turn = gTurnCtr;
    }
    StopConsoleCapture();
    std::vector<PlRc*> list;
    for (PlRc* pl = gPls; pl != nullptr; pl = pl->next) list.push_back(pl);
    EXPECT_EQ(order, list);

    gMode.fullChaos = true;
    std::vector<PlRc*> chaos;
    for (PlRc* pl = GetNextPlayerToPlay(); pl != nullptr; pl = GetNextPlayerToPlay()) {
        chaos.push_back(pl);
        // Full chaos draws among the players whose hasPlayed is still false; without this mark
        // they would be drawn again and the loop would not end.
        pl->hasPlayed = true;
    }
    // The order is random here, so only the set of players counts. is_permutation takes its length
    // from chaos, hence the separate size check.
    EXPECT_EQ(chaos.size(), list.size());
    EXPECT_TRUE(std::is_permutation(chaos.begin(), chaos.end(), list.begin()));
}

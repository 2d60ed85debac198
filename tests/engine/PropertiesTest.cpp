// What a team is told about its players: the home corner a killed or newborn player stands on,
// and the properties its behaviour procedures are handed in a whole match.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ConsoleCapture.h"
#include "tests/fixtures/ScriptedTeam.h"

using namespace glim;
using glim::test::FindPl;
using glim::test::LoadArena;
using glim::test::OpenArena;
using glim::test::ScriptedTeam;

namespace {

const char* CampName(CampEn camp) { return camp == WHITE ? "white" : "black"; }

// The draw the next RandomCard(0, 1) will give, with the generator left where it was.
bool NextDrawIsOne() {
    const std::uint32_t state = GetSeed();
    const bool one = RandomCard(0, 1) == 1;
    SetSeed(state);
    return one;
}

// A killed player other than a ghost, and every newborn player, stands on a home corner of its
// own camp: row 1 for white, the last row for black; the last column when the draw gives 1.
TEST(HomeCorners, KilledAndNewbornPlayersGoToTheirOwnCampsCornerTheDrawChooses) {
    constexpr CARDINAL H = 4, W = 7;   // no corner shares a row or a column with a corner of the other camp
    struct Case {
        CampEn camp;
        ObjectEn kind;
        bool killed;   // else born
    };
    const Case cases[] = {
        {WHITE, EATER, true},  {BLACK, EATER, true},  {WHITE, HUNTER, true},  {BLACK, EXPLORER, true},
        {WHITE, GHOST, false}, {BLACK, GHOST, false}, {BLACK, HUNTER, false}, {WHITE, EXPLORER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CampName(c.camp)) + " " + std::to_string(c.kind) + (c.killed ? " killed" : " born"));
        TeamsAr teams{ScriptedTeam("Whites", WHITE), ScriptedTeam("Blacks", BLACK)};
        LoadArena(OpenArena(H, W), false, &teams);
        std::set<CARDINAL> columns;
        for (int round = 0; round < 40; ++round) {
            const bool last = NextDrawIsOne();
            PlRc* pl = nullptr;
            if (c.killed) {
                pl = FindPl(c.camp, c.kind);
                ASSERT_NE(pl, nullptr);
                JumpPlInArena(pl, PosRc{2, 4});
                gPlNow = pl;
                glim::test::Captured([&] { KillPl(pl); });
            } else {
                std::set<PlRc*> before;
                for (PlRc* p = gPls; p != nullptr; p = p->next) before.insert(p);
                CreatePl(teams[c.camp].players[c.kind], c.camp, c.kind, 0, 0);
                for (PlRc* p = gPls; p != nullptr; p = p->next)
                    if (before.count(p) == 0) pl = p;
                ASSERT_NE(pl, nullptr);
            }
            const PosRc expected{c.camp == WHITE ? 1 : H, last ? W : 1};
            ASSERT_EQ(pl->prop.pos, expected) << "round " << round;
            if (c.killed) { EXPECT_TRUE(pl->prop.wasKilled); }
            columns.insert(pl->prop.pos.y);
        }
        EXPECT_EQ(columns, (std::set<CARDINAL>{1, W})) << "both corners are drawn";
    }
}

// ---------------------------------------------------------------------------------------------
// A whole match of scripted teams on a drawing made for it, and what the behaviour procedures
// were handed, turn by turn.

void Put(std::vector<std::string>& rows, int x, int y, char c) { rows[2 * x - 1][2 * y - 1] = c; }

// Six rows of ten cells. Row 2: the white eater and two apples. Row 3: the white explorer beside
// a black ghost. Row 4: a white ghost beside the black explorer. Row 5: the white hunter beside
// a mine whose cell has walls on its right and at its bottom. The black hunter stands at (2, 8).
std::vector<std::string> StoryArena() {
    std::vector<std::string> rows = OpenArena(6, 10);
    Put(rows, 2, 2, 'E');
    Put(rows, 2, 3, 'a');
    Put(rows, 2, 4, 'a');
    Put(rows, 3, 5, 'X');
    Put(rows, 3, 6, 'g');
    Put(rows, 4, 3, 'G');
    Put(rows, 4, 4, 'x');
    Put(rows, 5, 7, 'H');
    Put(rows, 5, 8, 'm');
    Put(rows, 2, 8, 'h');
    rows[2 * 5 - 1][2 * 8] = '|';   // right of (5, 8)
    rows[2 * 5][2 * 8 - 1] = '-';   // below (5, 8)
    return rows;
}

struct Expect {
    const char* what;
    CampEn camp;
    ObjectEn kind;
    int turn;
    std::optional<bool> wasKilled{};
    std::optional<CARDINAL> apples{};
    std::optional<CARDINAL> walls{};
    std::optional<PosRc> pos{};
    std::optional<CARDINAL> row{};   // the row alone, where the draw picks the column
};

TEST(TeamProperties, WhatTheBehaviourProceduresAreHandedInAMatch) {
    glim::test::ResetScriptedTeam();
    TeamsAr teams{ScriptedTeam("Whites", WHITE), ScriptedTeam("Blacks", BLACK)};
    glim::test::Script(WHITE, EATER, {"RR", "LLLU"});   // takes both apples, then drops them at (1, 1)
    glim::test::Script(WHITE, EXPLORER, {"R"});          // onto the black ghost: killed by its own step
    glim::test::Script(WHITE, GHOST, {"R"});             // kills the black explorer before it plays
    glim::test::Script(WHITE, HUNTER, {"R"});            // ends its turn on the mine
    glim::test::Script(BLACK, HUNTER, {"D+L"});          // puts one of the two walls it was given
    const std::string out = glim::test::Captured([&] {
        InitStandardLib();
        InitEngine();
        DisposePls(gPls);   // what an earlier test in this process left
        gPls = nullptr;
        PlayGLIM(glim::test::MakeConf(StoryArena(), true, 5), glim::test::HeadlessMode(), teams);
    });
    ASSERT_NE(out.find("White Hunter is killed by a mine, and 2 walls destroyed!"), std::string::npos) << out;

    const Expect table[] = {
        {"a player starts alive", WHITE, EATER, 1, false, 0u, 0u, PosRc{2, 2}},
        {"apples eaten are carried", WHITE, EATER, 2, false, 2u, {}, PosRc{2, 4}},
        {"apples dropped at home are gone", WHITE, EATER, 3, false, 0u, {}, PosRc{1, 1}},
        {"killed by its own step: told in the next turn, at home", WHITE, EXPLORER, 2, true, {}, {}, {}, 1u},
        {"the turn after that it is no news", WHITE, EXPLORER, 3, false},
        {"and stays so", WHITE, EXPLORER, 4, false},
        {"killed before it played: told in the same turn, at home", BLACK, EXPLORER, 1, true, {}, {}, {}, 6u},
        {"the next turn it is no news", BLACK, EXPLORER, 2, false},
        {"killed by a mine: told in the next turn, at home", WHITE, HUNTER, 2, true, {}, 0u, {}, 1u},
        {"the turn after that it is no news", WHITE, HUNTER, 3, false},
        {"the killer is not killed", WHITE, GHOST, 2, false, {}, {}, PosRc{4, 4}},
        {"walls of a mine go to the opponents' player of the victim's kind", BLACK, HUNTER, 1, false, {}, 2u, PosRc{2, 8}},
        {"a wall put is one fewer", BLACK, HUNTER, 2, false, {}, 1u, PosRc{3, 8}},
        {"a ghost killed onto is not hurt", BLACK, GHOST, 2, false, {}, {}, PosRc{3, 6}},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(std::string(e.what) + ": " + CampName(e.camp) + " kind " + std::to_string(e.kind) + ", turn " +
                     std::to_string(e.turn));
        // The first player of its kind that played in that turn (ghosts play in order of birth).
        const auto& seen = glim::test::Seen(e.camp, e.kind);
        const glim::test::SeenTurn* turn = nullptr;
        int n = 0;
        for (const auto& s : seen) {
            if (s.prop.id == 1 && ++n == e.turn) {
                turn = &s;
                break;
            }
        }
        ASSERT_NE(turn, nullptr);
        const PropRc& p = turn->prop;
        if (e.wasKilled) { EXPECT_EQ(p.wasKilled, *e.wasKilled); }
        if (e.apples) { EXPECT_EQ(p.nbrApples, *e.apples); }
        if (e.walls) { EXPECT_EQ(p.nbrWalls, *e.walls); }
        if (e.pos) { EXPECT_EQ(p.pos, *e.pos); }
        if (e.row) { EXPECT_EQ(p.pos.x, *e.row); }
    }

    // Through the whole match: every player is handed its own camp and kind, the steps of its
    // kind, ghosts the ids 1, 2, 3 ... of their camp in order of birth and every other kind 1,
    // and nobody is told of a kill that did not happen.
    const CARDINAL steps[] = {6, 5, 5, 6};
    for (CampEn camp : {WHITE, BLACK}) {
        for (ObjectEn kind : {EATER, GHOST, HUNTER, EXPLORER}) {
            SCOPED_TRACE(std::string(CampName(camp)) + " kind " + std::to_string(kind));
            const auto& seen = glim::test::Seen(camp, kind);
            EXPECT_GE(seen.size(), camp == BLACK && kind == EATER ? 0u : 30u);   // black has no eater here
            CARDINAL lastId = 0;
            for (const auto& s : seen) {
                EXPECT_EQ(s.prop.camp, camp);
                EXPECT_EQ(s.prop.plType, kind);
                EXPECT_EQ(s.prop.nbrMoves, steps[kind - EATER]);
                if (kind != GHOST) { EXPECT_EQ(s.prop.id, 1u); }
                // Within a turn the ghosts play in order of birth and none of them dies here:
                // 1, 2, 3 ..., starting again at 1 with the next turn.
                if (kind == GHOST) {
                    EXPECT_TRUE(s.prop.id == 1 || s.prop.id == lastId + 1) << s.prop.id << " after " << lastId;
                    lastId = s.prop.id;
                }
            }
        }
    }
    int killedCalls = 0;
    for (CampEn camp : {WHITE, BLACK})
        for (ObjectEn kind : {EATER, GHOST, HUNTER, EXPLORER})
            for (const auto& s : glim::test::Seen(camp, kind)) killedCalls += s.prop.wasKilled;
    EXPECT_EQ(killedCalls, 3) << "the explorers' and the white hunter's one call each";
}

}  // namespace

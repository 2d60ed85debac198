#include <gtest/gtest.h>

#include <vector>

#include "support/StandardLib.h"
#include "teams/kw/KWSimplePl.h"
#include "tests/teams/kw/KWTestHelpers.h"

namespace kw {
namespace {

using namespace glim;
using namespace kw::test;
using glim::test::LoadArena;
using glim::test::OpenArena;

TEST(KWSimplePl, TeamRecordAndEndComments) {
    TeamRc team{};
    InitKWSimplePl(team);
    EXPECT_TRUE(SameString(team.name, MakeString("The KW Simples")));
    EXPECT_EQ(team.players[EATER], &KWSimpleEater);
    EXPECT_EQ(team.players[GHOST], &KWSimpleGhost);
    EXPECT_EQ(team.players[HUNTER], &KWSimpleHunter);
    EXPECT_EQ(team.players[EXPLORER], &KWSimpleExplorer);
    EXPECT_EQ(team.initTeam, &KWInitSimples);
    EXPECT_EQ(team.endTeam, &KWEndSimples);
    LoadArena(OpenArena(10, 20));
    EXPECT_EQ(Captured([] { KWEndSimples(true); }), "Joepie, we won...\n");
    EXPECT_EQ(Captured([] { KWEndSimples(false); }), "Merde, we lost...\n");
}

TEST(KWSimplePl, CalcDir) {
    struct Case { PosRc a, b; bool away; DirEn first, second; };
    const Case cases[] = {
        {{5, 5}, {2, 6}, false, UP, RIGHT},      // mainly vertical
        {{5, 5}, {8, 5}, false, DOWN, DOWN},     // straight: second = first
        {{5, 5}, {6, 9}, false, RIGHT, DOWN},    // mainly horizontal
        {{5, 5}, {3, 3}, false, LEFT, UP},       // a tie counts as horizontal
        {{5, 5}, {5, 5}, false, LEFT, LEFT},     // equal positions
        {{5, 5}, {2, 6}, true, DOWN, LEFT},      // away: both opposite
    };
    for (const Case& c : cases) {
        DirEn second = UP;
        EXPECT_EQ(Calc_dir(c.a, c.b, c.away, second), c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(KWSimplePl, EaterFleesAGhostWithinItsMovesOnly) {
    LoadArena(OpenArena(10, 20));
    KWInitSimples(WHITE, MakeString("them"));
    // A black ghost 6 cells to the left: distance = nbrMoves, so the eater flees to the right,
    // putting walls behind it on its first two steps only.
    std::string said = Captured([] {
        EXPECT_EQ(Letters(KWSimpleEater(Pl(WHITE, EATER, {5, 10}, 6, 0, 2),
                                        MakeView({{GHOST, BLACK, {5, 4}}}))),
                  "R+LR+LRRRR");
    });
    EXPECT_EQ(said, "I put a wall against enemy!\nI put a wall against enemy!\n");
    // At distance 7 it ignores the ghost and wanders: no walls, no comments.
    said = Captured([] {
        const std::string moves = Letters(KWSimpleEater(Pl(WHITE, EATER, {5, 10}, 6, 0, 2),
                                                        MakeView({{GHOST, BLACK, {5, 3}}})));
        EXPECT_EQ(moves.find('+'), std::string::npos);
    });
    EXPECT_EQ(said, "");
    // An own ghost is no threat.
    EXPECT_EQ(Letters(KWSimpleEater(Pl(WHITE, EATER, {5, 10}, 6, 0, 2), MakeView({{GHOST, WHITE, {5, 9}},
                                                                                 {APPLE, WHITE, {5, 12}}}))),
              "RRLRLR");   // on the apple's cell it heads LEFT, then back to the cell
}

TEST(KWSimplePl, EqualApplesGoToTheFirstSeen) {
    LoadArena(OpenArena(10, 20));
    KWInitSimples(BLACK, MakeString("them"));
    EXPECT_EQ(Letters(KWSimpleEater(Pl(BLACK, EATER, {5, 10}, 2),
                                    MakeView({{APPLE, WHITE, {5, 12}}, {APPLE, WHITE, {5, 8}}}))),
              "RR");
    EXPECT_EQ(Letters(KWSimpleEater(Pl(BLACK, EATER, {5, 10}, 2),
                                    MakeView({{APPLE, WHITE, {5, 8}}, {APPLE, WHITE, {5, 12}}}))),
              "LL");
}

// On the target cell of a go-to the player heads LEFT; with LEFT walled off it wanders.
TEST(KWSimplePl, OnTheTargetCellLeftOrWander) {
    LoadArena(OpenArena(10, 20));
    KWInitSimples(WHITE, MakeString("them"));
    EXPECT_EQ(Letters(KWSimpleHunter(Pl(WHITE, HUNTER, {5, 10}, 1), MakeView({{GHOST, BLACK, {5, 10}}}))), "L");
    SetWall(5, 10, LEFT);
    SetSeed(40);
    gPrevDir_Hunter = UP;
    const std::string wander = Letters(KWSimpleHunter(Pl(WHITE, HUNTER, {5, 10}, 1), nullptr));
    SetSeed(40);
    gPrevDir_Hunter = UP;
    EXPECT_EQ(Letters(KWSimpleHunter(Pl(WHITE, HUNTER, {5, 10}, 1), MakeView({{GHOST, BLACK, {5, 10}}}))), wander);
    EXPECT_NE(wander, "L");
}

TEST(KWSimplePl, EaterWithApplesGoesHome) {
    LoadArena(OpenArena(10, 20));
    KWInitSimples(WHITE, MakeString("them"));
    EXPECT_EQ(Letters(KWSimpleEater(Pl(WHITE, EATER, {3, 4}, 4, 1), nullptr)), "LLUL");
    EXPECT_EQ(calc_nearest_home(WHITE, {5, 10}), (PosRc{1, 1}));
    EXPECT_EQ(calc_nearest_home(BLACK, {5, 11}), (PosRc{10, 20}));
    // Equal distance to both home cells: the right-hand one.
    LoadArena(OpenArena(10, 19));
    EXPECT_EQ(calc_nearest_home(BLACK, {5, 10}), (PosRc{10, 19}));
}

TEST(KWSimplePl, PreyDoesNotBlockButTheOwnCampDoes) {
    LoadArena(OpenArena(10, 20));
    KWInitSimples(WHITE, MakeString("them"));
    // A ghost next to an opposing eater steps onto it.
    EXPECT_EQ(Letters(KWSimpleGhost(Pl(WHITE, GHOST, {5, 10}, 1), MakeView({{EATER, BLACK, {5, 11}}}))), "R");
    // A hunter goes for an opposing ghost; its own eater on the way blocks the first choice,
    // the second direction is then taken.
    EXPECT_EQ(Letters(KWSimpleHunter(Pl(WHITE, HUNTER, {5, 10}, 1),
                                     MakeView({{GHOST, BLACK, {4, 13}}, {EATER, WHITE, {5, 11}}}))),
              "U");
}

// Each kind's rules in their order of priority: with the objects of two rules in view, the
// higher one decides. Every player stands at (5, 10) with 3 moves; its first step shows which
// rule it follows (fleeing from (3, 10) starts DOWN, going to (5, 12) RIGHT, to (5, 8) LEFT,
// home to (1, 1) LEFT).
TEST(KWSimplePl, RulesInTheirOrderOfPriority) {
    using Behaviour = MoveRc* (*)(PropRc, ViewRc*);
    struct Case {
        const char* what;
        Behaviour play;
        ObjectEn kind;
        CARDINAL apples;
        std::vector<SeenRc> seen;
        char first;
    };
    const Case cases[] = {
        {"eater: ghost before apple", KWSimpleEater, EATER, 0, {{APPLE, WHITE, {5, 12}}, {GHOST, BLACK, {3, 10}}}, 'D'},
        {"eater: apple before home", KWSimpleEater, EATER, 1, {{APPLE, WHITE, {5, 12}}}, 'R'},
        {"eater: home", KWSimpleEater, EATER, 1, {}, 'L'},
        {"ghost: hunter before eater", KWSimpleGhost, GHOST, 0, {{EATER, BLACK, {5, 12}}, {HUNTER, BLACK, {3, 10}}}, 'D'},
        {"ghost: eater before explorer", KWSimpleGhost, GHOST, 0, {{EXPLORER, BLACK, {5, 8}}, {EATER, BLACK, {5, 12}}}, 'R'},
        {"ghost: explorer", KWSimpleGhost, GHOST, 0, {{EXPLORER, BLACK, {5, 8}}}, 'L'},
        {"explorer: ghost before bonus", KWSimpleExplorer, EXPLORER, 0, {{BONUS, WHITE, {5, 12}}, {GHOST, BLACK, {3, 10}}}, 'D'},
    };
    LoadArena(OpenArena(10, 20));
    for (const Case& c : cases) {
        KWInitSimples(WHITE, MakeString("them"));
        ViewRc* view = nullptr;
        for (auto s = c.seen.rbegin(); s != c.seen.rend(); ++s) view = new ViewRc{s->what, s->camp, 1, s->pos, view};
        std::string moves;
        Captured([&] { moves = Letters(c.play(Pl(WHITE, c.kind, {5, 10}, 3, c.apples), view)); });
        ASSERT_FALSE(moves.empty()) << c.what;
        EXPECT_EQ(moves[0], c.first) << c.what;
    }
}

TEST(KWSimplePl, ExplorerNamesRasterMinesOnBonuses) {
    TeamRc team{};
    InitKWSimplePl(team);
    TeamsAr teams{team, team};
    LoadArena(OpenArena(10, 20), true, &teams);
    CreatePl(KWSimpleExplorer, WHITE, EXPLORER, 5, 10);
    gPlNow = glim::test::FindPl(WHITE, EXPLORER);
    ASSERT_NE(gPlNow, nullptr);
    KWInitSimples(WHITE, MakeString("them"));
    gNextMinePos = PosRc{7, 20};
    gNbrMinePos = 0;
    // Fleeing a ghost over two bonuses, the explorer names two raster cells.
    const std::string said = Captured([] {
        EXPECT_EQ(Letters(KWSimpleExplorer(Pl(WHITE, EXPLORER, {5, 10}, 2),
                                           MakeView({{GHOST, BLACK, {5, 8}}, {BONUS, WHITE, {5, 11}},
                                                     {BONUS, WHITE, {5, 12}}}))),
                  "RR");
    });
    EXPECT_EQ(said, "White  says I put a strategical mine!\nWhite  says I put a strategical mine!\n");
    ASSERT_EQ(gNbrMinePos, 2u);
    EXPECT_EQ(gMinePos[1], (PosRc{7, 20}));
    EXPECT_EQ(gMinePos[2], (PosRc{2, 1}));   // past the last raster row, next column (after w: 1)
    EXPECT_EQ(gNextMinePos, (PosRc{3, 1}));
    gPlNow = nullptr;
}

TEST(KWSimplePl, RasterRowsAndPreviousDirections) {
    struct Case { int h; CARDINAL lo, hi; };
    const Case cases[] = {{10, 2, 7}, {8, 2, 6}, {3, 1, 2}, {1, 1, 1}};   // low arenas clamped
    for (const Case& c : cases) {
        LoadArena(OpenArena(c.h, 6));
        CARDINAL lo = 99, hi = 0;
        for (CARDINAL seed = 0; seed < 1013; ++seed) {
            SetSeed(seed);
            KWInitSimples(BLACK, MakeString("them"));
            lo = std::min(lo, gNextMinePos.x);
            hi = std::max(hi, gNextMinePos.x);
            ASSERT_GE(gNextMinePos.y, 1u);
            ASSERT_LE(gNextMinePos.y, 6u);
        }
        EXPECT_EQ(lo, c.lo) << c.h;
        EXPECT_EQ(hi, c.hi) << c.h;
    }
    EXPECT_EQ(gPrevDir_Eater, DOWN);
    EXPECT_EQ(gPrevDir_Explorer, DOWN);
    KWInitSimples(WHITE, MakeString("them"));
    EXPECT_EQ(gPrevDir_Ghost, UP);
    EXPECT_TRUE(SameString(gOpponantTeam, MakeString("them")));
}

TEST(KWSimplePl, EaterCommentsOnTheScore) {
    LoadArena(OpenArena(10, 20));
    KWInitSimples(WHITE, MakeString("them"));
    struct Case { CARDINAL ours, theirs; const char* said; };
    const Case cases[] = {
        {50, 0, ""},
        {60, 29, "This is incredible...\n"},
        {120, 65, "Looser! Is this all you can do??\n"},
        {60, 70, "Yeah, we are winning...\n"},
        {60, 80, ""},
    };
    for (const Case& c : cases) {
        gPoints[WHITE] = c.ours;
        gPoints[BLACK] = c.theirs;
        EXPECT_EQ(Captured([] { Letters(KWSimpleEater(Pl(WHITE, EATER, {5, 5}, 6), nullptr)); }), c.said);
    }
}

}  // namespace
}  // namespace kw

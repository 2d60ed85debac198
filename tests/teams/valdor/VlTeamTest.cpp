// Valdor Team: memory, rules of each player kind, flight and the search for remembered players.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "tests/fixtures/ConsoleCapture.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/teams/valdor/VlArenaGen.h"
#include "tests/teams/valdor/VlLiteralSearch.h"

namespace valdor {
namespace {

using namespace glim;
using glim::test::LoadArena;
using glim::test::OpenArena;

struct SeenRc {
    ObjectEn what;
    CampEn camp;
    PosRc pos;
};

ViewRc* MakeView(std::initializer_list<SeenRc> seen) {
    ViewRc* first = nullptr;
    ViewRc** tail = &first;
    for (const SeenRc& s : seen) {
        *tail = new ViewRc{s.what, s.camp, s.what >= EATER ? 1u : 0u, s.pos, nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

// Letters of a move list (a wall request would show as '+'); the list is released.
std::string Letters(MoveRc* m) {
    std::string s;
    while (m != nullptr) {
        s += "URDL"[m->dir];
        if (m->putWall) s += '+';
        MoveRc* next = m->next;
        delete m;
        m = next;
    }
    return s;
}

std::string Route(PosRc from, PosRc to, ObjectEn kind) {
    CARDINAL aantal = 0;
    PosRc inter{};
    return Letters(KortsteWeg(from, to, kind, aantal, inter));
}

PropRc Pl(CampEn camp, ObjectEn kind, PosRc pos, CARDINAL apples = 0) {
    const CARDINAL moves = kind == EATER ? 6 : kind == EXPLORER ? 6 : 5;
    return PropRc{camp, kind, 1, pos, moves, apples, 0, false};
}

// A fresh team and an open arena of h x w, as at the start of a match.
void Start(int h = 10, int w = 20) {
    TeamRc team{};
    InitValdorTeam(team);
    LoadArena(OpenArena(h, w));
    VlTeamInit(WHITE, MakeString("them"));
}

using glim::test::Captured;

TEST(VlTeam, RecordStartAndEnd) {
    TeamRc team{};
    Memory[3][3] = MemoryCellRc{GHOST, 7, BLACK};
    InitValdorTeam(team);
    EXPECT_TRUE(SameString(team.name, MakeString("Valdor Team")));
    EXPECT_EQ(team.players[EATER], &Eater);
    EXPECT_EQ(team.players[GHOST], &Ghost);
    EXPECT_EQ(team.players[HUNTER], &Hunter);
    EXPECT_EQ(team.players[EXPLORER], &Explorer);
    EXPECT_EQ(team.initTeam, &VlTeamInit);
    EXPECT_EQ(team.endTeam, &VlTeamEnd);
    EXPECT_EQ(Memory[3][3].beast, NO_EL);   // zero-filled as at program start
    EXPECT_EQ(Memory[3][3].weight, 0u);
    LoadArena(OpenArena(8, 13));
    Memory[2][2] = MemoryCellRc{APPLE, 6, BLACK};
    VlTeamInit(BLACK, MakeString("them"));
    EXPECT_EQ(ArenaHoogte, 8);
    EXPECT_EQ(ArenaBreedte, 13);
    EXPECT_EQ(Memory[2][2].beast, APPLE);   // only the weights are reset
    EXPECT_EQ(Memory[2][2].team, BLACK);
    EXPECT_EQ(Memory[2][2].weight, 1u);
    EXPECT_EQ(Memory[10][20].weight, 1u);
    EXPECT_EQ(Captured([] { VlTeamEnd(true); }), "");
}

TEST(VlTeam, MemoryAges) {
    Start();
    ViewRc* view = MakeView({{APPLE, WHITE, {2, 2}}, {GHOST, BLACK, {3, 3}}, {APPLE, WHITE, {4, 4}},
                             {EATER, BLACK, {4, 4}}});
    UpdateMemory(view);
    DisposeView(view);
    EXPECT_EQ(Memory[4][4].beast, EATER);   // a later entry for the cell replaces the earlier
    EXPECT_EQ(Memory[4][4].team, BLACK);
    const CARDINAL apple[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1};
    const CARDINAL ghost[] = {9, 5, 3, 1, 1, 1, 1, 1, 1, 1, 1};
    for (std::size_t i = 0; i < std::size(apple); ++i) {
        EXPECT_EQ(Memory[2][2].weight, apple[i]) << i;
        EXPECT_EQ(Memory[3][3].weight, ghost[i]) << i;
        UpdateMemory(nullptr);
    }
    EXPECT_EQ(Memory[3][3].beast, GHOST);   // a stale record stays until something else is seen
    view = MakeView({{MINE, WHITE, {3, 3}}});
    UpdateMemory(view);
    DisposeView(view);
    EXPECT_EQ(Memory[3][3].beast, MINE);
    EXPECT_EQ(Memory[3][3].weight, 9u);
}

TEST(VlTeam, HunterHeadsForTheCentreInTheFirstTurns) {
    Start();
    gTurnCtr = 3;
    const std::string toCentre = Route({9, 2}, {5, 10}, HUNTER);
    EXPECT_EQ(Letters(Hunter(Pl(WHITE, HUNTER, {9, 2}), MakeView({{GHOST, BLACK, {9, 3}}}))), toCentre);
    // From turn 4 on, an enemy ghost in sight is chased and struck from the memory where the
    // list ends.
    gTurnCtr = 4;
    CARDINAL aantal = 0;
    PosRc inter{};
    const std::string toGhost = Letters(KortsteWeg({9, 2}, {9, 4}, HUNTER, aantal, inter));
    Memory[inter.x][inter.y] = MemoryCellRc{APPLE, 9, WHITE};
    EXPECT_EQ(Letters(Hunter(Pl(WHITE, HUNTER, {9, 2}), MakeView({{GHOST, BLACK, {9, 4}}}))), toGhost);
    EXPECT_EQ(Memory[inter.x][inter.y].beast, NO_EL);
    // An own ghost nearest in sight: no chase; with nothing remembered the centre is n = 12
    // steps away, so the hunter goes to its own ghost (seen, so remembered at weight 9).
    Start();
    gTurnCtr = 9;
    EXPECT_EQ(Letters(Hunter(Pl(WHITE, HUNTER, {9, 2}), MakeView({{GHOST, WHITE, {9, 3}}, {GHOST, BLACK, {9, 5}}}))),
              Route({9, 2}, {9, 5}, HUNTER));
    Start();
    gTurnCtr = 9;
    EXPECT_EQ(Letters(Hunter(Pl(WHITE, HUNTER, {9, 2}), MakeView({{GHOST, WHITE, {9, 3}}}))),
              Route({9, 2}, {9, 3}, HUNTER));
}

TEST(VlTeam, GhostPrefersEatersThenExplorersThenFleesHunters) {
    Start();
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, {5, 10}), MakeView({{EXPLORER, WHITE, {5, 12}}, {EATER, WHITE, {7, 10}}}))),
              Route({5, 10}, {7, 10}, GHOST));
    Start();
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, {5, 10}), MakeView({{EXPLORER, WHITE, {5, 12}}, {EATER, BLACK, {7, 10}}}))),
              Route({5, 10}, {5, 12}, GHOST));
    // A hunter three cells to the right: the ghost heads for the safest cell within 5 steps.
    Start();
    // The cells 8 steps from the hunter are the safest; (1, 9) is the first of them in scan order.
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, {5, 10}), MakeView({{HUNTER, WHITE, {5, 13}}}))),
              Route({5, 10}, {1, 9}, GHOST));
}

TEST(VlTeam, ExplorerGoesForBonusesUpToTenAway) {
    Start();
    Memory[5][19] = MemoryCellRc{BONUS, 4, WHITE};   // distance 9
    EXPECT_EQ(Letters(Explorer(Pl(WHITE, EXPLORER, {5, 10}), nullptr)), Route({5, 10}, {5, 19}, EXPLORER));
    Start();
    Memory[5][20] = MemoryCellRc{BONUS, 4, WHITE};   // distance 10
    EXPECT_EQ(Letters(Explorer(Pl(WHITE, EXPLORER, {5, 10}), nullptr)), Route({5, 10}, {5, 20}, EXPLORER));
    Start();
    Memory[6][20] = MemoryCellRc{BONUS, 4, WHITE};   // distance 11: ignored, a random walk
    SetSeed(77);
    const std::string walk = Letters(Random(Pl(WHITE, EXPLORER, {5, 10}), nullptr));
    SetSeed(77);
    EXPECT_EQ(Letters(Explorer(Pl(WHITE, EXPLORER, {5, 10}), nullptr)), walk);
    // A fresh enemy ghost near: flight, away from it.
    Start();
    // A fresh enemy ghost near: flight to the first of the safest cells within 6 steps.
    EXPECT_EQ(Letters(Explorer(Pl(WHITE, EXPLORER, {5, 10}), MakeView({{GHOST, BLACK, {5, 8}}}))),
              Route({5, 10}, {1, 12}, EXPLORER));
}

TEST(VlTeam, EaterGoesHomeWithApples) {
    // Route to the nearer home (1, 1) is 7 steps: with one apple the eater goes on collecting
    // (nothing remembered: a random walk), with two it goes home.
    Start();
    SetSeed(5);
    const std::string walk = Letters(Random(Pl(WHITE, EATER, {4, 5}, 1), nullptr));
    SetSeed(5);
    EXPECT_EQ(Letters(Eater(Pl(WHITE, EATER, {4, 5}, 1), nullptr)), walk);
    EXPECT_EQ(Letters(Eater(Pl(WHITE, EATER, {4, 5}, 2), nullptr)), Route({4, 5}, {1, 1}, EATER));
    // Six steps: one apple suffices.
    EXPECT_EQ(Letters(Eater(Pl(WHITE, EATER, {4, 4}, 1), nullptr)), Route({4, 4}, {1, 1}, EATER));
}

TEST(VlTeam, EaterWeighsApplesAgainstGhosts) {
    // A safe apple: straight to it, one empty line for the scan after the ghosts.
    Start();
    std::string moves;
    std::string out = Captured([&] { moves = Letters(Eater(Pl(WHITE, EATER, {5, 5}), MakeView({{APPLE, WHITE, {5, 8}}}))); });
    EXPECT_EQ(moves, Route({5, 5}, {5, 8}, EATER));
    EXPECT_EQ(out, "\n");
    // An enemy ghost 2 from the apple and no own hunter: a random walk instead; one empty line
    // per ghost measured and one more.
    Start();
    SetSeed(11);
    const std::string walk = Letters(Random(Pl(WHITE, EATER, {5, 5}), nullptr));
    SetSeed(11);
    out = Captured([&] {
        moves = Letters(Eater(Pl(WHITE, EATER, {5, 5}), MakeView({{APPLE, WHITE, {5, 8}}, {GHOST, BLACK, {5, 10}}})));
    });
    EXPECT_EQ(moves, walk);
    EXPECT_EQ(out, "\n\n");
    // The same with an own hunter next to the ghost: the apple is guarded.
    Start();
    moves = Letters(Eater(Pl(WHITE, EATER, {5, 5}),
                          MakeView({{APPLE, WHITE, {5, 8}}, {GHOST, BLACK, {5, 10}}, {HUNTER, WHITE, {5, 11}}})));
    EXPECT_EQ(moves, Route({5, 5}, {5, 8}, EATER));
    // A far apple (9 steps) whose list ends 6 steps on, 3 before a ghost: random walk; with
    // the ghost far from where the list ends: to the apple.
    Start();
    SetSeed(12);
    const std::string walk2 = Letters(Random(Pl(WHITE, EATER, {5, 2}), nullptr));
    SetSeed(12);
    Memory[5][11] = MemoryCellRc{APPLE, 3, WHITE};
    Memory[5][11 - 0].team = WHITE;
    Memory[2][8] = MemoryCellRc{GHOST, 1, BLACK};   // stale ghost: still counts here
    EXPECT_EQ(Letters(Eater(Pl(WHITE, EATER, {5, 2}), nullptr)), walk2);
    Memory[2][8] = MemoryCellRc{NO_EL, 1, WHITE};
    Memory[1][20] = MemoryCellRc{GHOST, 1, BLACK};
    EXPECT_EQ(Letters(Eater(Pl(WHITE, EATER, {5, 2}), nullptr)), Route({5, 2}, {5, 11}, EATER));
}

// Equally near apples: the first in row-major order is the one the eater goes for; a nearer
// apple later in the scan still wins.
TEST(VlTeam, EaterTakesTheFirstOfEquallyNearApples) {
    struct Case {
        PosRc first, second, chosen;
    };
    const PosRc eater{5, 5};
    const Case cases[] = {
        {{2, 5}, {5, 8}, {2, 5}},   // three steps each, rows differ
        {{5, 2}, {5, 8}, {5, 2}},   // three steps each, same row
        {{1, 5}, {5, 7}, {5, 7}},   // four against two
    };
    for (const Case& c : cases) {
        Start();
        Memory[c.first.x][c.first.y] = MemoryCellRc{APPLE, 4, WHITE};
        Memory[c.second.x][c.second.y] = MemoryCellRc{APPLE, 4, WHITE};
        const PosRc other = c.chosen == c.first ? c.second : c.first;
        ASSERT_NE(Route(eater, c.chosen, EATER), Route(eater, other, EATER));
        std::string moves;
        Captured([&] { moves = Letters(Eater(Pl(WHITE, EATER, eater), nullptr)); });
        EXPECT_EQ(moves, Route(eater, c.chosen, EATER)) << c.first.x << "," << c.first.y;
    }
}

// The eater's four measures against their limits, each on both sides of its boundary. The eater
// stands at (5, 2) on an open arena; ghosts of the other camp in view are fresh (weight 9),
// those only in the memory are stale; an own hunter counts only when in view.
TEST(VlTeam, EaterThresholdsOnBothSidesOfTheirBoundaries) {
    struct Case {
        const char* what;
        PosRc apple;
        PosRc ghost;          // {0, 0}: none
        bool freshGhost;
        PosRc hunter;         // {0, 0}: none
        bool toApple;
    };
    const PosRc eater{5, 2};
    const Case cases[] = {
        // Apple 6 away: the near rule looks at fresh ghosts only, so a stale one 2 from the
        // apple does not stop it; 7 away the far rule counts it, 2 from where the list ends.
        {"apple at 6, stale ghost", {5, 8}, {3, 8}, false, {0, 0}, true},
        {"apple at 7, stale ghost", {5, 9}, {3, 8}, false, {0, 0}, false},
        // A fresh ghost 5 from the apple makes it unsafe, 6 does not.
        {"ghost 5 from apple", {5, 5}, {5, 10}, true, {0, 0}, false},
        {"ghost 6 from apple", {5, 5}, {5, 11}, true, {0, 0}, true},
        // A fresh ghost 2 from the apple is guarded by an own hunter 6 from it, not by one 7.
        {"hunter 6 from ghost", {5, 5}, {5, 7}, true, {5, 13}, true},
        {"hunter 7 from ghost", {5, 5}, {5, 7}, true, {5, 14}, false},
        // Apple 10 away, list ends at (5, 8): a ghost 5 from there stops the eater, 6 does not.
        {"far apple, ghost 5 from list end", {5, 12}, {10, 8}, false, {0, 0}, false},
        {"far apple, ghost 6 from list end", {5, 12}, {10, 9}, false, {0, 0}, true},
        // The same guard for the far apple: a fresh ghost 2 from the list's end.
        {"far apple, hunter 6 from ghost", {5, 12}, {3, 8}, true, {3, 14}, true},
        {"far apple, hunter 7 from ghost", {5, 12}, {3, 8}, true, {3, 15}, false},
    };
    CARDINAL seed = 100;
    for (const Case& c : cases) {
        Start();
        Memory[c.apple.x][c.apple.y] = MemoryCellRc{APPLE, 5, WHITE};
        ViewRc* view = nullptr;
        ViewRc** tail = &view;
        auto see = [&tail](ObjectEn what, CampEn camp, PosRc pos) {
            *tail = MakeView({{what, camp, pos}});
            tail = &(*tail)->next;
        };
        if (c.ghost.x != 0) {
            if (c.freshGhost) see(GHOST, BLACK, c.ghost);
            else Memory[c.ghost.x][c.ghost.y] = MemoryCellRc{GHOST, 3, BLACK};
        }
        if (c.hunter.x != 0) see(HUNTER, WHITE, c.hunter);
        ++seed;
        SetSeed(seed);
        const std::string walk = Letters(Random(Pl(WHITE, EATER, eater), nullptr));
        const std::string toApple = Route(eater, c.apple, EATER);
        ASSERT_NE(walk, toApple) << c.what;
        SetSeed(seed);
        std::string moves;
        Captured([&] { moves = Letters(Eater(Pl(WHITE, EATER, eater), view)); });
        EXPECT_EQ(moves, c.toApple ? toApple : walk) << c.what;
    }
}

// The ghost in view that the eater weighs against the apple is the nearest to the eater, the
// first in row-major order among equally near ones.
TEST(VlTeam, EaterWeighsTheFirstOfEquallyNearGhosts) {
    struct Case {
        PosRc first, second;   // both 5 from the eater, in scan order
        bool toApple;
    };
    const PosRc eater{5, 2}, apple{5, 5};
    const Case cases[] = {
        {{1, 3}, {7, 5}, true},    // the first is 6 from the apple, the second 2
        {{3, 5}, {9, 3}, false},   // the first is 2 from the apple, the second 6
    };
    for (const Case& c : cases) {
        Start();
        Memory[apple.x][apple.y] = MemoryCellRc{APPLE, 5, WHITE};
        SetSeed(31);
        const std::string walk = Letters(Random(Pl(WHITE, EATER, eater), nullptr));
        ASSERT_NE(walk, Route(eater, apple, EATER));
        SetSeed(31);
        std::string moves;
        Captured([&] {
            moves = Letters(Eater(Pl(WHITE, EATER, eater), MakeView({{GHOST, BLACK, c.second}, {GHOST, BLACK, c.first}})));
        });
        EXPECT_EQ(moves, c.toApple ? Route(eater, apple, EATER) : walk) << c.first.x << "," << c.first.y;
    }
}

// The ghost chases the freshest remembered eater within 6 (its moves plus one), the first in
// row-major order among equally fresh ones; an eater 7 away is not chased.
TEST(VlTeam, GhostChasesTheFreshestRememberedEaterWithinReach) {
    const PosRc ghost{5, 10};
    // Fresher but later in the scan: seen now (9) against remembered (3, aged to 1 by the call).
    Start();
    Memory[3][10] = MemoryCellRc{EATER, 3, WHITE};
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, ghost), MakeView({{EATER, WHITE, {7, 10}}}))),
              Route(ghost, {7, 10}, GHOST));
    // Equally fresh: the first in the scan.
    Start();
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, ghost), MakeView({{EATER, WHITE, {7, 10}}, {EATER, WHITE, {3, 10}}}))),
              Route(ghost, {3, 10}, GHOST));
    // Six away is within reach; seven is not, and the explorer in reach is chased instead.
    Start();
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, ghost), MakeView({{EATER, WHITE, {5, 16}}, {EXPLORER, WHITE, {5, 7}}}))),
              Route(ghost, {5, 16}, GHOST));
    Start();
    EXPECT_EQ(Letters(Ghost(Pl(BLACK, GHOST, ghost), MakeView({{EATER, WHITE, {5, 17}}, {EXPLORER, WHITE, {5, 7}}}))),
              Route(ghost, {5, 7}, GHOST));
}

// From turn 4, with no enemy ghost in sight: a remembered one at most 5 steps away is chased and
// struck from the memory where the list ends; 6 to 9 steps away it is chased and kept; from 10
// steps on the hunter stays with its own ghost.
TEST(VlTeam, HunterChasesARememberedGhostByItsDistance) {
    struct Case {
        PosRc enemy;
        bool chased;
    };
    const PosRc hunter{5, 2}, ownGhost{9, 2};
    const Case cases[] = {{{5, 7}, true}, {{5, 8}, true}, {{5, 11}, true}, {{5, 12}, false}};
    for (const Case& c : cases) {
        Start();
        gTurnCtr = 6;
        Memory[c.enemy.x][c.enemy.y] = MemoryCellRc{GHOST, 9, BLACK};
        Memory[ownGhost.x][ownGhost.y] = MemoryCellRc{GHOST, 9, WHITE};
        CARDINAL n = 0;
        PosRc inter{};
        MoveRc* route = KortsteWeg(hunter, c.enemy, HUNTER, n, inter);
        const std::string toEnemy = Letters(route);
        // An apple record where the list ends shows whether the cell was struck.
        if (inter != c.enemy) Memory[inter.x][inter.y] = MemoryCellRc{APPLE, 9, WHITE};
        const std::string moves = Letters(Hunter(Pl(WHITE, HUNTER, hunter), nullptr));
        EXPECT_EQ(moves, c.chased ? toEnemy : Route(hunter, ownGhost, HUNTER)) << n;
        const bool struck = Memory[inter.x][inter.y].beast == NO_EL;
        EXPECT_EQ(struck, c.chased && n <= 5) << n;
    }
}

// The explorer flees only when the freshest remembered enemy ghost near it has a weight above 3:
// a ghost seen two calls ago (5) makes it flee, one seen three calls ago (3) does not.
TEST(VlTeam, ExplorerFleesOnlyFromAFreshEnoughGhost) {
    struct Case {
        std::vector<std::pair<PosRc, CARDINAL>> ghosts;   // cell and weight before the call
        bool flees;
    };
    const PosRc explorer{5, 10}, bonus{5, 13};
    const Case cases[] = {
        {{{{5, 7}, 5}}, false},                  // aged to 3
        {{{{5, 7}, 9}}, true},                   // aged to 5
        {{{{4, 7}, 5}, {{6, 7}, 9}}, true},      // the fresher one later in the scan decides
    };
    for (const Case& c : cases) {
        Start();
        Memory[bonus.x][bonus.y] = MemoryCellRc{BONUS, 4, WHITE};
        for (const auto& [cell, weight] : c.ghosts) Memory[cell.x][cell.y] = MemoryCellRc{GHOST, weight, BLACK};
        const std::string moves = Letters(Explorer(Pl(WHITE, EXPLORER, explorer), nullptr));
        // The flight depends on the ghosts' cells only, not on their weights.
        const std::string flight = Letters(Vluchtweg(Pl(WHITE, EXPLORER, explorer), EXPLORER, 7, nullptr));
        const std::string toBonus = Route(explorer, bonus, EXPLORER);
        ASSERT_NE(flight, toBonus);
        EXPECT_EQ(moves, c.flees ? flight : toBonus) << c.ghosts.size();
    }
}

TEST(VlTeam, BothCampsShareTheMemory) {
    Start();
    VlTeamInit(BLACK, MakeString("them"));
    // The white explorer sees a bonus; the black explorer, next, goes for it.
    Letters(Explorer(Pl(WHITE, EXPLORER, {5, 10}), MakeView({{BONUS, WHITE, {5, 15}}})));
    EXPECT_EQ(Letters(Explorer(Pl(BLACK, EXPLORER, {5, 12}), nullptr)), Route({5, 12}, {5, 15}, EXPLORER));
}

TEST(VlTeam, NoLinkAsksForAWall) {
    Start();
    gTurnCtr = 5;
    for (CARDINAL seed = 1; seed < 30; ++seed) {
        SetSeed(seed);
        for (const std::string& m :
             {Letters(Eater(Pl(WHITE, EATER, {5, 5}), MakeView({{APPLE, WHITE, {6, 9}}}))),
              Letters(Ghost(Pl(WHITE, GHOST, {5, 5}), MakeView({{HUNTER, BLACK, {6, 7}}}))),
              Letters(Hunter(Pl(WHITE, HUNTER, {5, 5}), nullptr)),
              Letters(Explorer(Pl(WHITE, EXPLORER, {5, 5}), nullptr))}) {
            EXPECT_EQ(m.find('+'), std::string::npos);
        }
    }
}

// The flight and the search for remembered players, measured with the literal route search,
// on generated arenas and memories.
PosRc OracleCheckKortsteBeest(const PropRc& prop, ObjectEn object, bool ons) {
    const CampEn camp = ons ? prop.camp : OppositeCamp(prop.camp);
    std::map<std::pair<CARDINAL, CARDINAL>, CARDINAL> lengths;
    for (CARDINAL b = 2; b <= 199; ++b) {
        for (CARDINAL floor : {9u, 6u, 3u}) {
            for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
                for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
                    const MemoryCellRc& c = Memory[x][y];
                    if (c.beast != object || c.team != camp || c.weight < floor) continue;
                    auto it = lengths.find({x, y});
                    if (it == lengths.end()) {
                        it = lengths.emplace(std::make_pair(x, y),
                                             literal::LiteralKortsteWeg(prop.pos, {x, y}, object).aantal).first;
                    }
                    if (it->second <= b) return PosRc{x, y};
                }
            }
        }
    }
    return PosRc{ArenaHoogte / 2u, ArenaBreedte / 2u};
}

PosRc OracleFlightCell(const PropRc& prop, ObjectEn threat, CARDINAL radius, CARDINAL range) {
    std::vector<PosRc> enemies;
    for (CARDINAL x = 1; x <= ArenaHoogte; ++x)
        for (CARDINAL y = 1; y <= ArenaBreedte; ++y)
            if (CalculateDistance(prop.pos, {x, y}) <= radius && Memory[x][y].beast == threat &&
                Memory[x][y].team == OppositeCamp(prop.camp) && enemies.size() < 101)
                enemies.push_back({x, y});
    PosRc chosen{1, 1};
    CARDINAL best = 0;
    for (CARDINAL x = 1; x <= ArenaHoogte; ++x) {
        for (CARDINAL y = 1; y <= ArenaBreedte; ++y) {
            if (CalculateDistance(prop.pos, {x, y}) > range) continue;
            CARDINAL safety = 100;
            for (const PosRc& e : enemies) safety = std::min(safety, literal::LiteralKortsteWeg(e, {x, y}, threat).aantal);
            if (safety > best) {
                best = safety;
                chosen = {x, y};
            }
        }
    }
    return chosen;
}

TEST(VlTeam, FlightAndRememberedPlayersMatchTheLiteralSearch) {
    std::mt19937 rng(99);
    int withEnemy = 0;
    for (int round = 0; round < 60; ++round) {
        Start();
        test::GenerateArena(test::ArenaGenRc{10, 20, 0.45, 0.04, false}, rng);
        std::uniform_int_distribution<CARDINAL> rx(1, 10), ry(1, 20), rw(1, 9);
        std::uniform_int_distribution<int> camp(0, 1), near(-4, 4);
        const PropRc ghost = Pl(WHITE, GHOST, {rx(rng), ry(rng)});
        // Players remembered around the ghost, hunters of both camps among them.
        for (int n = 0; n < 6; ++n) {
            const ObjectEn kinds[] = {GHOST, HUNTER, GHOST, HUNTER};
            const long x = static_cast<long>(ghost.pos.x) + near(rng);
            const long y = static_cast<long>(ghost.pos.y) + near(rng);
            if (x < 1 || x > 10 || y < 1 || y > 20) continue;
            Memory[x][y] = MemoryCellRc{kinds[n % 4], rw(rng), static_cast<CampEn>(camp(rng))};
        }
        for (bool ons : {true, false}) {
            ASSERT_EQ(check_kortste_beest(ghost, GHOST, ons), OracleCheckKortsteBeest(ghost, GHOST, ons)) << round;
        }
        const PosRc cell = OracleFlightCell(ghost, HUNTER, 6, 5);
        // Without an enemy the flight is a random walk: both sides draw from the same seed.
        SetSeed(300 + round);
        const std::string flight = Letters(Vluchtweg(ghost, GHOST, 6, nullptr));
        SetSeed(300 + round);
        ASSERT_EQ(flight,
                  Letters([&] {
                      bool any = false;
                      for (CARDINAL x = 1; x <= 10; ++x)
                          for (CARDINAL y = 1; y <= 20; ++y)
                              any = any || (Memory[x][y].beast == HUNTER && Memory[x][y].team == BLACK &&
                                            CalculateDistance(ghost.pos, {x, y}) <= 6);
                      if (!any) return Random(ghost, nullptr);
                      ++withEnemy;
                      CARDINAL a = 0;
                      PosRc i{};
                      return KortsteWeg(ghost.pos, cell, GHOST, a, i);
                  }()))
            << round;
    }
    EXPECT_GT(withEnemy, 20);
}

}  // namespace
}  // namespace valdor

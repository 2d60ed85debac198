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

// The team's route search against the literal enumeration, on fixed cases and on thousands of
// generated arenas and memories.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/teams/valdor/VlArenaGen.h"
#include "tests/teams/valdor/VlLiteralSearch.h"

namespace valdor {
namespace {

using namespace glim;

std::string Dirs(const MoveRc* m) {
    std::string s;
    for (; m != nullptr; m = m->next) s += "URDL"[m->dir];
    return s;
}

std::string Dirs(const literal::LiteralRouteRc& r) {
    std::string s;
    for (CARDINAL k = 1; k <= r.links; ++k) s += "URDL"[r.kortsteweg[k]];
    return s;
}

struct Outcome {
    CARDINAL aantal;
    std::string dirs;
    PosRc inter;
    bool anyWall;
};

Outcome Fast(PosRc from, PosRc to, ObjectEn kind) {
    Outcome o{};
    MoveRc* m = KortsteWeg(from, to, kind, o.aantal, o.inter);
    o.dirs = Dirs(m);
    for (MoveRc* l = m; l != nullptr; l = l->next) o.anyWall = o.anyWall || l->putWall;
    DisposeMoves(m);
    return o;
}

void OpenBoard(CARDINAL h, CARDINAL w) {
    std::mt19937 rng(1);
    test::GenerateArena(test::ArenaGenRc{h, w, 0.0, 0.0, false}, rng);
}

TEST(VlRoute, FixedCasesOnAnOpenArena) {
    OpenBoard(10, 20);
    struct Case { PosRc from, to; ObjectEn kind; CARDINAL aantal; const char* dirs; };
    const Case cases[] = {
        {{5, 5}, {5, 5}, EATER, 0, "DDDDDD"},     // goal on the own cell
        {{5, 5}, {5, 5}, HUNTER, 0, "DDDDD"},
        {{5, 5}, {5, 7}, EATER, 2, "RRDDDD"},     // two steps right, then the array's DOWNs
        {{5, 5}, {6, 6}, GHOST, 2, "DR"},         // of equal routes the one met last wins
    };
    for (const Case& c : cases) {
        const Outcome o = Fast(c.from, c.to, c.kind);
        EXPECT_EQ(o.aantal, c.aantal);
        EXPECT_EQ(o.dirs.substr(0, std::string(c.dirs).size()), c.dirs);
        EXPECT_EQ(o.dirs.size(), StappenPerBeest(c.kind));
        const auto lit = literal::LiteralKortsteWeg(c.from, c.to, c.kind);
        EXPECT_EQ(o.dirs, Dirs(lit));
        EXPECT_EQ(o.aantal, lit.aantal);
        EXPECT_FALSE(o.anyWall);
    }
}

TEST(VlRoute, RemembersMinesAndGivesUpAtNineteen) {
    OpenBoard(10, 20);
    // A remembered mine is never entered, not even as the goal.
    Memory[5][7].beast = MINE;
    Outcome o = Fast({5, 5}, {5, 7}, EATER);
    EXPECT_EQ(o.aantal, 19u);
    EXPECT_EQ(o.dirs, "DDDDDD");
    // The mine in the way makes the route go round it.
    o = Fast({5, 5}, {5, 9}, EATER);
    EXPECT_EQ(o.aantal, 6u);
    EXPECT_EQ(o.dirs, Dirs(literal::LiteralKortsteWeg({5, 5}, {5, 9}, EATER)));
    Memory[5][7].beast = NO_EL;
    // Corner to corner is 28 steps: no arrival, all DOWN, and the list ends on the box.
    o = Fast({1, 1}, {10, 20}, EATER);
    EXPECT_EQ(o.aantal, 19u);
    EXPECT_EQ(o.dirs, "DDDDDD");
    EXPECT_EQ(o.inter, (PosRc{7, 1}));
    // Exactly 19 steps away: found, length 19.
    o = Fast({1, 1}, {10, 11}, GHOST);
    EXPECT_EQ(o.aantal, 19u);
    EXPECT_EQ(o.dirs, Dirs(literal::LiteralKortsteWeg({1, 1}, {10, 11}, GHOST)));
    EXPECT_EQ(o.dirs, "DDDDD");   // the last of the 19-step routes met goes down first
    EXPECT_EQ(RouteLength({1, 1}, {10, 11}), 19u);
    EXPECT_EQ(RouteLength({1, 1}, {10, 12}), 19u);
}

TEST(VlRoute, EndCellSkipsStepsOffTheBox) {
    OpenBoard(10, 20);
    // From the bottom row the DOWN steps of the array stay on row 10.
    const Outcome o = Fast({10, 3}, {10, 4}, EATER);
    EXPECT_EQ(o.aantal, 1u);
    const auto lit = literal::LiteralKortsteWeg({10, 3}, {10, 4}, EATER);
    EXPECT_EQ(o.dirs, Dirs(lit));
    EXPECT_EQ(o.inter, lit.inter);
}

// Many generated positions: open, sparse and wall-heavy arenas, one-sided walls, smaller arenas,
// remembered mines, unreachable goals and goals at every distance. One test per kind of arena.
struct GeneratedCase {
    test::ArenaGenRc arena;
    int arenas;
    int pairs;
};

class VlRouteGenerated : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(VlRouteGenerated, FastSearchEqualsLiteralEnumeration) {
    const GeneratedCase& c = GetParam();
    std::mt19937 rng(20261215u + static_cast<unsigned>(c.arena.height * 1000 + c.arena.wallChance * 100));
    const ObjectEn kindsOfPl[] = {EATER, GHOST, HUNTER, EXPLORER};
    int withLeftovers = 0;
    int nineteen = 0;
    for (int arena = 0; arena < c.arenas; ++arena) {
        test::GenerateArena(c.arena, rng);
        std::uniform_int_distribution<CARDINAL> rx(1, c.arena.height), ry(1, c.arena.width);
        std::uniform_int_distribution<int> near(-4, 4);
        for (int pair = 0; pair < c.pairs; ++pair) {
            PosRc from{rx(rng), ry(rng)};
            PosRc to{rx(rng), ry(rng)};
            if (pair % 2 == 0) {   // goals near the start, where leftovers matter
                const long tx = static_cast<long>(from.x) + near(rng);
                const long ty = static_cast<long>(from.y) + near(rng);
                if (tx >= 1 && tx <= static_cast<long>(c.arena.height) && ty >= 1 &&
                    ty <= static_cast<long>(c.arena.width)) {
                    to = PosRc{static_cast<CARDINAL>(tx), static_cast<CARDINAL>(ty)};
                }
            }
            if (pair % 10 == 9) {   // a cell of the box beyond a smaller arena (an end cell can be)
                std::uniform_int_distribution<CARDINAL> bx(1, MAX_ARENA_HEIGHT), by(1, MAX_ARENA_WIDTH);
                (pair % 20 == 9 ? to : from) = PosRc{bx(rng), by(rng)};
            }
            const ObjectEn kind = kindsOfPl[pair % 4];
            const auto lit = literal::LiteralKortsteWeg(from, to, kind);
            const Outcome o = Fast(from, to, kind);
            ASSERT_EQ(o.aantal, lit.aantal) << "arena " << arena << " pair " << pair;
            ASSERT_EQ(o.dirs, Dirs(lit)) << "arena " << arena << " pair " << pair << " from "
                                         << from.x << "," << from.y << " to " << to.x << "," << to.y;
            ASSERT_EQ(o.inter, lit.inter);
            ASSERT_EQ(RouteLength(from, to), lit.aantal);
            if (lit.aantal > 0 && lit.aantal < 6) {
                for (CARDINAL k = lit.aantal + 1; k <= 6; ++k) {
                    if (lit.kortsteweg[k] != DOWN) {
                        ++withLeftovers;
                        break;
                    }
                }
            }
            if (lit.aantal == 19) ++nineteen;
        }
    }
    RecordProperty("leftovers", withLeftovers);
    RecordProperty("nineteen", nineteen);
    // The positions really exercise what the array keeps beyond a short route.
    EXPECT_GT(withLeftovers, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arenas, VlRouteGenerated,
    ::testing::Values(
        GeneratedCase{{10, 20, 0.0, 0.0, false}, 1, 30},     // open: the enumeration's worst
        GeneratedCase{{10, 20, 0.1, 0.02, false}, 6, 40},
        GeneratedCase{{10, 20, 0.3, 0.05, false}, 60, 40},
        GeneratedCase{{10, 20, 0.5, 0.05, false}, 100, 40},  // walls-heavy, many unreachable goals
        GeneratedCase{{10, 20, 0.7, 0.0, false}, 100, 40},
        GeneratedCase{{8, 20, 0.2, 0.15, false}, 50, 40},    // many remembered mines
        GeneratedCase{{10, 20, 0.25, 0.0, true}, 6, 40},    // walls on one side only
        GeneratedCase{{6, 9, 0.2, 0.05, false}, 100, 40},
        GeneratedCase{{3, 4, 0.1, 0.1, true}, 100, 40}));

}  // namespace
}  // namespace valdor

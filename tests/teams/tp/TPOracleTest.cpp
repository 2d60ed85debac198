// The team's fast searches against the literal algorithms, on many generated positions: random
// arenas (open to maze-like), random memories, both camps.
#include <gtest/gtest.h>

#include "teams/tp/TPSimples.h"
#include "tests/fixtures/ArenaFixture.h"
#include "teams/tp/TPSimplesExplorer.h"
#include "teams/tp/TPSimplesGhost.h"
#include "tests/teams/tp/TPTestSupport.h"

using namespace glim;
using namespace tptest;

namespace {

// Height and width are in cells; walls is handed to RandomArena and runs from 0.0, an open arena,
// to 0.6.
struct Scenario {
    int h, w;
    double walls;
};

// A random position: arena, our camp and memory. Returns a description for failure messages.
std::string Generate(std::mt19937& rng, int seed) {
    // The order matters: seed % 6 picks the shape, and the hunter test relies on entries 3 to 5
    // for its deeper look-ahead. Moving an open shape there would make its literal enumeration
    // very long.
    static const Scenario shapes[] = {{8, 10, 0.0}, {10, 20, 0.15}, {10, 20, 0.3}, {7, 9, 0.45}, {10, 14, 0.6},
                                      {9, 20, 0.25}};
    const Scenario& s = shapes[seed % 6];
    // The camp changes every six seeds, so twelve successive seeds pair each shape with both
    // camps. Seed 8, for example, takes shape 2 and camp 8 / 6 % 2 = 1.
    const CampEn camp = static_cast<CampEn>(seed / 6 % 2);
    // The arena comes first because starting it refreshes the memory; items remembered earlier
    // would be lost.
    StartArena(RandomArena(rng, s.h, s.w, s.walls), camp);
    std::uniform_int_distribution<int> items(0, 30);
    RandomMemory(rng, items(rng));
    return "seed " + std::to_string(seed) + " arena " + std::to_string(s.h) + "x" + std::to_string(s.w) +
           " walls " + std::to_string(s.walls) + " camp " + std::to_string(camp);
}

// These are EXPECTs, so one mismatch shows all the differing fields and steps of a route. Steps
// count from 1; slot 0 is not compared.
void ExpectSameRoute(const tp::eater::RouteRc& fast, const tp::eater::RouteRc& slow, const std::string& what) {
    EXPECT_EQ(fast.gedanestappen, slow.gedanestappen) << what;
    EXPECT_EQ(fast.score, slow.score) << what;
    EXPECT_EQ(fast.bereikbaar, slow.bereikbaar) << what;
    EXPECT_EQ(fast.pos, slow.pos) << what;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(fast.routeAr[i], slow.routeAr[i]) << what << " step " << i;
}

}  // namespace

TEST(TPOracle, MemoryQueriesMatchAScanOfTheList) {
    for (int seed = 0; seed < 24; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        for (CARDINAL x = 1; x <= gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
                for (ObjectEn what : {APPLE, BONUS, MINE, EATER, GHOST, HUNTER, EXPLORER})
                    ASSERT_EQ(tp::IsOnPos(what, {x, y}), lit::IsOnPos(what, {x, y})) << where;
                // Every direction is tried from every cell, so steps across the border are covered
                // too. That makes 4 x 4 x 2 = 32 comparisons a cell.
                for (DirEn dir : {UP, RIGHT, DOWN, LEFT})
                    for (ObjectEn caller : {EATER, GHOST, HUNTER, EXPLORER})
                        for (CampEn camp : {WHITE, BLACK})
                            ASSERT_EQ(tp::IsSomethingInWayGeneral({x, y}, dir, caller, camp),
                                      lit::IsSomethingInWayGeneral({x, y}, dir, caller, camp))
                                << where << " cell " << x << "," << y << " dir " << int(dir) << " caller " << int(caller);
            }
    }
}

TEST(TPOracle, EaterStepCountsMatchTheBoundedDepthFirstSearch) {
    for (int seed = 0; seed < 24; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        // The eater's call is begun once arena and memory are complete, and again for each new
        // position. Keep this order when adding items to a test.
        tp::eater::BeginEaterCall();
        for (int i = 0; i < 60; ++i) {
            const PosRc a = RandomCell(rng), b = RandomCell(rng);
            ASSERT_EQ(tp::eater::MinAantalStappen(a, b), lit::MinAantalStappen(a, b)) << where;
        }
    }
}

TEST(TPOracle, EaterCountsAndHomeChoiceMatchTheLiteralOnes) {
    for (int seed = 0; seed < 36; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        // More ghosts near our corners than a random memory holds, so that both rules decide.
        for (int i = 0; i < seed % 5; ++i) Remember(GHOST, OppositeCamp(tp::OurCamp), RandomCell(rng), 1);
        tp::eater::BeginEaterCall();
        // Radius 0 is included, the smallest range the count can be asked for.
        std::uniform_int_distribution<CARDINAL> radius(0, 7);
        for (int i = 0; i < 30; ++i) {
            const PosRc p = RandomCell(rng);
            const CARDINAL r = radius(rng);
            for (ObjectEn what : {APPLE, GHOST, EXPLORER})
                for (CampEn camp : {WHITE, BLACK})
                    ASSERT_EQ(tp::eater::IsInStraal(p, r, what, camp), lit::IsInStraal(p, r, what, camp)) << where;
            ASSERT_EQ(tp::eater::BesteHomeCel(p, GHOST), lit::BesteHomeCel(p, GHOST)) << where;
        }
    }
    // Every rule down to the last tie: an open arena of odd width, where the middle column is as
    // far from both corners, with and without ghosts near them.
    for (CampEn camp : {WHITE, BLACK})
        for (int ghosts = 0; ghosts < 4; ++ghosts) {
            StartArena(test::OpenArena(8, 9), camp);
            const CARDINAL home = camp == WHITE ? 1 : 8;
            // The ghosts stand one row in from our home row, alternately in columns 2 and 8. One
            // ghost weighs on the left, two are balanced, and three put two on the left and one on
            // the right.
            for (int g = 0; g < ghosts; ++g) Remember(GHOST, OppositeCamp(camp), {home == 1 ? 2u : 7u, g % 2 ? 8u : 2u}, 1);
            tp::eater::BeginEaterCall();
            for (CARDINAL x = 1; x <= 8; ++x)
                for (CARDINAL y = 1; y <= 9; ++y)
                    ASSERT_EQ(tp::eater::BesteHomeCel({x, y}, GHOST), lit::BesteHomeCel({x, y}, GHOST))
                        << "camp " << camp << " ghosts " << ghosts << " cell " << x << "," << y;
        }
    StartArena(test::OpenArena(8, 9));
    tp::eater::BeginEaterCall();
    // From (5, 5) both corners of row 1 are 4 rows and 4 columns away, 8 steps each, and no ghost
    // tips the choice.
    EXPECT_EQ(tp::eater::BesteHomeCel({5, 5}, GHOST), (PosRc{1, 1})) << "the left corner on equal steps";
}

TEST(TPOracle, EaterRouteSearchMatchesTheLiteralEnumeration) {
    int compared = 0;
    for (int seed = 0; seed < 60; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        tp::eater::BeginEaterCall();
        std::uniform_int_distribution<int> doel(-1, 2), planned(0, 5), dir(0, 3), coin(0, 1);
        for (int i = 0; i < 4; ++i) {
            PropRc eater{tp::OurCamp, EATER, 1, RandomCell(rng), NBR_MOVES_EATER, 0, 0, false};
            tp::eater::WegArType hulp;
            // All slots are filled, also those beyond the planned steps, so both searches start
            // from the same defined directions.
            for (auto& d : hulp) d = static_cast<DirEn>(dir(rng));
            const PosRc goal = RandomCell(rng);
            const int aim = doel(rng);
            // The first round of each seed has no planned steps and searches a whole route; the
            // others may start with up to five steps already fixed.
            const CARDINAL n = i == 0 ? 0 : static_cast<CARDINAL>(planned(rng));
            const bool naardoel = coin(rng) == 1;
            const auto fast = tp::eater::BesteWeg(eater.pos, goal, aim, n, eater, hulp, naardoel);
            const auto slow = lit::BesteWeg(eater.pos, goal, aim, n, eater, hulp, naardoel);
            ExpectSameRoute(fast, slow, where + " doel " + std::to_string(aim) + " planned " + std::to_string(n));
            ++compared;
        }
    }
    // 60 seeds with 4 rounds each give 240, so a loop that silently ran short would show up here.
    EXPECT_EQ(compared, 240);
}

TEST(TPOracle, HunterTargetPassMatchesTheLiteralEnumeration) {
    for (int seed = 0; seed < 60; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        tp::hunter::BeginHunterCall();
        std::uniform_int_distribution<CARDINAL> left(1, 5);
        for (int i = 0; i < 3; ++i) {
            tp::hunter::PassRc pass{{tp::OurCamp, HUNTER, 1, RandomCell(rng), NBR_MOVES_HUNTER, 0, 0, false},
                                    // Twelve-step look-ahead only where walls keep the literal enumeration short.
                                    seed % 6 >= 3 ? 7u : 4u, RandomCell(rng), RandomCell(rng)};
            // The first round has the hunter's full number of moves, the later ones between 1 and
            // 5.
            const CARDINAL nbrLeft = i == 0 ? NBR_MOVES_HUNTER : left(rng);
            tp::hunter::WegArType moves;
            moves.fill(LEFT);
            // In the third round the target is the starting cell itself, the edge case where no
            // distance is left to cover.
            const PosRc from = RandomCell(rng), target = i == 2 ? from : RandomCell(rng);
            const auto fast = tp::hunter::TargetPass(pass, from, target, nbrLeft, moves);
            const auto slow = lit::TargetPass(pass, from, target, nbrLeft, moves);
            const std::string what = where + " pass " + std::to_string(i);
            EXPECT_EQ(fast.planned, slow.planned) << what;
            EXPECT_EQ(fast.nbrMovesLeft, slow.nbrMovesLeft) << what;
            EXPECT_EQ(fast.currentPos, slow.currentPos) << what;
            EXPECT_EQ(fast.bestDistance, slow.bestDistance) << what;
            EXPECT_EQ(fast.nbrMovesMin, slow.nbrMovesMin) << what;
            // Only the moves already used are compared. If 2 of 5 are left, these are moves 1 to
            // 3; the slots after them are not part of the result and may differ. The numbers left
            // were compared above, so the bound fits both sides.
            for (CARDINAL k = 1; k <= NBR_MOVES_HUNTER - fast.nbrMovesLeft; ++k)
                EXPECT_EQ(fast.bestMoves[k], slow.bestMoves[k]) << what << " move " << k;
        }
    }
}

TEST(TPOracle, GhostDistancesMatchTheDepthFirstRelaxation) {
    for (int seed = 0; seed < 36; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        // The cells are drawn independently, so a pair may be far apart or cut off by walls, and
        // both searches must then agree on the answer as well.
        for (int i = 0; i < 25; ++i) {
            const PosRc a = RandomCell(rng), b = RandomCell(rng);
            ASSERT_EQ(tp::ghost::IsInReach(a, b), lit::IsInReach(a, b)) << where;
            ASSERT_EQ(tp::ghost::IsInReachForHunter(a, b), lit::IsInReachForHunter(a, b)) << where;
        }
    }
}

TEST(TPOracle, ExplorerStepTableMatchesTheDepthFirstRelaxation) {
    for (int seed = 0; seed < 36; ++seed) {
        std::mt19937 rng(seed);
        const std::string where = Generate(rng, seed);
        const PropRc explorer{tp::OurCamp, EXPLORER, 1, RandomCell(rng), NBR_MOVES_EXPLORER, 0, 0, false};
        for (int i = 0; i < 5; ++i) {
            const PosRc origin = RandomCell(rng);
            // The origin is drawn apart from the explorer's own cell, and the literal version gets
            // only the origin. The fast table must therefore not depend on where the explorer
            // stands.
            const tp::StepTable fast = tp::explorer::VeldFrom(explorer, origin);
            const tp::StepTable slow = lit::VulVeldArray(origin);
            for (CARDINAL x = 1; x <= gArenaHeight; ++x)
                for (CARDINAL y = 1; y <= gArenaWidth; ++y)
                    ASSERT_EQ(fast[tp::CellIndex({x, y})], slow[tp::CellIndex({x, y})]) << where << " cell " << x << "," << y;
        }
    }
}

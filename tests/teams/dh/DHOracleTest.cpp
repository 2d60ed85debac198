// The fast searches of "De Dolvarikken" against the literal ones, on many generated positions:
// random arenas, random memories, random players.
#include <gtest/gtest.h>

#include "tests/teams/dh/DHLiteral.h"
#include "tests/teams/dh/DHTestSupport.h"

namespace dh {
namespace {

using namespace glim;
using namespace dh::test;

// Height and width in cells, the densities handed to RandomArena and RandomMemory, and the number
// of ghosts.
struct Shape {
    int h, w;
    double walls, elements;
    int ghosts;
};
// The tests pick a shape with i % 8, so that divisor has to follow the length of this table. No
// shape exceeds 10 x 20, the largest that fits the 21 x 31 array with its border of 5 in the
// literal ZoekDoel.
const Shape SHAPES[] = {
    {10, 20, 0.0, 0.1, 2},  {10, 20, 0.15, 0.2, 4}, {10, 20, 0.35, 0.3, 6}, {8, 10, 0.25, 0.2, 3},
    {9, 13, 0.45, 0.1, 5},  {3, 5, 0.2, 0.3, 2},    {10, 18, 0.6, 0.2, 8},  {5, 20, 0.3, 0.4, 10},
};

const ObjectEn KINDS[] = {EATER, GHOST, HUNTER, EXPLORER};

// Each of the 1600 arenas is searched for 4 pairs of cells. The camp follows i % 3 and the shape i
// % 8; as 3 and 8 share no factor, every shape is played by both camps. StartRoutes comes after
// the arena and memory are loaded, once for each arena.
TEST(DHOracle, GaNaarMatchesTheLiteralDepthFirstSearch) {
    std::mt19937 rng(801);
    int cases = 0, long_routes = 0;
    for (int i = 0; i < 1600; ++i, ++cases) {
        const Shape& sh = SHAPES[i % 8];
        const CampEn camp = i % 3 ? WHITE : BLACK;
        LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), camp);
        RandomMemory(rng, sh.elements, sh.ghosts);
        const ObjectEn kind = KINDS[rng() % 4];
        StartRoutes(camp, kind);
        for (int j = 0; j < 4; ++j) {
            const PosRc start = RandomCell(rng), doel = RandomCell(rng);
            const std::string fast = PadText(GaNaar(doel, start));
            std::string slow;
            for (DirEn d : literal::GaNaar(doel, start)) slow += "URDL"[d];
            ASSERT_EQ(fast, slow) << "case " << cases << " kind " << int(kind) << " from " << start.x << "," << start.y
                                  << " to " << doel.x << "," << doel.y << "\n" << ArenaText();
            if (slow.size() > 20) ++long_routes;
        }
    }
    EXPECT_GT(long_routes, 100);  // the depth limit was reached often enough to matter
}

// Compares whole series of calls, since the answer to one call depends on the counters left by the
// calls before it.
TEST(DHOracle, GeefTargetEnumeratesLikeTheLiteralScan) {
    std::mt19937 rng(802);
    for (int i = 0; i < 600; ++i) {
        const Shape& sh = SHAPES[i % 8];
        LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), WHITE);
        RandomMemory(rng, sh.elements, sh.ghosts);
        const PosRc positie = RandomCell(rng);
        if (i % 2 == 0) {
            // The opposing hunter close by, so that the seen cells are enumerated as well.
            HunterFoe = PlPosRc{true, positie, 0, nullptr};
            // The cell to the left, or to the right when there is none: y = 4 gives 3, y = 1 gives
            // 2. In an arena one cell wide the hunter stays on the ghost's own cell.
            HunterFoe.positie.y = positie.y > 1 ? positie.y - 1 : positie.y + (Breedte() > 1);
        }
        // Our ghost itself on its cell, as CheckSpoken leaves it.
        IntegreerSpookFriendPos(positie, 1);
        const int calls = 1 + int(rng() % 400);
        std::vector<int> restarts;
        // The restarts are drawn beforehand so that both versions get the same series. The first
        // call is always a restart, which keeps counters of an earlier case out of this one; later
        // calls restart about once in 60.
        for (int c = 0; c < calls; ++c) restarts.push_back(c == 0 || rng() % 60 == 0);

        std::vector<std::pair<CARDINAL, CARDINAL>> fast, slow;
        for (int c = 0; c < calls; ++c) {
            const PosRc t = GeefTarget(positie, restarts[c]);
            fast.push_back({t.x, t.y});
        }
        // The literal run below uses and overwrites these same counters, so the values the fast
        // run ended with are kept here. Equal end values mean that a next call would also start
        // from the same state.
        const CARDINAL keer = Keer, oud = OudCheck, gevaar = GevaarKeer;
        for (int c = 0; c < calls; ++c) {
            const PosRc t = literal::GeefTarget(positie, restarts[c]);
            slow.push_back({t.x, t.y});
        }
        ASSERT_EQ(fast, slow) << "case " << i << "\n" << ArenaText();
        EXPECT_EQ(keer, Keer);
        EXPECT_EQ(oud, OudCheck);
        EXPECT_EQ(gevaar, GevaarKeer);
    }
}

// Every fifth case passes a density of 0 for the elements, and the number of apples carried runs
// from 0 to 3.
TEST(DHOracle, ZoekDoelMatchesTheWindowSums) {
    std::mt19937 rng(803);
    for (int i = 0; i < 800; ++i) {
        const Shape& sh = SHAPES[i % 8];
        const CampEn camp = i % 2 ? WHITE : BLACK;
        LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), camp);
        RandomMemory(rng, i % 5 == 0 ? 0.0 : sh.elements, sh.ghosts);
        static InfoAr fast, slow;
        StockInfo(fast);
        StockInfo(slow);
        const PosRc eigen = RandomCell(rng);
        const CARDINAL appels = CARDINAL(rng() % 4);
        const PosRc a = ZoekDoel(fast, eigen, camp, appels);
        const PosRc b = literal::ZoekDoel(slow, eigen, camp, appels);
        ASSERT_EQ(a, b) << "case " << i << "\n" << ArenaText();
        // Equal targets could hide different scores, so every cell is compared too. This also pins
        // the rounding of the zone value: a sum of -7 over 2 non-zero cells gives -3, as integer
        // division cuts towards zero, not -4.
        for (CARDINAL x = 1; x <= Hoogte(); ++x)
            for (CARDINAL y = 1; y <= Breedte(); ++y) ASSERT_EQ(fast[x][y].Punten, slow[x][y].Punten) << "case " << i;
    }
}

std::string Text(const movesandlengthRcArr& p) {
    std::string s;
    for (CARDINAL i = 1; i <= p.length; ++i) s += "URDL"[p.movesArr[i]];
    return s;
}

// Arenas with many bonuses and ghosts, so that the explorer's searches have much to choose from.
void ExplorerPosition(std::mt19937& rng, const Shape& sh, CampEn camp) {
    // The order matters: the arena and memory are loaded first, then safety is worked out from
    // them, and StartPaden comes last. The remainder leaves at most 3 ghosts: 6 becomes 2 and 8
    // becomes 0.
    LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), camp);
    RandomMemory(rng, sh.elements + 0.1, sh.ghosts % 4);
    gmidptarena = PosRc{Hoogte() / 2, Breedte() / 2};
    CalcSafePos(camp);
    PutBonAndMineAndAppleInArr();
    StartPaden(camp);
}

// The limit alternates between 6 and 12, the two limits that the bonus search and the fallback
// search use.
TEST(DHOracle, ZoekKortsteWegKeepsTheFirstShortestPath) {
    std::mt19937 rng(804);
    int found = 0;
    for (int i = 0; i < 300; ++i) {
        const Shape& sh = SHAPES[i % 8];
        const CampEn camp = i % 2 ? WHITE : BLACK;
        ExplorerPosition(rng, sh, camp);
        for (int j = 0; j < 4; ++j) {
            const PosRc start = RandomCell(rng), doel = RandomCell(rng);
            const CARDINAL limit = j % 2 ? 12 : 6;
            // Start from an earlier result sometimes: only a strictly shorter path replaces it.
            movesandlengthRcArr fast{}, slow{};
            // With a preset length of 5, a shortest path of 5 steps leaves the record alone and
            // one of 4 replaces it.
            if (j == 3) fast.length = slow.length = 1 + CARDINAL(rng() % 8);
            ZoekKortsteWeg(start, doel, limit, fast);
            literal::ZoekKortsteWeg(camp, start, doel, limit, slow);
            ASSERT_EQ(fast.length, slow.length) << "case " << i << "\n" << ArenaText();
            // When nothing replaced the preset length, no steps were ever stored for it, so only
            // the lengths are compared.
            if (j != 3) {
                ASSERT_EQ(Text(fast), Text(slow)) << "case " << i << "\n" << ArenaText();
            }
            // The preset records can add at most one hit for each of the 300 cases, so passing the
            // bound below takes paths found from an empty record as well.
            found += fast.length > 0;
        }
    }
    EXPECT_GT(found, 300);
}

TEST(DHOracle, BonusAndFallbackMovesMatchTheLiteralSearches) {
    std::mt19937 rng(805);
    int bonusMoves = 0, fallbackMoves = 0;
    for (int i = 0; i < 240; ++i) {
        const Shape& sh = SHAPES[i % 8];
        const CampEn camp = i % 2 ? WHITE : BLACK;
        ExplorerPosition(rng, sh, camp);
        const PosRc pos = RandomCell(rng);
        // Our explorer's remembered place has to agree with the cell searched from, because the
        // searches ask IsErEenManneke about explorers.
        ExplorerFr.positie = pos;
        const movesandlengthRcArr a = MoveToClosestBonus(pos);
        const movesandlengthRcArr b = literal::MoveToClosestBonus(camp, pos);
        ASSERT_EQ(Text(a), Text(b)) << "case " << i << "\n" << ArenaText();
        // The fallback is compared whether or not a bonus was found; the literal bonus search
        // changes no shared state that could influence it.
        const movesandlengthRcArr c = NoBonusSoMoveAfAp(pos);
        const movesandlengthRcArr d = literal::NoBonusSoMoveAfAp(camp, pos, gmidptarena);
        ASSERT_EQ(Text(c), Text(d)) << "case " << i << "\n" << ArenaText();
        bonusMoves += a.length > 0;
        fallbackMoves += c.length > 0;
    }
    // Two empty paths also count as equal, so at least 61 of the 240 cases must give a real path
    // for each search.
    EXPECT_GT(bonusMoves, 60);
    EXPECT_GT(fallbackMoves, 60);
}

}  // namespace
}  // namespace dh

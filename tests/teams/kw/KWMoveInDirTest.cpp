#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/StandardLib.h"
#include "teams/kw/KWCommon.h"
#include "teams/kw/KWMoveInDir.h"
#include "tests/teams/kw/KWTestHelpers.h"

namespace kw {
namespace {

using namespace glim;
using namespace kw::test;
using glim::test::LoadArena;
using glim::test::OpenArena;

TEST(KWMoveInDir, TeamRecord) {
    TeamRc team{};
    InitKWMoveInDir(team);
    EXPECT_TRUE(SameString(team.name, MakeString("KWMoveInDirs")));
    EXPECT_EQ(team.players[EATER], &KWEaterMoveInDir);
    EXPECT_EQ(team.players[GHOST], &KWGhostMoveInDir);
    EXPECT_EQ(team.players[HUNTER], &KWHunterMoveInDir);
    EXPECT_EQ(team.players[EXPLORER], &KWExplorerMoveInDir);
    EXPECT_EQ(team.initTeam, &KWInitMoveInDirs);
    EXPECT_EQ(team.endTeam, &KWEndMoveInDirs);
}

// An eater at the closed end of a corridor whose only way is UP, towards an opposing ghost: at
// distance 3 and 6 the points are -200 and exactly -100, too dangerous; at 7 they are -85.7.
TEST(KWMoveInDir, ADirectionOfMinusHundredOrLessIsNeverTaken) {
    LoadArena(OpenArena(10, 20));
    for (CARDINAL x = 2; x <= 10; ++x) {
        SetWall(x, 5, LEFT);
        SetWall(x, 5, RIGHT);
    }
    struct Case { CARDINAL ghostRow; bool moves; };
    for (const Case& c : {Case{7, false}, Case{4, false}, Case{3, true}}) {
        for (CARDINAL seed = 0; seed < 40; ++seed) {
            SetSeed(seed);
            const std::string moves = Letters(KWEaterMoveInDir(Pl(BLACK, EATER, {10, 5}, 6),
                                                               MakeView({{GHOST, WHITE, {c.ghostRow, 5}}})));
            if (c.moves) {
                EXPECT_EQ(moves.substr(0, 1), "U");
            } else {
                EXPECT_EQ(moves, "");
            }
        }
    }
}

// The player is walled in, so the first step's points stay in gDirPoints.
TEST(KWMoveInDir, PointsOfATargetOffBothAxesAndTheHomesPull) {
    LoadArena(OpenArena(10, 20));
    for (DirEn d : {UP, RIGHT, DOWN, LEFT}) SetWall(5, 5, d);
    // Find a seed whose first draw gives no random bonus, so that only the apple counts.
    CARDINAL seed = 0;
    for (;; ++seed) {
        SetSeed(seed);
        if (RandomCard(1, 10) != 1) break;
    }
    SetSeed(seed);
    EXPECT_EQ(Letters(KWEaterMoveInDir(Pl(WHITE, EATER, {5, 5}, 6), MakeView({{APPLE, WHITE, {6, 6}}}))), "");
    EXPECT_EQ(gDirPoints[RIGHT], 30.0f);
    EXPECT_EQ(gDirPoints[DOWN], 30.0f);
    EXPECT_EQ(gDirPoints[UP], 0.0f);
    EXPECT_EQ(gDirPoints[LEFT], 0.0f);
    // Two apples carried: both home cells pull with 6 x 40 / d.
    SetSeed(seed);
    Letters(KWEaterMoveInDir(Pl(WHITE, EATER, {5, 5}, 6, 2), nullptr));
    EXPECT_EQ(gDirPoints[UP], 6.0f * 40.0f / 8.0f + 6.0f * 40.0f / 19.0f);
    EXPECT_EQ(gDirPoints[LEFT], 6.0f * 40.0f / 8.0f);
    EXPECT_EQ(gDirPoints[RIGHT], 6.0f * 40.0f / 19.0f);
    // One apple: no pull.
    SetSeed(seed);
    Letters(KWEaterMoveInDir(Pl(WHITE, EATER, {5, 5}, 6, 1), nullptr));
    EXPECT_EQ(gDirPoints[UP], 0.0f);
}

// An apple reached at the second step is struck from the view: at the fourth step nothing pulls
// the eater back to it (4 moves: an apple one cell away would be worth 40 points).
TEST(KWMoveInDir, ACaughtAppleNoLongerAttracts) {
    LoadArena(OpenArena(10, 20));
    int checked = 0;
    for (CARDINAL seed = 0; seed < 100; ++seed) {
        SetSeed(seed);
        const std::string moves = Letters(KWEaterMoveInDir(Pl(WHITE, EATER, {5, 5}, 4), MakeView({{APPLE, WHITE, {5, 7}}})));
        ASSERT_EQ(moves.size(), 4u);
        if (moves.substr(0, 2) != "RR") continue;   // a random bonus led it elsewhere
        ++checked;
        for (int d = UP; d <= LEFT; ++d) {
            const float p = gDirPoints[d];
            EXPECT_TRUE(p == 0.0f || p == -50.0f || p == 100.0f || p == 50.0f) << seed << " " << d << " " << p;
        }
    }
    EXPECT_GT(checked, 50);
}

// Directions of exactly equal points: the first open one in the order UP, RIGHT, DOWN, LEFT
// leads, and each later equal one takes over when its coin flip, RandomCard(0, 1), gives 1. The
// expected choice is worked out from the same seed: the step's draw for the random bonus first
// (seeds that give the bonus are passed over), then one flip per later equal direction.
TEST(KWMoveInDir, EqualPointsGoToALaterDirectionOnACoinFlipOfOne) {
    struct Case {
        const char* what;
        std::vector<DirEn> walls;     // around the eater at (5, 5)
        std::vector<PosRc> apples;
        std::string equal;            // the open directions of equal points, in the order tried
    };
    const Case cases[] = {
        {"apple off both axes", {UP, LEFT}, {{6, 6}}, "RD"},
        {"nothing in view", {}, {}, "URDL"},
    };
    for (const Case& c : cases) {
        std::map<char, int> seen;
        for (CARDINAL seed = 0; seed < 200; ++seed) {
            LoadArena(OpenArena(10, 20));
            for (DirEn d : c.walls) SetWall(5, 5, d);
            SetSeed(seed);
            if (RandomCard(1, 10) == 1) continue;
            char expected = c.equal[0];
            for (std::size_t k = 1; k < c.equal.size(); ++k) {
                if (RandomCard(0, 1) == 1) expected = c.equal[k];
            }
            ViewRc* view = nullptr;
            for (PosRc a : c.apples) view = new ViewRc{APPLE, WHITE, 0, a, view};
            SetSeed(seed);
            const std::string moves = Letters(KWEaterMoveInDir(Pl(WHITE, EATER, {5, 5}, 1), view));
            EXPECT_EQ(moves, std::string(1, expected)) << c.what << ", seed " << seed;
            ++seen[expected];
        }
        // Every one of the equal directions is chosen for some seed.
        EXPECT_EQ(seen.size(), c.equal.size()) << c.what;
    }
}

// The strategy tables of the ghost, the hunter and the explorer (and the eater's for the kinds
// its other tests leave out): what each reacts to, for which camp, with which weight. The player
// is walled in, so the first step's points stay in gDirPoints; the object stands 3 to the right
// and the player has 6 moves, so it adds 6 x weight / 3 to RIGHT and nothing elsewhere.
TEST(KWMoveInDir, StrategyTablesOfEveryKind) {
    using Behaviour = MoveRc* (*)(PropRc, ViewRc*);
    struct Case {
        Behaviour play;
        ObjectEn kind;
        ObjectEn seen;
        CampEn camp;     // the player is WHITE
        float right;
    };
    const Case cases[] = {
        {KWGhostMoveInDir, GHOST, EATER, BLACK, 100.0f},
        {KWGhostMoveInDir, GHOST, EATER, WHITE, 0.0f},
        {KWGhostMoveInDir, GHOST, EXPLORER, BLACK, 100.0f},
        {KWGhostMoveInDir, GHOST, EXPLORER, WHITE, 0.0f},
        {KWGhostMoveInDir, GHOST, GHOST, WHITE, -60.0f},
        {KWGhostMoveInDir, GHOST, GHOST, BLACK, 0.0f},
        {KWGhostMoveInDir, GHOST, HUNTER, BLACK, -200.0f},
        {KWGhostMoveInDir, GHOST, HUNTER, WHITE, 0.0f},
        {KWGhostMoveInDir, GHOST, APPLE, WHITE, 0.0f},
        {KWGhostMoveInDir, GHOST, BONUS, WHITE, 0.0f},
        {KWHunterMoveInDir, HUNTER, GHOST, BLACK, 100.0f},
        {KWHunterMoveInDir, HUNTER, GHOST, WHITE, 0.0f},
        {KWHunterMoveInDir, HUNTER, EATER, WHITE, 40.0f},
        {KWHunterMoveInDir, HUNTER, EATER, BLACK, 0.0f},
        {KWHunterMoveInDir, HUNTER, HUNTER, BLACK, 0.0f},
        {KWHunterMoveInDir, HUNTER, EXPLORER, BLACK, 0.0f},
        {KWHunterMoveInDir, HUNTER, APPLE, WHITE, 0.0f},
        {KWExplorerMoveInDir, EXPLORER, BONUS, WHITE, 20.0f},
        {KWExplorerMoveInDir, EXPLORER, BONUS, BLACK, 20.0f},   // elements: the camp is not looked at
        {KWExplorerMoveInDir, EXPLORER, GHOST, BLACK, -200.0f},
        {KWExplorerMoveInDir, EXPLORER, GHOST, WHITE, 0.0f},
        {KWExplorerMoveInDir, EXPLORER, APPLE, WHITE, 0.0f},
        {KWExplorerMoveInDir, EXPLORER, EATER, BLACK, 0.0f},
        {KWExplorerMoveInDir, EXPLORER, HUNTER, BLACK, 0.0f},
        {KWEaterMoveInDir, EATER, APPLE, BLACK, 20.0f},
        {KWEaterMoveInDir, EATER, GHOST, WHITE, 0.0f},
        {KWEaterMoveInDir, EATER, HUNTER, BLACK, 0.0f},
        {KWEaterMoveInDir, EATER, EATER, BLACK, 0.0f},
        {KWEaterMoveInDir, EATER, BONUS, WHITE, 0.0f},
    };
    LoadArena(OpenArena(10, 20));
    for (DirEn d : {UP, RIGHT, DOWN, LEFT}) SetWall(5, 5, d);
    CARDINAL seed = 0;
    for (;; ++seed) {
        SetSeed(seed);
        if (RandomCard(1, 10) != 1) break;
    }
    for (const Case& c : cases) {
        SetSeed(seed);
        EXPECT_EQ(Letters(c.play(Pl(WHITE, c.kind, {5, 5}, 6), MakeView({{c.seen, c.camp, {5, 8}}}))), "");
        EXPECT_EQ(gDirPoints[RIGHT], c.right) << int(c.kind) << " sees " << int(c.seen) << " of camp " << int(c.camp);
        EXPECT_EQ(gDirPoints[UP], 0.0f);
        EXPECT_EQ(gDirPoints[DOWN], 0.0f);
        EXPECT_EQ(gDirPoints[LEFT], 0.0f);
    }
}

TEST(KWMoveInDir, WholeTurnStaysOnTheBoardAndNeverReversesWithoutCause) {
    LoadArena(OpenArena(10, 20));
    int reversals = 0;
    for (CARDINAL seed = 0; seed < 200; ++seed) {
        SetSeed(seed);
        const std::string moves = Letters(KWHunterMoveInDir(Pl(WHITE, HUNTER, {5, 10}, 5), nullptr));
        EXPECT_EQ(moves.size(), 5u);
        for (std::size_t i = 1; i < moves.size(); ++i) {
            const auto a = std::string("URDL").find(moves[i - 1]);
            const auto b = std::string("URDL").find(moves[i]);
            if ((a + 2) % 4 == b) ++reversals;
        }
    }
    // Only the one-in-ten random bonus on the way back can outweigh its -50.
    EXPECT_GT(reversals, 0);
    EXPECT_LT(reversals, 200 * 4 / 10);
}

TEST(KWMoveInDir, BlockingPlayers) {
    const PropRc hunter = Pl(WHITE, HUNTER, {5, 10}, 5);
    const PropRc ghost = Pl(WHITE, GHOST, {5, 10}, 5);
    LoadArena(OpenArena(10, 20));
    struct Case { PropRc who; ObjectEn seen; CampEn camp; bool blocks; };
    const Case cases[] = {
        {hunter, GHOST, BLACK, false},    // prey
        {ghost, EATER, BLACK, false},     // prey
        {ghost, EATER, WHITE, true},      // own camp
        {ghost, HUNTER, BLACK, true},
        {hunter, EXPLORER, WHITE, false}, // explorers never block
        {hunter, APPLE, WHITE, false},
    };
    for (const Case& c : cases) {
        ViewRc* view = MakeView({{c.seen, c.camp, {5, 11}}});
        EXPECT_EQ(Is_Pl_In_View({5, 10}, RIGHT, view, c.who), c.blocks) << int(c.seen);
        DisposeView(view);
    }
    // Nobody blocks on a home cell.
    ViewRc* view = MakeView({{EATER, WHITE, {1, 20}}});
    EXPECT_FALSE(Is_Pl_In_View({1, 19}, RIGHT, view, ghost));
    DisposeView(view);
}

}  // namespace
}  // namespace kw

// The Nequin's Hackers: the route search and the wall planner against their literal forms, on
// generated positions, plus the small operations whose texts and values are fixed.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "teams/nq/NQPlayers.h"
#include "teams/nq/NQ_Interface.h"

#include "tests/teams/nq/NQLiteral.h"

namespace {

using namespace glim;
using namespace nqtest;
using nq::InfoAr;
using nq::WayAr;

// Size, walls and camp all hang on the seed and so go together: the 45% walls fall only on 8 x 10
// and 10 x 20, and the sizes 9 x 13, 10 x 20 and 1 x 5 are always played as WHITE.
TEST(NQBestWay, MatchesTheLiteralSearchOnGeneratedPositions) {
    static PlRc current;
    gPlNow = &current;
    StartConsoleCapture();
    const CARDINAL sizes[][2] = {{8, 10}, {9, 13}, {10, 18}, {10, 20}, {3, 4}, {1, 5}};
    int compared = 0, withSteps = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Position pos(seed);
        const auto& size = sizes[seed % 6];
        pos.Arena(size[0], size[1], seed % 3 == 0 ? 45 : 15);
        pos.Camps(seed % 2 ? WHITE : BLACK);
        pos.Knowledge(seed % 4 == 0 ? 40 : 12);
        gTurnCtr = pos.Pick(1, 30);
        PropRc prop = RandomPlayer(pos);
        InfoAr[prop.pos.x][prop.pos.y].object = prop.plType;  // the player's own mark, as Update leaves it
        InfoAr[prop.pos.x][prop.pos.y].camp = nq::gOurCamp;
        InfoAr[prop.pos.x][prop.pos.y].id = prop.id;
        // LiteralValueEndpoint reads gApples, so it has to be set before Seek runs.
        nq::gApples = prop.nbrApples;
        current.prop = prop;

        // BestWay writes its route back into InfoAr, so the literal search goes first and both
        // start from this copy.
        nq::PlaceAr before;
        std::memcpy(&before, &InfoAr, sizeof before);
        LiteralSearch literal{prop};
        literal.route[0] = prop.pos;
        for (int i = 1; i <= 6; ++i) literal.route[i] = PosRc{5, 5};
        // If no route is taken, best still holds the player's own place as cell 0, and the
        // comparison of step 0 below remains valid.
        std::memcpy(&literal.best, &literal.route, sizeof literal.best);
        literal.Seek(0);

        std::memcpy(&InfoAr, &before, sizeof before);
        SetSeed(seed);
        WayAr fast;
        nq::BestWay(prop, fast);

        ASSERT_EQ(nq::gNbrSteps, literal.bestLength) << "seed " << seed;
        for (CARDINAL k = 0; k <= literal.bestLength; ++k) {
            ASSERT_EQ(fast[k].x, literal.best[k].x) << "seed " << seed << " step " << k;
            ASSERT_EQ(fast[k].y, literal.best[k].y) << "seed " << seed << " step " << k;
        }
        ++compared;
        withSteps += literal.bestLength > 0;
    }
    StopConsoleCapture();
    EXPECT_EQ(compared, 300);
    EXPECT_GT(withSteps, 200);  // the positions exercise real searches, not empty ones
}

// Both planners work from the same InfoAr, route and gNbrSteps. The literal one changes none of
// them, so nothing is restored between the two runs.
TEST(NQPutWall, MatchesTheLiteralPlannerOnGeneratedRoutes) {
    static PlRc current;
    gPlNow = &current;
    StartConsoleCapture();
    const CARDINAL sizes[][2] = {{8, 10}, {9, 13}, {10, 18}, {10, 20}, {4, 4}};
    int withWalls = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Position pos(seed * 7919u);
        const auto& size = sizes[seed % 5];
        pos.Arena(size[0], size[1], seed % 2 ? 10 : 30);
        pos.Camps(seed % 3 ? BLACK : WHITE);
        pos.Knowledge(seed % 4 == 0 ? 25 : 6);
        // A random walk as the route (cells may repeat; never through a wall).
        WayAr route{};
        route[0] = PosRc{pos.Pick(1, size[0]), pos.Pick(1, size[1])};
        CARDINAL n = 0;
        // Six draws, not six steps: a draw into a wall is lost, so n ends between 0 and 6. The
        // outer walls keep the walk inside the arena.
        for (CARDINAL k = 1; k <= 6; ++k) {
            const DirEn d = static_cast<DirEn>(pos.Pick(0, 3));
            if (IsWall(route[n], d)) continue;
            route[n + 1] = route[n];
            Move(route[n + 1], d);
            ++n;
        }
        nq::gNbrSteps = static_cast<std::uint8_t>(n);
        const ObjectEn kind = static_cast<ObjectEn>(pos.Pick(EATER, EXPLORER));
        // Zero walls, like a walk of zero steps, takes the literal planner through its early
        // return.
        const CARDINAL walls = pos.Pick(0, 4);

        LiteralPlanner literal{};
        std::memcpy(&literal.route, &route, sizeof route);
        literal.nbrWalls = walls;
        literal.Run(kind);

        nq::PutWallAr fast;
        nq::PutWall(route, kind, walls, fast);
        // Only steps the route really has are compared, and a direction only where a wall is put:
        // without one, the literal planner just leaves UP there.
        for (CARDINAL i = 1; i <= n; ++i) {
            ASSERT_EQ(fast[i].putWall, literal.walls[i].putWall) << "seed " << seed << " step " << i;
            if (fast[i].putWall) {
                ASSERT_EQ(fast[i].wallDir, literal.walls[i].wallDir) << "seed " << seed << " step " << i;
                ++withWalls;
            }
        }
    }
    StopConsoleCapture();
    EXPECT_GT(withWalls, 30);  // the generated routes do lead to walls
}

TEST(NQMoves, RouteBecomesMoveListWithWallTraceLastStepFirst) {
    nq::gDebugLevel = 1;
    nq::gNbrSteps = 3;
    WayAr route{{2, 2}, {2, 3}, {3, 3}, {3, 2}};
    nq::PutWallAr walls{};
    // A wall belongs to the move that arrives at its step: walls[1] goes with the first move, to
    // (2, 3), and walls[3] with the third, to (3, 2). Hence the check i != 1 below, where i counts
    // the moves from 0.
    walls[1] = {true, UP};
    walls[3] = {true, LEFT};
    StartConsoleCapture();
    MoveRc* moves = nq::ChangeArrayToPointer(route, walls);
    const std::string out = StopConsoleCapture();
    EXPECT_EQ(out, " Put wall on pos 3, 2 in that dir : left \n Put wall on pos 2, 3 in that dir : up \n");
    const DirEn expected[] = {RIGHT, DOWN, LEFT};
    int i = 0;
    for (MoveRc* m = moves; m != nullptr; ++i) {
        // Stops a list that is too long before expected is read past its end.
        ASSERT_LT(i, 3);
        EXPECT_EQ(m->dir, expected[i]);
        EXPECT_EQ(m->putWall, i != 1);
        // The list is the caller's to delete, and next must be read before its node goes.
        MoveRc* next = m->next;
        delete m;
        m = next;
    }
    EXPECT_EQ(i, 3);

    StartConsoleCapture();
    // These cells are not neighbours. The call still returns UP, so the value alone does not tell
    // a real UP from an error; only the printed line does.
    EXPECT_EQ(nq::Direction(PosRc{2, 2}, PosRc{4, 4}), UP);
    EXPECT_EQ(StopConsoleCapture(), " Error for RETURNING an invalid series of PosRc; Returned UP \n");
}

}  // namespace

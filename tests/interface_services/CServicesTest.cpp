/*
 * Calls the three C functions through C linkage and compares their results with values worked out
 * by hand or drawn by RandomCard.
 */
#include <gtest/gtest.h>

#include "engine/GLIMEngine.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"

extern "C" {
#include "sdk/glim/glim_services.h"
int c_walk_until_wall(glim_pos start, int dir, glim_pos* end);
uint32_t c_three_draws(void);
int c_refused_step(void);
}

using namespace glim;

// Code written in C sees the same match as the C++ services: the walls, the generator, the edges.
TEST(CServices, CodeInCSeesWhatTheCppServicesSee) {
    glim::test::LoadArena(glim::test::OpenArena(10, 20));
    // Both cells beside the wall carry it; from column 2 the walk then stops at column 7 after 5
    // steps.
    gArena[3][7].walls[RIGHT] = gArena[3][8].walls[LEFT] = true;
    glim_pos end{};
    EXPECT_EQ(c_walk_until_wall(glim_pos{3, 2}, GLIM_RIGHT, &end), 5);
    EXPECT_EQ(end.x, 3u);
    EXPECT_EQ(end.y, 7u);
    EXPECT_EQ(c_walk_until_wall(glim_pos{3, 8}, GLIM_DOWN, &end), 7);
    EXPECT_EQ(end.x, 10u);
    EXPECT_EQ(glim_get_arena_width(), 20u);

    SetSeed(94);
    const CARDINAL a = RandomCard(1, 6), b = RandomCard(1, 6), c = RandomCard(1, 6);
    // Seeding again restarts the sequence, so the C side draws the same three cards.
    SetSeed(94);
    EXPECT_EQ(c_three_draws(), a * 100 + b * 10 + c);
    EXPECT_EQ(c_refused_step(), 1);
}

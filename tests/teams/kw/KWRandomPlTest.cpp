#include <gtest/gtest.h>

#include "support/StandardLib.h"
#include "teams/kw/KWRandomPl.h"
#include "tests/teams/kw/KWTestHelpers.h"

namespace kw {
namespace {

using namespace glim;
using namespace kw::test;
using glim::test::LoadArena;
using glim::test::OpenArena;

TEST(KWRandomPl, TeamRecord) {
    TeamRc team{};
    InitKWRandomPl(team);
    EXPECT_TRUE(SameString(team.name, MakeString("The KW Randoms")));
    for (int kind = EATER; kind <= EXPLORER; ++kind) EXPECT_EQ(team.players[kind], &KWMoveRandom);
    EXPECT_EQ(team.initTeam, &KWInitRandoms);
    EXPECT_EQ(team.endTeam, &KWEndRandoms);
    LoadArena(OpenArena(4, 4));
    EXPECT_EQ(Captured([] { KWInitRandoms(WHITE, MakeString("x")); KWEndRandoms(true); KWEndRandoms(false); }), "");
}

TEST(KWRandomPl, EnclosedPlayerDrawsNineteenTimesAndStands) {
    LoadArena(OpenArena(5, 5));
    for (DirEn d : {UP, RIGHT, DOWN, LEFT}) SetWall(3, 3, d);
    SetSeed(300);
    EXPECT_EQ(KWMoveRandom(Pl(WHITE, EATER, {3, 3}, 6), nullptr), nullptr);
    const CARDINAL after = GetSeed();
    SetSeed(300);
    for (int i = 0; i < 19; ++i) (void)RandomCard(0, 3);
    EXPECT_EQ(after, GetSeed());
}

TEST(KWRandomPl, DeadEndsAndTheWayBack) {
    // Row 2 is a corridor closed at both ends, (2, 2)-(2, 3); the player stands at (2, 2), whose
    // only way out is RIGHT, and (2, 3) is a dead end too: the second step cannot go back.
    LoadArena(OpenArena(4, 5));
    SetWall(2, 2, UP); SetWall(2, 2, DOWN); SetWall(2, 2, LEFT);
    SetWall(2, 3, UP); SetWall(2, 3, DOWN); SetWall(2, 3, RIGHT);
    for (CARDINAL seed = 1; seed < 60; ++seed) {
        SetSeed(seed);
        EXPECT_EQ(Letters(KWMoveRandom(Pl(BLACK, GHOST, {2, 2}, 5), nullptr)), "R") << seed;
    }
}

TEST(KWRandomPl, NeverEntersTheOtherCampsHome) {
    LoadArena(OpenArena(4, 5));
    // A white player at (3, 1) next to black's home (4, 1), walls everywhere else.
    SetWall(3, 1, UP); SetWall(3, 1, RIGHT);
    for (CARDINAL seed = 1; seed < 60; ++seed) {
        SetSeed(seed);
        EXPECT_EQ(KWMoveRandom(Pl(WHITE, EATER, {3, 1}, 6), nullptr), nullptr);
    }
    // A black player may step into its own home.
    bool home = false;
    for (CARDINAL seed = 1; seed < 60 && !home; ++seed) {
        SetSeed(seed);
        home = Letters(KWMoveRandom(Pl(BLACK, EATER, {3, 1}, 1), nullptr)) == "D";
    }
    EXPECT_TRUE(home);
}

TEST(KWRandomPl, ListLengthFollowsTheMoves) {
    LoadArena(OpenArena(10, 20));
    SetSeed(5);
    EXPECT_EQ(Letters(KWMoveRandom(Pl(WHITE, HUNTER, {5, 10}, 5), nullptr)).size(), 5u);
    // The first step is always attempted, even without moves.
    EXPECT_EQ(Letters(KWMoveRandom(Pl(WHITE, HUNTER, {5, 10}, 0), nullptr)).size(), 1u);
}

TEST(KWRandomPl, CommentsOnABadScore) {
    LoadArena(OpenArena(10, 20));
    struct Case { CARDINAL ours, theirs; const char* said; };
    const Case cases[] = {
        {12, 51, "Milliaar... what do we do wrong??\n"},
        {0, 51, "Milliaar... what do we do wrong??\n"},
        {15, 51, "This is going bad.. VERY BAD\n"},
        {20, 51, "This is going bad..\n"},
        {26, 51, ""},
        {0, 50, ""},
    };
    for (const Case& c : cases) {
        gPoints[WHITE] = c.ours;
        gPoints[BLACK] = c.theirs;
        const std::string out = Captured([] { Letters(KWMoveRandom(Pl(WHITE, EATER, {5, 5}, 6), nullptr)); });
        EXPECT_EQ(out, c.said) << c.ours << " " << c.theirs;
    }
}

}  // namespace
}  // namespace kw

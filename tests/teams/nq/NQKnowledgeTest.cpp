// The Nequin's Hackers: how the knowledge array follows the views and the team's own plans.
#include <gtest/gtest.h>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "teams/nq/NQPlayers.h"
#include "teams/nq/NQ_Interface.h"
#include "tests/fixtures/ArenaFixture.h"

namespace {

using namespace glim;
using nq::InfoAr;

// A 4 x 5 arena with a wall under (1, 3); the team plays WHITE.
void Start(CampEn camp = WHITE) {
    test::LoadArena({"+-+-+-+-+-+",
                     "|    |    |",
                     "+ + +-+ + +",
                     "|         |",
                     "+ + + + + +",
                     "|         |",
                     "+ + + + + +",
                     "|         |",
                     "+-+-+-+-+-+"},
                    false);
    TeamRc team;
    nq::InitNQPlayers(team);
    nq::NQInit(camp, MakeString("Other"));
}

ViewRc* Entry(ObjectEn what, CampEn camp, CARDINAL id, PosRc pos, ViewRc* next) {
    return new ViewRc{what, camp, id, pos, next};
}

TEST(NQKnowledge, StartSetsHomeCellsByCamp) {
    Start(BLACK);
    EXPECT_EQ(nq::gTheirHomeCell1, (PosRc{1, 1}));
    EXPECT_EQ(nq::gTheirHomeCell2, (PosRc{1, 5}));
    EXPECT_EQ(nq::gOurHomeCell1, (PosRc{4, 1}));
    EXPECT_EQ(nq::gOurHomeCell2, (PosRc{4, 5}));
}

TEST(NQKnowledge, UpdateForgetsWhatIsSeenAndRecordsEachPlayerOnce) {
    Start();
    static PlRc me;
    me.prop = PropRc{WHITE, EATER, 1, {2, 2}, 6, 2, 0, false};
    gPlNow = &me;
    // Old knowledge: the black ghost 1 at (3, 4), an apple at (2, 3), a mine at (4, 3), our own
    // eater's old mark at (2, 1), a dead black ghost 2 at (3, 1).
    InfoAr[3][4] = nq::PlaceRc{BLACK, GHOST, 1, false, false, false};
    InfoAr[2][3].isApple = true;
    InfoAr[4][3].isMine = true;
    InfoAr[2][1] = nq::PlaceRc{WHITE, EATER, 1, false, false, false};
    InfoAr[3][1] = nq::PlaceRc{BLACK, GHOST, 2, false, false, false};
    for (CARDINAL x = 1; x <= 4; ++x)
        for (CARDINAL y = 1; y <= 5; ++y) gArena[x][y].inView = (x == 2 && y == 3) || (x == 4 && y == 3);
    gPls = nullptr;  // no ghost is alive

    // Seen now: ghost 1 at (1, 4) (not (3, 4) any more) and a mine reported at (4, 4).
    ViewRc* view = Entry(GHOST, BLACK, 1, {1, 4}, Entry(MINE, WHITE, 0, {4, 4}, nullptr));
    nq::Update(me.prop, view);
    while (view) { ViewRc* n = view->next; delete view; view = n; }

    EXPECT_FALSE(InfoAr[2][3].isApple);                 // seen and empty
    EXPECT_TRUE(InfoAr[4][3].isMine);                   // mines are never seen: the knowledge stays
    EXPECT_EQ(InfoAr[2][1].object, NO_EL);              // our eater's old mark
    EXPECT_EQ(InfoAr[3][1].object, NO_EL);              // a ghost no longer alive
    EXPECT_EQ(InfoAr[3][4].object, NO_EL);              // known in one place only
    EXPECT_EQ(InfoAr[1][4].object, GHOST);
    EXPECT_TRUE(InfoAr[4][4].isMine);
    EXPECT_EQ(InfoAr[2][2].object, EATER);
    EXPECT_EQ(nq::gApples, 2u);
}

TEST(NQKnowledge, ChosenRouteIsWrittenBackAndMinesWithoutPlaceAreDropped) {
    Start();
    static PlRc me;
    me.prop = PropRc{WHITE, EXPLORER, 1, {2, 2}, 6, 0, 0, false};
    gPlNow = &me;
    for (auto& row : InfoAr)
        for (auto& c : row) c.isBonus = false;
    // Bonuses everywhere on the way and apples on every other cell: the explorer takes bonuses,
    // but no cell is free for a mine, so the mines of this turn are dropped and the search ends.
    for (CARDINAL x = 1; x <= 4; ++x)
        for (CARDINAL y = 1; y <= 5; ++y) {
            InfoAr[x][y].isApple = true;
            InfoAr[x][y].isBonus = x == 2;
        }
    InfoAr[2][2] = nq::PlaceRc{WHITE, EXPLORER, 1, true, false, false};
    nq::WayAr route;
    StartConsoleCapture();
    nq::BestWay(me.prop, route);
    const std::string out = StopConsoleCapture();
    EXPECT_EQ(out, "");  // no PutMine was made
    ASSERT_GT(nq::gNbrSteps, 0);
    const PosRc end = route[nq::gNbrSteps];
    EXPECT_EQ(InfoAr[end.x][end.y].object, EXPLORER);
    for (CARDINAL k = 0; k <= nq::gNbrSteps; ++k) {
        EXPECT_FALSE(InfoAr[route[k].x][route[k].y].isBonus);
    }
    if (!(end == PosRc{2, 2})) {
        EXPECT_EQ(InfoAr[2][2].object, NO_EL);
    }
}

TEST(NQKnowledge, EndCommentOnlyWhenWinning) {
    Start();
    GameModeRc mode = test::HeadlessMode();
    gMode = mode;
    gPlNow = nullptr;
    StartConsoleCapture();
    nq::NQEnd(false);
    nq::NQEnd(true);
    EXPECT_EQ(StopConsoleCapture(), " The NQ have won; it's a bit of a puzzle, isn't it ?!? \n");
}

}  // namespace

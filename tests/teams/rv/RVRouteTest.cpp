// The Rovalders' route search and the move lists made from its routes.
#include <gtest/gtest.h>

#include "teams/rv/RVwegberekening.h"
#include "tests/teams/rv/RVTestSupport.h"

namespace rv {
namespace {

using namespace glim;
using namespace rv::test;

PropRc Player(CampEn camp, ObjectEn kind, PosRc pos) {
    PropRc p{};
    p.camp = camp;
    p.plType = kind;
    p.id = 1;
    p.pos = pos;
    p.nbrMoves = kind == EATER || kind == EXPLORER ? 6 : 5;
    return p;
}

Place_Information At(CARDINAL x, CARDINAL y, INTEGER points) { return {INTEGER(x), INTEGER(y), points}; }

bool RouteVisits(const Best_Way& r, PosRc p) {
    for (int k = 1; k <= 6; ++k)
        if (r[k].xpos == INTEGER(p.x) && r[k].ypos == INTEGER(p.y)) return true;
    return false;
}

// An apple two steps away is taken at step 2 (1001 - 200 on top of the 19 before it); the rest
// of the route is scored without it, and it is gone from the list.
TEST(RVRoute, AnAppleReachedEarlyIsWorthMoreAndLeavesTheList) {
    LoadForTeam(glim::test::OpenArena(10, 20));
    const PropRc eater = Player(WHITE, EATER, PosRc{5, 8});
    charArena_Pl[5][8].person = 'e';
    ObjectRc* list = Init_Object_Memory(charArena_Pl, APPLE);
    Insert_Object(list, PosRc{5, 10}, 20, APPLE);
    Pl_ArenaAr field{}, danger{};
    Scatter_Object(list, field, charArena_Pl);
    const Best_Way r = Find_Best_Ways(eater, field, danger, charArena_Pl, list);
    EXPECT_EQ(r[1], At(5, 9, 19));
    EXPECT_EQ(r[2], At(5, 10, 1001));
    for (int k = 3; k <= 6; ++k) EXPECT_EQ(r[k].points, 0) << k;
    EXPECT_EQ(ListText(list), "(0,0,0,0) (0,0,0,0) ");
    DisposeLL(list);
}

TEST(RVRoute, APlayerHemmedInHasNoRouteAndNoMoves) {
    LoadForTeam({"+-+-+-+",
                 "|  |  |",
                 "+ +-+ +",
                 "|     |",
                 "+-+-+-+"});
    charArena_Pl[1][1].person = 'O';
    charArena_Pl[2][1].person = 'h';   // below the ghost at (1, 2): our hunter
    charArena_Pl[1][2].person = 'g';
    const PropRc ghost = Player(BLACK, GHOST, PosRc{1, 2});
    ObjectRc* list = Init_Object_Memory(charArena_Pl, EATER);
    Pl_ArenaAr field{}, danger{};
    for (CARDINAL x = 1; x <= 2; ++x)
        for (CARDINAL y = 1; y <= 3; ++y) field[x][y] = 10;
    // (1, 1) is WHITE's home: closed to a BLACK ghost; (1, 3) is behind a wall.
    const Best_Way r = Find_Best_Ways(ghost, field, danger, charArena_Pl, list);
    EXPECT_TRUE(IsEmptyRoute(r));
    EXPECT_EQ(omzetting_in_pointer(r, ghost), nullptr);
    DisposeLL(list);
}

TEST(RVRoute, OpposingHomeNeverEnteredOwnHomeAlwaysOpen) {
    LoadForTeam(glim::test::OpenArena(6, 8), WHITE);
    // A strong pull on WHITE's home (1, 1), where an enemy letter is remembered, and on BLACK's
    // home (6, 1).
    charArena_Pl[1][1].person = 'G';
    ObjectRc* list = Init_Object_Memory(charArena_Pl, APPLE);
    Insert_Object(list, PosRc{1, 1}, 30, NO_EL);
    Insert_Object(list, PosRc{6, 1}, 30, NO_EL);
    Pl_ArenaAr field{}, danger{};
    Scatter_Object(list, field, charArena_Pl);

    ObjectRc* copy = CopyList(list);
    const Best_Way black = Find_Best_Ways(Player(BLACK, EATER, PosRc{2, 1}), field, danger, charArena_Pl, copy);
    EXPECT_FALSE(RouteVisits(black, PosRc{1, 1}));
    EXPECT_TRUE(RouteVisits(black, PosRc{6, 1}));
    DisposeLL(copy);

    const Best_Way white = Find_Best_Ways(Player(WHITE, EATER, PosRc{5, 1}), field, danger, charArena_Pl, list);
    EXPECT_FALSE(RouteVisits(white, PosRc{6, 1}));
    EXPECT_TRUE(RouteVisits(white, PosRc{1, 1}));
    DisposeLL(list);
}

// Only the end cell of a candidate is checked against the danger map; when no safe candidate
// scores, the best full-length route is taken even if it ends in danger.
TEST(RVRoute, RoutesEndOutsideDangerWhileThatScores) {
    LoadForTeam(glim::test::OpenArena(10, 20), WHITE);
    charArena_Pl[5][5].person = 'e';
    charArena_Pl[5][12].person = 'G';
    ObjectRc* apples = Init_Object_Memory(charArena_Pl, APPLE);
    Insert_Object(apples, PosRc{5, 7}, 20, APPLE);
    Pl_ArenaAr field{};
    Scatter_Object(apples, field, charArena_Pl);
    ObjectRc* ghosts = Init_Object_Memory(charArena_Pl, GHOST);
    const PropRc eater = Player(WHITE, EATER, PosRc{5, 5});
    const Pl_ArenaAr danger = Gevaarzone(eater, ghosts, charArena_Pl);
    ASSERT_EQ(danger[5][7], -1);   // the apple is within the ghost's reach
    ASSERT_EQ(danger[5][6], 0);

    const Best_Way r = Find_Best_Ways(eater, field, danger, charArena_Pl, apples);
    ASSERT_FALSE(IsEmptyRoute(r));
    const PosRc end = Geef_Eindpositie(r);
    EXPECT_NE(danger[end.x][end.y], -1);
    EXPECT_TRUE(RouteVisits(r, PosRc{5, 7}));   // it still goes through the apple

    EXPECT_EQ(ListText(apples), "(0,0,0,0) (0,0,0,0) ");

    // Everything within reach of the ghost: the best full-length route, ending in danger.
    Pl_ArenaAr allDanger{};
    for (CARDINAL x = 1; x <= 10; ++x)
        for (CARDINAL y = 1; y <= 20; ++y) allDanger[x][y] = -1;
    Insert_Object(apples, PosRc{5, 7}, 20, APPLE);
    Scatter_Object(apples, field, charArena_Pl);
    const Best_Way full = Find_Best_Ways(eater, field, allDanger, charArena_Pl, apples);
    EXPECT_NE(full[6].xpos, 0);
    DisposeLL(apples);
    DisposeLL(ghosts);
}

TEST(RVRoute, MoveListsAndEndPositions) {
    Best_Way r{};
    r[1] = At(5, 4, 3);
    r[2] = At(4, 4, 3);
    r[3] = At(4, 5, 3);
    PropRc eater{};
    eater.pos = PosRc{5, 5};
    eater.nbrMoves = 6;
    MoveRc* moves = omzetting_in_pointer(r, eater);
    std::string dirs;
    int links = 0;
    for (MoveRc* m = moves; m != nullptr; m = m->next, ++links) {
        dirs += "URDL"[m->dir];
        EXPECT_FALSE(m->putWall);
        EXPECT_EQ(m->putWallDir, DOWN);
    }
    EXPECT_EQ(dirs, "LUR");
    EXPECT_EQ(Geef_Eindpositie(r), (PosRc{4, 5}));
    while (moves != nullptr) { MoveRc* n = moves->next; delete moves; moves = n; }

    // A full route: six links for an eater, five for a ghost; the end is step 6.
    for (int k = 4; k <= 6; ++k) r[k] = At(4, 2 + k, 1);
    EXPECT_EQ(Geef_Eindpositie(r), (PosRc{4, 8}));
    for (CARDINAL n : {6u, 5u}) {
        eater.nbrMoves = n;
        moves = omzetting_in_pointer(r, eater);
        CARDINAL count = 0;
        for (MoveRc* m = moves; m != nullptr; m = m->next) ++count;
        EXPECT_EQ(count, n);
        while (moves != nullptr) { MoveRc* next = moves->next; delete moves; moves = next; }
    }
    EXPECT_EQ(omzetting_in_pointer(Best_Way{}, eater), nullptr);
}

}  // namespace
}  // namespace rv

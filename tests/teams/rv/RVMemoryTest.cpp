// The Rovalders' memory, object lists, attraction fields and danger maps.
#include <gtest/gtest.h>

#include "tests/teams/rv/RVTestSupport.h"

namespace rv {
namespace {

using namespace glim;
using namespace rv::test;

PosRc P(CARDINAL x, CARDINAL y) { return PosRc{x, y}; }

TEST(RVMemory, VullenWritesTheViewAndKeepsKnownMines) {
    LoadForTeam(glim::test::OpenArena(4, 6));
    charArena_Pl[2][2] = {'m', 'G', 7};   // seen now: the ghost goes, the mine stays
    charArena_Pl[2][3] = {'b', 'O', 4};   // seen now, empty: forgotten
    charArena_Pl[4][6] = {'a', 'E', 9};   // not seen: kept as it was
    for (CARDINAL x = 1; x <= 4; ++x)
        for (CARDINAL y = 1; y <= 6; ++y) gArena[x][y].inView = !(x == 4 && y == 6);
    ViewRc* v3 = new ViewRc{MINE, WHITE, 0, P(3, 3), nullptr};
    ViewRc* v2 = new ViewRc{GHOST, BLACK, 2, P(1, 5), v3};
    ViewRc* v1 = new ViewRc{HUNTER, WHITE, 1, P(3, 4), v2};
    ViewRc* view = new ViewRc{APPLE, WHITE, 0, P(3, 4), v1};
    PropRc prop{};
    prop.camp = WHITE;
    Vullen(prop, view, charArena_Pl);
    DisposeView(view);
    EXPECT_EQ(view, nullptr);

    const struct { PosRc pos; char object, person; CARDINAL status; } expected[] = {
        {P(2, 2), 'm', 'O', 0}, {P(2, 3), 'O', 'O', 0}, {P(4, 6), 'a', 'E', 9},
        {P(3, 4), 'a', 'h', 0}, {P(1, 5), 'O', 'G', 0}, {P(3, 3), 'm', 'O', 0},
    };
    for (const auto& e : expected) {
        const OurArenaRc& c = charArena_Pl[e.pos.x][e.pos.y];
        EXPECT_EQ(c.object, e.object) << e.pos.x << "," << e.pos.y;
        EXPECT_EQ(c.person, e.person) << e.pos.x << "," << e.pos.y;
        EXPECT_EQ(c.status, e.status) << e.pos.x << "," << e.pos.y;
    }
}

TEST(RVMemory, ObjectListsInRowOrderWithTheirStrengths) {
    LoadForTeam(glim::test::OpenArena(3, 4));
    charArena_Pl[1][3] = {'A', 'E', 0};
    charArena_Pl[2][1] = {'m', 'X', 6};
    charArena_Pl[3][2] = {'a', 'G', 0};
    charArena_Pl[3][4] = {'B', 'H', 0};
    charArena_Pl[2][2] = {'b', 'e', 0};   // our own eater is never listed
    const struct { ObjectEn kind; const char* list; } cases[] = {
        {APPLE, "(0,0,0,0) (1,3,20,1) (3,2,20,1) (0,0,0,0) "},
        {BONUS, "(0,0,0,0) (2,2,20,2) (3,4,20,2) (0,0,0,0) "},
        {MINE, "(0,0,0,0) (2,1,6,3) (0,0,0,0) "},
        {EATER, "(0,0,0,0) (1,3,25,4) (0,0,0,0) "},
        {GHOST, "(0,0,0,0) (3,2,20,5) (0,0,0,0) "},
        {HUNTER, "(0,0,0,0) (3,4,20,6) (0,0,0,0) "},
        {EXPLORER, "(0,0,0,0) (2,1,25,7) (0,0,0,0) "},
    };
    for (const auto& c : cases) {
        ObjectRc* list = Init_Object_Memory(charArena_Pl, c.kind);
        EXPECT_EQ(ListText(list), c.list) << int(c.kind);
        DisposeLL(list);
    }

    // Joined lists get a head of strength 5; inserted nodes follow the head; new strengths go
    // to every node on the cell.
    ObjectRc* joined = Schakelaaneen(Init_Object_Memory(charArena_Pl, EATER), Init_Object_Memory(charArena_Pl, EXPLORER));
    Insert_Object(joined, P(3, 1), 40, NO_EL);
    ScatterAndereWaarde(30, 2, 1, joined);
    ScatterAndereWaarde(99, 0, 0, joined);
    EXPECT_EQ(ListText(joined), "(0,0,5,0) (3,1,40,0) (1,3,25,4) (2,1,30,7) (0,0,0,0) ");
    DisposeLL(joined);
    EXPECT_EQ(joined, nullptr);
}

// Passability by the person letter, then the home override by our camp (WHITE: row 1).
TEST(RVMemory, PassabilityTables) {
    LoadForTeam(glim::test::OpenArena(4, 5), WHITE);
    struct Case { ObjectEn kind; const char* ons; const char* hun; };
    // One character per letter of "OeghxEGHX": passable (1) or not (0).
    const Case cases[] = {
        {NO_EL, "100000000", nullptr},          {APPLE, "100000000", nullptr},
        {BONUS, "100000000", nullptr},          {EATER, "110000000", "100001000"},
        {GHOST, "100001001", "110011100"},      {HUNTER, "100100100", "101001110"},
        {EXPLORER, "100010000", "100000111"},
    };
    const char letters[] = "OeghxEGHX";
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 9; ++i) {
            charArena_Pl[2][3].person = letters[i];
            EXPECT_EQ(IsVakjeToegankelijkVoorOns(c.kind, P(2, 3), charArena_Pl), c.ons[i] == '1')
                << "ons kind " << int(c.kind) << " letter " << letters[i];
            if (c.hun != nullptr) {
                EXPECT_EQ(IsVakjeToegankelijkVoorHun(c.kind, P(2, 3), charArena_Pl), c.hun[i] == '1')
                    << "hun kind " << int(c.kind) << " letter " << letters[i];
            }
        }
    }
    // Our home cells let our attraction through and keep their players out, whatever is there.
    charArena_Pl[1][5].person = 'G';
    charArena_Pl[4][1].person = 'O';
    EXPECT_TRUE(IsVakjeToegankelijkVoorOns(EATER, P(1, 5), charArena_Pl));
    EXPECT_FALSE(IsVakjeToegankelijkVoorOns(APPLE, P(4, 1), charArena_Pl));
    EXPECT_FALSE(IsVakjeToegankelijkVoorHun(GHOST, P(1, 5), charArena_Pl));
    EXPECT_TRUE(IsVakjeToegankelijkVoorHun(EATER, P(4, 1), charArena_Pl));
}

TEST(RVMemory, AnAppleAttractsThroughTheOpenArena) {
    LoadForTeam(glim::test::OpenArena(10, 20));
    ObjectRc* list = new ObjectRc{5, 10, 20, APPLE, nullptr};
    Pl_ArenaAr f{};
    Scatter_Object(list, f, charArena_Pl);
    EXPECT_EQ(f[5][10], 1001);
    EXPECT_EQ(f[5][11], 19);
    EXPECT_EQ(f[5][12], 18);
    EXPECT_EQ(f[6][12], 17);
    EXPECT_EQ(f[5][2], 12);
    EXPECT_EQ(f[1][20], 6);   // 14 steps away
    DisposeLL(list);
}

// Values of 1 go no farther; a cell that stops the kind gets its value but passes none on; an
// object already in the field stops the attraction of objects spread after it.
TEST(RVMemory, SpreadStopsAtOneAtClosedCellsAndAtEarlierObjects) {
    LoadForTeam({"+-+-+-+-+-+-+",
                 "|           |",
                 "+-+-+-+-+-+-+"});
    Pl_ArenaAr f{};
    ObjectRc* weak = new ObjectRc{1, 1, 3, NO_EL, nullptr};
    Scatter_Object(weak, f, charArena_Pl);
    EXPECT_EQ((std::vector<INTEGER>{f[1][1], f[1][2], f[1][3], f[1][4]}), (std::vector<INTEGER>{1001, 2, 1, 0}));
    DisposeLL(weak);

    charArena_Pl[1][3].person = 'G';
    ObjectRc* apple = new ObjectRc{1, 5, 20, APPLE, nullptr};
    Scatter_Object(apple, f, charArena_Pl);
    EXPECT_EQ((std::vector<INTEGER>{f[1][1], f[1][2], f[1][3], f[1][4], f[1][6]}),
              (std::vector<INTEGER>{0, 0, 18, 19, 19}));
    DisposeLL(apple);
    charArena_Pl[1][3].person = 'O';

    // (1, 2) first, then (1, 5): the second is stopped at the first's 1001, so (1, 1) hears only
    // the first. (1, 5) spread first passes through (1, 2) before it becomes an object.
    ObjectRc* a = new ObjectRc{0, 0, 0, NO_EL, new ObjectRc{1, 2, 5, NO_EL, new ObjectRc{1, 5, 20, NO_EL, nullptr}}};
    Scatter_Object(a, f, charArena_Pl);
    EXPECT_EQ(f[1][1], 4);
    ObjectRc* b = new ObjectRc{0, 0, 0, NO_EL, new ObjectRc{1, 5, 20, NO_EL, new ObjectRc{1, 2, 5, NO_EL, nullptr}}};
    Scatter_Object(b, f, charArena_Pl);
    EXPECT_EQ(f[1][1], 16);
    DisposeLL(a);
    DisposeLL(b);
}

TEST(RVMemory, DangerMapsByKindWithSafeHomes) {
    LoadForTeam(glim::test::OpenArena(10, 20), WHITE);
    charArena_Pl[2][3].person = 'G';
    charArena_Pl[8][8].person = 'H';
    ObjectRc* list = Schakelaaneen(Schakelaaneen(Init_Object_Memory(charArena_Pl, GHOST),
                                                 Init_Object_Memory(charArena_Pl, HUNTER)),
                                   new ObjectRc{9, 15, 3, MINE, nullptr});
    PropRc eater{};
    eater.camp = WHITE;
    eater.plType = EATER;
    const Pl_ArenaAr forEater = Gevaarzone(eater, list, charArena_Pl);
    EXPECT_EQ(forEater[2][3], -1);
    EXPECT_EQ(forEater[2][8], -1);   // 5 steps from the ghost
    EXPECT_EQ(forEater[2][9], 0);    // 6 steps
    EXPECT_EQ(forEater[1][1], 0);    // our home, within reach but never dangerous
    EXPECT_EQ(forEater[8][8], 0);    // hunters do not threaten an eater
    EXPECT_EQ(forEater[9][15], -1);  // mine

    PropRc ghost = eater;
    ghost.plType = GHOST;
    const Pl_ArenaAr forGhost = Gevaarzone(ghost, list, charArena_Pl);
    EXPECT_EQ(forGhost[2][3], 0);
    EXPECT_EQ(forGhost[8][3], -1);
    EXPECT_EQ(forGhost[10][20], 0);  // not ours, not in reach
    EXPECT_EQ(forGhost[9][15], -1);
    DisposeLL(list);

    // A remembered own player stops the enemy: a hunter cannot pass our explorer.
    charArena_Pl[8][9].person = 'x';
    charArena_Pl[7][8].person = 'x';
    charArena_Pl[9][8].person = 'x';
    charArena_Pl[8][7].person = 'x';
    Pl_ArenaAr f{};
    Scatterneg(8, 8, 5, HUNTER, f, charArena_Pl);
    int marked = 0;
    for (CARDINAL x = 1; x <= 10; ++x)
        for (CARDINAL y = 1; y <= 20; ++y) marked += f[x][y] == -1;
    EXPECT_EQ(marked, 1);
}

TEST(RVMemory, DeleteScatterTakesTheObjectOutAndSpreadsTheRest) {
    LoadForTeam(glim::test::OpenArena(5, 8));
    ObjectRc* list = Init_Object_Memory(charArena_Pl, APPLE);   // empty: head and tail
    Insert_Object(list, P(2, 2), 20, APPLE);
    Insert_Object(list, P(4, 7), 20, APPLE);
    const Pl_ArenaAr f = Delete_Scatter(list, P(2, 2));
    EXPECT_EQ(ListText(list), "(0,0,0,0) (4,7,20,1) (0,0,0,0) ");
    EXPECT_EQ(f[4][7], 1001);
    EXPECT_EQ(f[2][2], 13);
    DisposeLL(list);

    // A node without a successor cannot take itself out: it stays, and so does its attraction.
    ObjectRc* single = new ObjectRc{3, 3, 30, NO_EL, nullptr};
    const Pl_ArenaAr g = Delete_Scatter(single, P(3, 3));
    EXPECT_EQ(ListText(single), "(3,3,30,0) ");
    EXPECT_EQ(g[3][3], 1001);
    DisposeLL(single);
}

}  // namespace
}  // namespace rv

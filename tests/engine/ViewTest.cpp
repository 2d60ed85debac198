#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/GLIMEngine.h"
#include "tests/fixtures/ArenaFixture.h"

using namespace glim;
using glim::test::LoadArena;
using glim::test::OpenArena;

namespace {

struct Entry {
    ObjectEn what;
    CampEn camp;
    CARDINAL id;
    PosRc pos;
    bool operator==(const Entry& o) const {
        return what == o.what && camp == o.camp && id == o.id && pos == o.pos;
    }
};

// Takes the list apart (it is the receiver's to release) and returns its entries in order.
std::vector<Entry> Release(ViewRc* v) {
    std::vector<Entry> out;
    while (v != nullptr) {
        out.push_back({v->what, v->camp, v->id, v->pos});
        ViewRc* next = v->next;
        delete v;
        v = next;
    }
    return out;
}

std::set<std::pair<CARDINAL, CARDINAL>> CellsInView() {
    std::set<std::pair<CARDINAL, CARDINAL>> cells;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y)
            if (gArena[x][y].inView) cells.insert({x, y});
    return cells;
}

}  // namespace

TEST(View, OpenArenaFromCorner) {
    LoadArena(OpenArena(10, 20));
    ViewRc* waiting = nullptr;
    Release(CalculateView({1, 1}, EATER, waiting));
    EXPECT_TRUE(gArena[1][20].inView);
    EXPECT_TRUE(gArena[10][1].inView);
    EXPECT_TRUE(gArena[4][5].inView);
    EXPECT_FALSE(gArena[4][6].inView);
    EXPECT_TRUE(EngineIsInView({1, 1}, {4, 5}));
    EXPECT_FALSE(EngineIsInView({1, 1}, {4, 6}));
}

// In an open arena the list computation and the pairwise test agree for every pair of cells.
TEST(View, ListAndPairTestAgreeInOpenArenas) {
    for (auto [h, w] : {std::pair{10, 20}, std::pair{7, 9}}) {
        LoadArena(OpenArena(h, w));
        for (CARDINAL x1 = 1; x1 <= gArenaHeight; ++x1) {
            for (CARDINAL y1 = 1; y1 <= gArenaWidth; ++y1) {
                ViewRc* waiting = nullptr;
                Release(CalculateView({x1, y1}, GHOST, waiting));
                for (CARDINAL x2 = 1; x2 <= gArenaHeight; ++x2)
                    for (CARDINAL y2 = 1; y2 <= gArenaWidth; ++y2)
                        ASSERT_EQ(gArena[x2][y2].inView, EngineIsInView({x1, y1}, {x2, y2}))
                            << x1 << "," << y1 << " -> " << x2 << "," << y2;
            }
        }
    }
}

TEST(View, ClosedCellSeesOnlyItselfAndWaitingEntries) {
    LoadArena({"+-+-+-+",
               "|   | |",
               "+ +-+ +",
               "|     |",
               "+-+-+-+"});
    gArena[1][2].walls[LEFT] = gArena[1][1].walls[RIGHT] = true;
    // (1, 2) is now closed on all four sides.
    ViewRc* waiting = new ViewRc{MINE, WHITE, 0, {2, 2}, nullptr};
    const auto list = Release(CalculateView({1, 2}, EXPLORER, waiting));
    EXPECT_EQ(waiting, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Entry{MINE, WHITE, 0, {2, 2}}));
    EXPECT_EQ(CellsInView(), (std::set<std::pair<CARDINAL, CARDINAL>>{{1, 2}}));
}

TEST(View, EntriesAndOrder) {
    LoadArena({"+-+-+-+-+",
               "|E a    |",
               "+ + + + +",
               "|  g   X|",
               "+ + + + +",
               "|      m|",
               "+-+-+-+-+"});
    CreatePl(nullptr, WHITE, EATER, 1, 1);
    CreatePl(nullptr, BLACK, GHOST, 2, 2);
    CreatePl(nullptr, WHITE, EXPLORER, 2, 4);
    PutElInArena(APPLE, {1, 2});
    PutElInArena(APPLE, {2, 2});  // apple and opponent on one cell
    PutElInArena(MINE, {3, 4});
    ViewRc* waiting = new ViewRc{MINE, WHITE, 0, {3, 3}, nullptr};
    const auto list = Release(CalculateView({1, 1}, EATER, waiting));
    // Discovery order from (1, 1): own cell; up (nothing); right: (1, 2) apple ... ; the list is
    // in reverse order of discovery, the mine that was waiting stays last, the mine seen is not
    // listed, and on (2, 2) the apple's entry comes before the ghost's.
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list.back(), (Entry{MINE, WHITE, 0, {3, 3}}));
    auto find = [&](Entry e) { return std::find(list.begin(), list.end(), e) - list.begin(); };
    const auto apple22 = find({APPLE, WHITE, 0, {2, 2}});
    const auto ghost = find({GHOST, BLACK, 1, {2, 2}});
    ASSERT_LT(ghost, static_cast<long>(list.size()));
    EXPECT_EQ(apple22 + 1, ghost);
    EXPECT_LT(find({EXPLORER, WHITE, 1, {2, 4}}), static_cast<long>(list.size()));
    EXPECT_LT(find({APPLE, WHITE, 0, {1, 2}}), static_cast<long>(list.size()));
    for (const Entry& e : list) {
        EXPECT_FALSE(e.what == EATER && e.camp == WHITE) << "the viewer is not in its own list";
        if (e.what == MINE) {
            EXPECT_EQ(e.pos, (PosRc{3, 3}));
        }
    }
    EXPECT_EQ(list.size(), 5u);
}

TEST(View, WallsBlockSight) {
    LoadArena({"+-+-+-+-+",
               "|   |   |",
               "+ + + + +",
               "|       |",
               "+-+-+-+-+"});
    EXPECT_FALSE(EngineIsInView({1, 2}, {1, 3}));
    EXPECT_FALSE(EngineIsInView({1, 3}, {1, 2}));
    EXPECT_FALSE(EngineIsInView({1, 1}, {1, 4}));
    EXPECT_TRUE(EngineIsInView({1, 3}, {1, 4}));
    EXPECT_TRUE(EngineIsInView({2, 2}, {2, 2}));
    ViewRc* waiting = nullptr;
    Release(CalculateView({1, 2}, HUNTER, waiting));
    EXPECT_FALSE(gArena[1][3].inView);
    // The wall on the viewer's own side blocks the lines that would start through it: the
    // pairwise test starts every line along the longer distance, the list reaches (2, 3) by a
    // line cast sideways from (2, 2), so only in an open arena do the two always agree.
    EXPECT_FALSE(EngineIsInView({1, 2}, {2, 3}));
    EXPECT_TRUE(gArena[2][3].inView);
    EXPECT_FALSE(EngineIsInView({1, 2}, {2, 4}));
}

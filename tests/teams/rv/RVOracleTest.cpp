// The fast spreads and route search against the literal ones, on many generated positions.
#include <gtest/gtest.h>

#include "tests/teams/rv/RVLiteral.h"
#include "tests/teams/rv/RVTestSupport.h"

namespace rv {
namespace {

using namespace glim;
using namespace rv::test;

const std::vector<ObjectEn> ALL_KINDS{NO_EL, APPLE, BONUS, EATER, GHOST, HUNTER, EXPLORER};

struct Shape {
    int h, w;
    double walls, persons, objects;
};
const Shape SHAPES[] = {
    {10, 20, 0.0, 0.0, 0.0}, {10, 20, 0.15, 0.05, 0.1}, {10, 20, 0.35, 0.15, 0.2},
    {7, 12, 0.25, 0.3, 0.3}, {3, 5, 0.2, 0.2, 0.2},     {10, 20, 0.5, 0.4, 0.1},
};

TEST(RVOracle, AttractionFieldsMatchTheDepthFirstSpread) {
    std::mt19937 rng(11);
    int cases = 0;
    for (const Shape& sh : SHAPES) {
        for (int i = 0; i < 25; ++i, ++cases) {
            LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), i % 2 ? BLACK : WHITE);
            RandomMemory(rng, sh.persons, sh.objects);
            ObjectRc* list = RandomList(rng, 1 + int(rng() % 6), ALL_KINDS, {5, 10, 20, 25, 30});
            Pl_ArenaAr fast{}, slow{};
            Scatter_Object(list, fast, charArena_Pl);
            literal::Scatter_Object(list, slow, charArena_Pl);
            ASSERT_EQ(fast, slow) << "case " << cases << "\n" << ListText(list) << "\nfast\n"
                                  << FieldText(fast) << "literal\n" << FieldText(slow);
            DisposeLL(list);
        }
    }
}

// One spread into a field that already holds values: only cells below the spread's value are
// spread through, so what the field held before decides as much as the walls.
TEST(RVOracle, OneSpreadIntoAFilledFieldMatches) {
    std::mt19937 rng(12);
    for (int i = 0; i < 300; ++i) {
        const Shape& sh = SHAPES[i % 6];
        LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), WHITE);
        RandomMemory(rng, sh.persons, sh.objects);
        Pl_ArenaAr start{};
        for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x)
            for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) start[x][y] = INTEGER(rng() % 3 == 0 ? rng() % 30 : 0);
        const PosRc o = RandomCell(rng);
        const INTEGER S = INTEGER(1 + rng() % 30);
        const ObjectEn kind = ALL_KINDS[rng() % ALL_KINDS.size()];
        Pl_ArenaAr fast = start, slow = start;
        Scatter(o.x, o.y, S, kind, fast, charArena_Pl);
        literal::Scatter(o.x, o.y, S, kind, slow, charArena_Pl);
        ASSERT_EQ(fast, slow) << "case " << i << " origin " << o.x << "," << o.y << " S " << S << "\nstart\n"
                              << FieldText(start) << "fast\n" << FieldText(fast) << "literal\n" << FieldText(slow);
    }
}

TEST(RVOracle, DangerMapsMatchEveryWalk) {
    std::mt19937 rng(13);
    for (int i = 0; i < 240; ++i) {
        const Shape& sh = SHAPES[i % 6];
        LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), i % 3 ? WHITE : BLACK);
        RandomMemory(rng, sh.persons, sh.objects);
        ObjectRc* list = RandomList(rng, 1 + int(rng() % 5), {GHOST, HUNTER, MINE, EATER}, {0, 3, 20});
        PropRc prop{};
        prop.camp = i % 2 ? BLACK : WHITE;
        prop.plType = ObjectEn(EATER + i % 4);
        EXPECT_EQ(Gevaarzone(prop, list, charArena_Pl), literal::Gevaarzone(prop, list, charArena_Pl))
            << "case " << i << "\n" << ListText(list);
        DisposeLL(list);
    }
}

std::string RouteText(const Best_Way& route) {
    std::string s;
    for (int k = 1; k <= 6; ++k) {
        s.append("(").append(std::to_string(route[k].xpos)).append(",").append(std::to_string(route[k].ypos));
        s.append(",").append(std::to_string(route[k].points)).append(") ");
    }
    return s;
}

const literal::SpreadProc TEAM_SPREAD = static_cast<literal::SpreadProc>(&Scatter_Object);

// A whole route search on one generated position: the chosen route and what is left of the
// object list must be the literal search's.
void CompareSearch(std::mt19937& rng, const Shape& sh, int caseNo, bool fieldOfOtherList,
                   literal::SpreadProc spread) {
    LoadForTeam(RandomArena(rng, sh.h, sh.w, sh.walls), caseNo % 2 ? BLACK : WHITE);
    RandomMemory(rng, sh.persons, sh.objects);
    PropRc prop{};
    prop.camp = caseNo % 3 ? WHITE : BLACK;
    prop.plType = ObjectEn(EATER + caseNo % 4);
    prop.nbrMoves = prop.plType == EATER || prop.plType == EXPLORER ? 6 : 5;
    do {
        prop.pos = RandomCell(rng);
    } while (IsOppositeHome(prop.camp, prop.pos));
    prop.id = 1 + rng() % 4;
    static const char OWN[4] = {'e', 'g', 'h', 'x'};
    charArena_Pl[prop.pos.x][prop.pos.y].person = OWN[prop.plType - EATER];

    ObjectRc* list = RandomList(rng, int(rng() % 8), ALL_KINDS, {5, 20, 25, 30});
    Pl_ArenaAr points{};
    if (fieldOfOtherList) {
        // The field may come from more objects than the list holds (a temporary target).
        ObjectRc* other = RandomList(rng, 1 + int(rng() % 2), {APPLE, NO_EL}, {25, 30});
        Scatter_Object(other, points, charArena_Pl);
        DisposeLL(other);
    } else {
        Scatter_Object(list, points, charArena_Pl);
    }
    ObjectRc* dangerList = RandomList(rng, int(rng() % 3), {GHOST, MINE, HUNTER}, {0});
    const Pl_ArenaAr danger = Gevaarzone(prop, dangerList, charArena_Pl);
    DisposeLL(dangerList);

    ObjectRc* fastList = CopyList(list);
    ObjectRc* slowList = list;
    const Best_Way fast = Find_Best_Ways(prop, points, danger, charArena_Pl, fastList);
    const Best_Way slow = literal::Find_Best_Ways(prop, points, danger, charArena_Pl, slowList, spread);
    ASSERT_EQ(fast, slow) << "case " << caseNo << " literal route " << RouteText(slow);
    ASSERT_EQ(ListText(fastList), ListText(slowList)) << "case " << caseNo;
    DisposeLL(fastList);
    DisposeLL(slowList);
}

// The search's own logic (frames, fields replaced when an object is reached, the slots) on many
// positions, with the team's spread for the fields of the shortened list.
TEST(RVOracle, RouteSearchMatchesTheExhaustiveSearch) {
    std::mt19937 rng(14);
    for (int i = 0; i < 1500; ++i) CompareSearch(rng, SHAPES[i % 6], i, false, TEAM_SPREAD);
}

TEST(RVOracle, RouteSearchMatchesWhenTheFieldHoldsMoreThanTheList) {
    std::mt19937 rng(15);
    for (int i = 0; i < 500; ++i) CompareSearch(rng, SHAPES[i % 6], i, true, TEAM_SPREAD);
}

// The whole literal algorithm, depth-first spreads included, on fewer positions.
TEST(RVOracle, RouteSearchMatchesTheWholeLiteralAlgorithm) {
    std::mt19937 rng(16);
    for (int i = 0; i < 60; ++i) CompareSearch(rng, SHAPES[i % 6], i, i % 4 == 3, literal::Scatter_Object);
}

}  // namespace
}  // namespace rv

// The team kit (<glim/TeamKit.h>) and DisposeView of <glim/GLIMTeam.h>, as a team uses them: lists
// released and built as the engine expects (every link deleted exactly once), the home cells the
// services agree with, and searches over a small arena whose walls force a detour and shut one
// cell in, with the walls given by the IsWall service, by a WallMap and by a predicate.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glim/TeamKit.h>

#include "tests/fixtures/ArenaFixture.h"

// operator new below hands out std::malloc's blocks, which operator delete gives back to std::free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The allocations of this program are counted (gLive: made and not yet deleted), and the deletes
// of a few watched blocks, so a test sees what a call released and what it left behind.
namespace {
std::atomic<long> gLive{0};
constexpr int WATCH_MAX = 16;
void* gWatched[WATCH_MAX];
int gWatchedDeletes[WATCH_MAX];
int gNbrWatched = 0;

void Deleted(void* p) {
    if (p == nullptr) return;
    --gLive;
    for (int i = 0; i < gNbrWatched; ++i) {
        if (gWatched[i] == p) ++gWatchedDeletes[i];
    }
}
}  // namespace
void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    ++gLive;
    return p;
}
void operator delete(void* p) noexcept {
    Deleted(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Deleted(p);
    std::free(p);
}

// A team of the kind many are written: its own DisposeView in its own namespace, beside the
// one of the team headers, called unqualified.
namespace ownteam {
using namespace glim;
int gOwnCalls = 0;
void DisposeView(ViewRc* view) {
    ++gOwnCalls;
    glim::DisposeView(view);
}
void Behave(ViewRc* view) { DisposeView(view); }
}  // namespace ownteam

namespace {

using namespace glim;

// Watches the links of a list from now on (deletes counted per link).
template <typename Link>
void WatchList(const Link* first) {
    gNbrWatched = 0;
    for (; first != nullptr && gNbrWatched < WATCH_MAX; first = first->next) {
        gWatchedDeletes[gNbrWatched] = 0;
        gWatched[gNbrWatched++] = const_cast<Link*>(first);
    }
}

// How many of the watched links were deleted exactly once (the others never, or twice).
int WatchedDeletedOnce() {
    int once = 0;
    for (int i = 0; i < gNbrWatched; ++i) once += gWatchedDeletes[i] == 1 ? 1 : 0;
    gNbrWatched = 0;
    return once;
}

// A new list of the entries, in order, as the engine hands one over.
ViewRc* NewView(const std::vector<ViewRc>& entries) {
    ViewRc* first = nullptr;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) first = new ViewRc{e->what, e->camp, e->id, e->pos, first};
    return first;
}

std::string Script(const MoveRc* m) {
    const char letters[] = "URDL";
    std::string s;
    for (; m != nullptr; m = m->next) {
        s += letters[m->dir];
        if (m->putWall) s += std::string("+") + letters[m->putWallDir];
    }
    return s;
}

std::string Letters(const std::vector<DirEn>& route) {
    const char letters[] = "URDL";
    std::string s;
    for (const DirEn d : route) s += letters[d];
    return s;
}

const std::vector<ViewRc> SEEN{
    {APPLE, WHITE, 0, {2, 3}, nullptr},  {GHOST, BLACK, 1, {4, 4}, nullptr},  {EATER, WHITE, 1, {1, 1}, nullptr},
    {GHOST, BLACK, 2, {5, 6}, nullptr},  {GHOST, WHITE, 1, {3, 3}, nullptr},  {APPLE, WHITE, 0, {7, 8}, nullptr},
    {MINE, WHITE, 0, {9, 9}, nullptr},
};

TEST(TeamKitView, TakeViewCopiesInOrderAndDeletesEveryEntryOnce) {
    ViewRc* view = NewView(SEEN);
    WatchList(view);
    const std::vector<ViewRc> seen = kit::TakeView(view);
    EXPECT_EQ(WatchedDeletedOnce(), static_cast<int>(SEEN.size()));
    ASSERT_EQ(seen.size(), SEEN.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].what, SEEN[i].what);
        EXPECT_EQ(seen[i].id, SEEN[i].id);
        EXPECT_EQ(seen[i].pos, SEEN[i].pos);
        EXPECT_EQ(seen[i].next, nullptr);
    }
    const long beforeNull = gLive;
    const bool empty = kit::TakeView(nullptr).empty();
    DisposeView(nullptr);
    EXPECT_EQ(gLive, beforeNull);
    EXPECT_TRUE(empty);
}

TEST(TeamKitView, ATeamsOwnDisposeViewStillServesItsCalls) {
    ViewRc* view = NewView(SEEN);
    WatchList(view);
    ownteam::Behave(view);
    EXPECT_EQ(WatchedDeletedOnce(), static_cast<int>(SEEN.size()));
    EXPECT_EQ(ownteam::gOwnCalls, 1);
}

TEST(TeamKitView, FilterByKindAndCamp) {
    struct Case {
        ObjectEn what;
        std::optional<CampEn> camp;
        std::vector<PosRc> cells;
    };
    const std::vector<Case> cases{
        {APPLE, std::nullopt, {{2, 3}, {7, 8}}},
        {GHOST, std::nullopt, {{4, 4}, {5, 6}, {3, 3}}},
        {GHOST, BLACK, {{4, 4}, {5, 6}}},
        {GHOST, WHITE, {{3, 3}}},
        {EATER, BLACK, {}},
        {MINE, std::nullopt, {{9, 9}}},
        {BONUS, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ViewRc> found = c.camp ? kit::Filter(SEEN, c.what, *c.camp) : kit::Filter(SEEN, c.what);
        const std::vector<PosRc> cells = kit::Positions(found);
        ASSERT_EQ(cells.size(), c.cells.size()) << "kind " << c.what;
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], c.cells[i]) << "kind " << c.what;
    }
}

TEST(TeamKitMoves, ScriptsMakeTheLinksTheyName) {
    struct Case {
        std::string script;
        CARDINAL links;
    };
    for (const Case& c : std::vector<Case>{{"", 0}, {"U", 1}, {"URDL", 4}, {"R+U", 1}, {"LR+DDU+L", 4}}) {
        MoveRc* moves = kit::MakeMoves(c.script);
        EXPECT_EQ(Script(moves), c.script);
        EXPECT_EQ(kit::CountMoves(moves), c.links) << c.script;
        kit::DisposeMoves(moves);
    }
    MoveRc* fromDirs = kit::MakeMoves(std::vector<DirEn>{DOWN, DOWN, LEFT});
    EXPECT_EQ(Script(fromDirs), "DDL");
    kit::DisposeMoves(fromDirs);
}

TEST(TeamKitMoves, AFaultyScriptIsRefusedWithoutALeak) {
    struct Case {
        std::string script, message;
    };
    for (const Case& c : std::vector<Case>{{"UX", "not a direction letter (U, R, D, L): 'X'"},
                                           {"u", "not a direction letter (U, R, D, L): 'u'"},
                                           {"UR+", "a '+' without a wall direction ends \"UR+\""},
                                           {"R+Q", "not a direction letter (U, R, D, L): 'Q'"}}) {
        char message[100] = "(taken)";  // no allocation of its own between the counts
        const long before = gLive;
        try {
            kit::MakeMoves(c.script);
        } catch (const std::invalid_argument& e) {
            std::snprintf(message, sizeof message, "%s", e.what());
        }
        const long left = gLive - before;  // the links made before the fault are deleted too
        EXPECT_EQ(std::string(message), c.message);
        EXPECT_EQ(left, 0) << c.script;
    }
}

TEST(TeamKitMoves, AppendJoinsListsAndTheBuilderOwnsWhatItHasNotReleased) {
    struct Case {
        const char *first, *more, *joined;
    };
    for (const Case& c : std::vector<Case>{{"UR", "DL", "URDL"}, {"", "DL", "DL"}, {"UR", "", "UR"}, {"", "", ""}}) {
        MoveRc* joined = kit::AppendMoves(kit::MakeMoves(c.first), kit::MakeMoves(c.more));
        EXPECT_EQ(Script(joined), c.joined);
        kit::DisposeMoves(joined);
    }

    kit::MoveList moves;
    moves.Add(UP);
    moves.AddWithWall(RIGHT, DOWN);
    moves.Append(kit::MakeMoves("LL"));
    moves.Add(DOWN);
    EXPECT_EQ(moves.Count(), 5u);
    EXPECT_EQ(Script(moves.First()), "UR+DLLD");
    MoveRc* list = moves.Release();
    EXPECT_EQ(moves.Count(), 0u);
    EXPECT_EQ(moves.First(), nullptr);
    EXPECT_EQ(Script(list), "UR+DLLD");
    WatchList(list);
    kit::DisposeMoves(list);
    EXPECT_EQ(WatchedDeletedOnce(), 5);

    const long beforeAbandoned = gLive;
    {
        kit::MoveList abandoned;
        abandoned.Add(LEFT);
        abandoned.Append(kit::MakeMoves("UU"));
    }
    const long left = gLive - beforeAbandoned;
    EXPECT_EQ(left, 0);
}

TEST(TeamKitHomes, HomeCellsAreTheCornersOfTheCampsRows) {
    struct Case {
        CampEn camp;
        CARDINAL height, width;
        PosRc left, right;
    };
    for (const Case& c : std::vector<Case>{{WHITE, 10, 20, {1, 1}, {1, 20}},
                                           {BLACK, 10, 20, {10, 1}, {10, 20}},
                                           {WHITE, 3, 5, {1, 1}, {1, 5}},
                                           {BLACK, 3, 5, {3, 1}, {3, 5}}}) {
        const std::array<PosRc, 2> homes = kit::HomeCells(c.camp, c.height, c.width);
        EXPECT_EQ(homes[0], c.left);
        EXPECT_EQ(homes[1], c.right);
    }
}

// On an arena of the running match, the services and the kit name the same home cells.
TEST(TeamKitHomes, OwnAndOtherHomesAreWhatTheServicesCallHome) {
    test::LoadArena(test::OpenArena(6, 9));
    for (const CampEn camp : {WHITE, BLACK}) {
        const std::array<PosRc, 2> own = kit::OwnHomes(camp), other = kit::OtherHomes(camp);
        for (CARDINAL x = 1; x <= 6; ++x) {
            for (CARDINAL y = 1; y <= 9; ++y) {
                const PosRc p{x, y};
                const bool isOwn = p == own[0] || p == own[1], isOther = p == other[0] || p == other[1];
                EXPECT_EQ(isOther, IsOppositeHome(camp, p)) << x << "," << y;
                EXPECT_EQ(isOwn, IsOppositeHome(OppositeCamp(camp), p)) << x << "," << y;
                EXPECT_EQ(isOwn || isOther, IsHome(p)) << x << "," << y;
            }
        }
    }
}

// Three rows by five columns. Walls east of (1,2) and (2,2) make the way from (1,1) to (1,3) a
// detour through row 3; (3,5) is shut in by walls above and to its left.
const std::vector<std::string> DETOUR{
    "+-+-+-+-+-+",
    "|   |     |",
    "+ + + +-+ +",
    "|   |     |",
    "+ + + + +-+",
    "|       | |",
    "+-+-+-+-+-+",
};
constexpr CARDINAL U = kit::UNREACHABLE;
const CARDINAL DETOUR_DISTANCES[3][5] = {
    {0, 1, 6, 7, 8},
    {1, 2, 5, 6, 7},
    {2, 3, 4, 5, U},
};

kit::WallMap DetourWalls() {
    kit::WallMap walls(3, 5);
    walls.Set({1, 2}, RIGHT, true);
    walls.Set({2, 3}, LEFT, true);   // the same wall seen from the other cell
    walls.Set({1, 4}, DOWN, true);
    walls.Set({2, 5}, DOWN, true);
    walls.Set({3, 5}, LEFT, true);
    return walls;
}

TEST(TeamKitSearch, DistancesAndRoutesFollowTheWallsFromEverySource) {
    test::LoadArena(DETOUR);
    kit::WallMap learned(3, 5);  // filled from the service, as a team may do for cells it sees
    for (CARDINAL x = 1; x <= 3; ++x) {
        for (CARDINAL y = 1; y <= 5; ++y) {
            for (const DirEn dir : kit::ALL_DIRS) learned.Set({x, y}, dir, IsWall({x, y}, dir));
        }
    }
    const kit::WallMap walls = DetourWalls();
    const auto service = [](PosRc p, DirEn d) { return IsWall(p, d); };
    struct Source {
        const char* name;
        std::function<bool(PosRc, DirEn)> isWall;
    };
    for (const Source& s : std::vector<Source>{{"IsWall", service}, {"WallMap", walls}, {"learned", learned}}) {
        const kit::CellMap<CARDINAL> distance = kit::Distances({1, 1}, s.isWall);
        for (CARDINAL x = 1; x <= 3; ++x) {
            for (CARDINAL y = 1; y <= 5; ++y) EXPECT_EQ((distance[PosRc{x, y}]), DETOUR_DISTANCES[x - 1][y - 1]) << s.name << " " << x << "," << y;
        }
        const auto route = kit::Route({1, 1}, {1, 3}, s.isWall);
        ASSERT_TRUE(route.has_value()) << s.name;
        EXPECT_EQ(Letters(*route), "RDDRUU") << s.name;
        EXPECT_FALSE(kit::Route({1, 1}, {3, 5}, s.isWall).has_value()) << s.name;
        EXPECT_EQ(kit::Route({2, 2}, {2, 2}, s.isWall), std::vector<DirEn>{}) << s.name;
    }
}

TEST(TeamKitSearch, BlockedCellsAreNeverEnteredAndTheNearestGoalWins) {
    test::LoadArena(DETOUR);
    kit::CellMap<bool> blocked;
    blocked[{3, 3}] = true;  // the only way into columns 3 to 5
    EXPECT_FALSE(kit::Route({1, 1}, {1, 3}, IsWall, blocked).has_value());
    EXPECT_EQ((kit::Distances({1, 1}, IsWall, blocked)[PosRc{2, 4}]), kit::UNREACHABLE);
    EXPECT_EQ((kit::Distances({3, 3}, IsWall, blocked)[PosRc{1, 1}]), 4u);  // the start itself may be blocked

    struct Case {
        PosRc from;
        std::vector<PosRc> goals;
        bool found;
        std::string route;
    };
    const std::vector<Case> cases{
        {{1, 1}, {{1, 3}, {3, 1}, {3, 5}}, true, "DD"},    // the nearest of three
        {{1, 1}, {{1, 1}, {1, 2}}, true, "R"},             // the start is no goal
        {{1, 1}, {{3, 5}}, false, "L"},                    // shut in: the route is left as it was
        {{1, 1}, {}, false, "L"},
        {{1, 1}, {{0, 0}, {11, 21}, {2, 1}}, true, "D"},   // cells outside any arena are ignored
        {{3, 4}, {{1, 5}}, true, "URU"},
    };
    for (const Case& c : cases) {
        std::vector<DirEn> route{LEFT};
        EXPECT_EQ(kit::RouteToNearest(c.from, c.goals, route, IsWall), c.found) << c.route;
        EXPECT_EQ(Letters(route), c.route);
    }
}

TEST(TeamKitSearch, TheLargestArenaBoundsASearchWhoseWallsLeaveTheFrameOpen) {
    const auto noWalls = [](PosRc, DirEn) { return false; };
    const kit::CellMap<CARDINAL> distance = kit::Distances({1, 1}, noWalls);
    EXPECT_EQ((distance[PosRc{MAX_ARENA_HEIGHT, MAX_ARENA_WIDTH}]), MAX_ARENA_HEIGHT + MAX_ARENA_WIDTH - 2);
    EXPECT_EQ((kit::Distances({0, 5}, noWalls)[PosRc{1, 5}]), kit::UNREACHABLE);  // a start outside: nothing
}

TEST(TeamKitSearch, AWallMapKeepsItsFrameAndBothSidesOfAWall) {
    kit::WallMap walls(3, 5);
    struct Case {
        PosRc pos;
        DirEn dir;
        bool wall;
    };
    const std::vector<Case> fresh{
        {{1, 1}, UP, true},   {{1, 1}, LEFT, true},  {{1, 1}, RIGHT, false}, {{3, 5}, DOWN, true},
        {{3, 5}, RIGHT, true}, {{2, 3}, DOWN, false}, {{4, 1}, UP, true},     {{0, 0}, DOWN, true},
    };
    for (const Case& c : fresh) EXPECT_EQ(walls(c.pos, c.dir), c.wall) << c.pos.x << "," << c.pos.y << " " << c.dir;
    walls.Set({1, 1}, UP, false);  // the frame stays
    walls.Set({2, 3}, DOWN, true);
    EXPECT_TRUE(walls({1, 1}, UP));
    EXPECT_TRUE(walls({3, 3}, UP));
    walls.Set({3, 3}, UP, false);  // destroyed, as a mine does
    EXPECT_FALSE(walls({2, 3}, DOWN));
}

}  // namespace

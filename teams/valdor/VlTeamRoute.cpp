// The route search of Valdor Team.
//
// The team's search is an exhaustive depth-first enumeration of loop-free routes: directions in
// the order RIGHT, LEFT, UP, DOWN, at most 19 steps, an arrival accepted whenever it is not longer
// than the best so far, and each arrival copying its steps into the best-route array without
// clearing the entries beyond its length. The enumeration is exponential; this file computes the
// very same result directly:
//
//  - Routes are compared in the order the enumeration meets them (lexicographically, RIGHT before
//    LEFT before UP before DOWN). A route arrives exactly when it is not longer than every route
//    met before it (nor longer than 19): the bound in force when the enumeration reaches it is
//    the length of the shortest route met so far.
//  - Hence the final length is the true shortest distance d (19 when that exceeds 19), and the
//    final entries 1..d are those of the last shortest route met: the greatest in that order,
//    found greedily on the breadth-first distances to the goal.
//  - Entry k > d is left by the last arrival of length k or more. Let T be the first route met
//    with fewer than k steps; every route before T has k steps or more, so that arrival is the
//    last route before T whose length is the minimum over all routes before T. The routes before
//    T are those that leave T's prefix by an earlier direction; breadth-first searches that avoid
//    the cells of the prefix give the minimum of each such branch exactly, and the last branch
//    that reaches it, walked greatest direction first, gives the arrival itself.
//
// Only the first 6 entries are ever used (a list has at most 6 links), so only k <= 6 matters,
// and the searches are over at most 200 cells.
#include <algorithm>
#include <array>
#include <cstdint>

#include "teams/valdor/VlTeam.h"

namespace valdor {

using namespace glim;

namespace {

constexpr int COLS = MAX_ARENA_WIDTH;
constexpr int NCELLS = MAX_ARENA_HEIGHT * MAX_ARENA_WIDTH;
constexpr CARDINAL MAX_STAPPEN = 19;       // maxstappen: routes are never longer
constexpr int FAR = 255;                   // no route
constexpr int DELTA[4] = {-COLS, +1, +COLS, -1};   // UP, RIGHT, DOWN, LEFT
// The enumeration's order of directions and each direction's rank in it.
constexpr DirEn ORDER[4] = {RIGHT, LEFT, UP, DOWN};
constexpr int RANK[4] = {2, 0, 3, 1};      // UP, RIGHT, DOWN, LEFT
constexpr int LIST_MAX = 6;                // longest list: eater and explorer

struct Grid {
    std::uint8_t open[NCELLS];   // bit dir set: the side is neither a wall nor the box's edge
    bool mine[NCELLS];           // remembered as a mine: never entered
};

Grid gGrid;
bool gGridHeld = false;

int CellId(PosRc p) { return static_cast<int>((p.x - 1) * COLS + (p.y - 1)); }
bool InBox(PosRc p) { return p.x >= 1 && p.x <= MAX_ARENA_HEIGHT && p.y >= 1 && p.y <= MAX_ARENA_WIDTH; }

void BuildGrid(Grid& g) {
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            const PosRc p{x, y};
            const int id = CellId(p);
            std::uint8_t bits = 0;
            if (x != 1 && !IsWall(p, UP)) bits |= 1u << UP;
            if (y != MAX_ARENA_WIDTH && !IsWall(p, RIGHT)) bits |= 1u << RIGHT;
            if (x != MAX_ARENA_HEIGHT && !IsWall(p, DOWN)) bits |= 1u << DOWN;
            if (y != 1 && !IsWall(p, LEFT)) bits |= 1u << LEFT;
            g.open[id] = bits;
            g.mine[id] = Memory[x][y].beast == MINE;
        }
    }
}

const Grid& CurrentGrid() {
    static Grid scratch;
    if (gGridHeld) return gGrid;
    BuildGrid(scratch);
    return scratch;
}

// The cell one step from `cell` in `dir`, or -1 when the step is not allowed.
int Step(const Grid& g, int cell, int dir) {
    if ((g.open[cell] & (1u << dir)) == 0) return -1;
    const int n = cell + DELTA[dir];
    return g.mine[n] ? -1 : n;
}

// Breadth-first distances from `from` along allowed steps.
void DistancesFrom(const Grid& g, int from, std::uint8_t dist[NCELLS]) {
    std::fill(dist, dist + NCELLS, static_cast<std::uint8_t>(FAR));
    int queue[NCELLS];
    int head = 0;
    int tail = 0;
    dist[from] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const int c = queue[head++];
        for (int dir = 0; dir < 4; ++dir) {
            const int n = Step(g, c, dir);
            if (n >= 0 && dist[n] == FAR) {
                dist[n] = static_cast<std::uint8_t>(dist[c] + 1);
                queue[tail++] = n;
            }
        }
    }
}

// Breadth-first distances to `to` along allowed steps (the steps followed backwards).
void DistancesTo(const Grid& g, int to, std::uint8_t dist[NCELLS]) {
    std::fill(dist, dist + NCELLS, static_cast<std::uint8_t>(FAR));
    int queue[NCELLS];
    int head = 0;
    int tail = 0;
    dist[to] = 0;
    queue[tail++] = to;
    while (head < tail) {
        const int c = queue[head++];
        if (g.mine[c]) continue;  // nothing steps into a mine
        for (int dir = 0; dir < 4; ++dir) {
            const int p = c - DELTA[dir];
            if (p < 0 || p >= NCELLS || (g.open[p] & (1u << dir)) == 0) continue;
            if (dist[p] == FAR) {
                dist[p] = static_cast<std::uint8_t>(dist[c] + 1);
                queue[tail++] = p;
            }
        }
    }
}

// The shortest route that one search call explores beyond a given prefix.
class LeftoverSearch {
public:
    LeftoverSearch(const Grid& g, const std::uint8_t* hTo, int from, int to)
        : g_(g), hTo_(hTo), from_(from), to_(to) {}

    // Steps of a route from `start` (already on the prefix) to the goal that avoid the prefix,
    // or FAR when none has at most `budget` steps.
    int Completion(int start, int budget) {
        if (start == to_) return 0;
        if (hTo_[start] > budget) return FAR;
        ++stamp_;
        int queue[NCELLS];
        std::uint8_t depth[NCELLS];
        int head = 0;
        int tail = 0;
        seen_[start] = stamp_;
        depth[start] = 0;
        queue[tail++] = start;
        while (head < tail) {
            const int c = queue[head++];
            if (depth[c] >= budget) continue;
            for (int dir = 0; dir < 4; ++dir) {
                const int n = Step(g_, c, dir);
                if (n < 0 || onPath_[n] || seen_[n] == stamp_) continue;
                if (n == to_) return depth[c] + 1;
                seen_[n] = stamp_;
                depth[n] = static_cast<std::uint8_t>(depth[c] + 1);
                queue[tail++] = n;
            }
        }
        return FAR;
    }

    // Fills the entries of Kortsteweg beyond the shortest length d (d < 6), 1-based.
    void FillLeftovers(int d, std::array<DirEn, LIST_MAX + 1>& entries) {
        int tLen = -1;   // the route T in use: path_[0..tLen], dirs_[1..tLen]
        std::array<DirEn, LIST_MAX + 1> arrival{};
        int mu = FAR;
        for (int k = LIST_MAX; k > d; --k) {
            if (tLen < 0 || tLen > k - 1) {
                FirstRouteWithin(k - 1, tLen);
                mu = LastArrivalBefore(tLen, arrival);
            }
            entries[k] = mu <= static_cast<int>(MAX_STAPPEN) ? arrival[k] : DOWN;
        }
    }

private:
    void ClearPath() { std::fill(std::begin(onPath_), std::end(onPath_), false); }

    // T: the first route met with at most `budget` steps (one exists: the shortest has fewer).
    void FirstRouteWithin(int budget, int& len) {
        ClearPath();
        len = 0;
        path_[0] = from_;
        onPath_[from_] = true;
        while (path_[len] != to_) {
            const int cur = path_[len];
            bool stepped = false;
            for (int r = 0; r < 4 && !stepped; ++r) {
                const int dir = ORDER[r];
                const int n = Step(g_, cur, dir);
                if (n < 0 || onPath_[n]) continue;
                onPath_[n] = true;
                if (len + 1 + Completion(n, budget - (len + 1)) <= budget) {
                    ++len;
                    path_[len] = n;
                    dirs_[len] = static_cast<DirEn>(dir);
                    stepped = true;
                } else {
                    onPath_[n] = false;
                }
            }
            if (!stepped) return;  // cannot happen: the breadth-first distance promised a route
        }
    }

    // The last arrival before T: among the branches that leave T's prefix by an earlier direction
    // (all met before T), the minimum length mu, and the greatest route of that length in the
    // last branch that has it. Returns mu (FAR when no route before T has at most 19 steps) and
    // the arrival's first entries in `arrival`.
    int LastArrivalBefore(int tLen, std::array<DirEn, LIST_MAX + 1>& arrival) {
        struct Branch { int i; int dir; int length; };
        Branch branches[MAX_STAPPEN * 3];
        int nBranches = 0;
        int mu = FAR;
        // Latest branches first: deeper branch points, and later directions, are met later.
        for (int i = tLen - 1; i >= 0; --i) {
            onPath_[path_[i + 1]] = false;   // the prefix is now path_[0..i]
            for (int r = RANK[dirs_[i + 1]] - 1; r >= 0; --r) {
                const int dir = ORDER[r];
                const int n = Step(g_, path_[i], dir);
                if (n < 0 || onPath_[n]) continue;
                onPath_[n] = true;
                const int rest = Completion(n, static_cast<int>(MAX_STAPPEN) - (i + 1));
                onPath_[n] = false;
                const int length = rest == FAR ? FAR : i + 1 + rest;
                branches[nBranches++] = Branch{i, dir, length};
                mu = std::min(mu, length);
            }
        }
        if (mu == FAR) return FAR;
        const Branch* last = nullptr;
        for (int b = 0; b < nBranches && last == nullptr; ++b) {
            if (branches[b].length == mu) last = &branches[b];
        }
        // Walk that branch, greatest direction first, keeping a route of mu steps possible.
        ClearPath();
        for (int j = 0; j <= last->i; ++j) onPath_[path_[j]] = true;
        for (int j = 1; j <= std::min(last->i, LIST_MAX); ++j) arrival[j] = dirs_[j];
        int depth = last->i + 1;
        int cur = path_[last->i] + DELTA[last->dir];
        onPath_[cur] = true;
        if (depth <= LIST_MAX) arrival[depth] = static_cast<DirEn>(last->dir);
        while (depth < LIST_MAX && depth < mu) {
            bool stepped = false;
            for (int r = 3; r >= 0 && !stepped; --r) {
                const int dir = ORDER[r];
                const int n = Step(g_, cur, dir);
                if (n < 0 || onPath_[n]) continue;
                onPath_[n] = true;
                if (depth + 1 + Completion(n, mu - (depth + 1)) <= mu) {
                    ++depth;
                    arrival[depth] = static_cast<DirEn>(dir);
                    cur = n;
                    stepped = true;
                } else {
                    onPath_[n] = false;
                }
            }
            if (!stepped) break;  // cannot happen: the branch holds a route of mu steps
        }
        return mu;
    }

    const Grid& g_;
    const std::uint8_t* hTo_;
    int from_;
    int to_;
    bool onPath_[NCELLS] = {};
    unsigned seen_[NCELLS] = {};
    unsigned stamp_ = 0;
    int path_[MAX_STAPPEN + 2] = {};
    DirEn dirs_[MAX_STAPPEN + 2] = {};
};

// The length and the first six entries of Kortsteweg after a search from `from` to `to`.
CARDINAL SearchRoute(PosRc from, PosRc to, std::array<DirEn, LIST_MAX + 1>& entries) {
    entries.fill(DOWN);
    if (from == to) return 0;
    if (!InBox(to) || !InBox(from)) return MAX_STAPPEN;
    const Grid& g = CurrentGrid();
    const int f = CellId(from);
    const int t = CellId(to);
    std::uint8_t hTo[NCELLS];
    DistancesTo(g, t, hTo);
    const int d = hTo[f];
    if (d > static_cast<int>(MAX_STAPPEN)) return MAX_STAPPEN;   // no arrival at all
    // The last shortest route met: greatest direction first along the distances.
    int cur = f;
    for (int k = 1; k <= std::min(d, LIST_MAX); ++k) {
        for (int r = 3; r >= 0; --r) {
            const int n = Step(g, cur, ORDER[r]);
            if (n >= 0 && hTo[n] == d - k) {
                entries[k] = ORDER[r];
                cur = n;
                break;
            }
        }
    }
    if (d < LIST_MAX) {
        LeftoverSearch search(g, hTo, f, t);
        search.FillLeftovers(d, entries);
    }
    return static_cast<CARDINAL>(d);
}

}  // namespace

GridScope::GridScope() {
    BuildGrid(gGrid);
    gGridHeld = true;
}

GridScope::~GridScope() { gGridHeld = false; }

CARDINAL StappenPerBeest(ObjectEn object) {
    switch (object) {
        case GHOST:
        case HUNTER: return NBR_MOVES_GHOST;
        default: return NBR_MOVES_EATER;   // EATER and EXPLORER, the only other kinds passed
    }
}

MoveRc* KortsteWeg(PosRc from, PosRc to, ObjectEn object, CARDINAL& aantal, PosRc& inter) {
    std::array<DirEn, LIST_MAX + 1> entries;
    aantal = SearchRoute(from, to, entries);
    MoveRc* first = nullptr;
    MoveRc** tail = &first;
    inter = from;
    for (CARDINAL k = 1; k <= StappenPerBeest(object); ++k) {
        *tail = new MoveRc{entries[k], false, UP, nullptr};
        tail = &(*tail)->next;
        // The end cell follows the list on the 10 x 20 box; a step off the box is skipped.
        switch (entries[k]) {
            case UP: if (inter.x > 1) --inter.x; break;
            case RIGHT: if (inter.y < MAX_ARENA_WIDTH) ++inter.y; break;
            case DOWN: if (inter.x < MAX_ARENA_HEIGHT) ++inter.x; break;
            case LEFT: if (inter.y > 1) --inter.y; break;
        }
    }
    return first;
}

CARDINAL RouteLength(PosRc from, PosRc to) {
    if (from == to) return 0;
    if (!InBox(to) || !InBox(from)) return MAX_STAPPEN;
    std::uint8_t dist[NCELLS];
    DistancesFrom(CurrentGrid(), CellId(from), dist);
    return std::min<CARDINAL>(dist[CellId(to)], MAX_STAPPEN);
}

// Route lengths from one cell to every cell of the box, for callers that measure many goals.
void RouteLengthsFrom(PosRc from, CARDINAL lengths[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1]) {
    std::uint8_t dist[NCELLS];
    DistancesFrom(CurrentGrid(), CellId(from), dist);
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            lengths[x][y] = std::min<CARDINAL>(dist[CellId(PosRc{x, y})], MAX_STAPPEN);
        }
    }
}

}  // namespace valdor

// TeamKit.h: small helpers that most teams write for themselves, header-only.
//
//   #include <glim/TeamKit.h>      // includes <glim/GLIMTeam.h>
//
// In namespace glim::kit:
//   TakeView(view)                 copies the view list into a vector and releases the list
//   Filter(seen, what[, camp])     the entries of one kind (and camp)
//   Positions(entries)             their cells
//   MoveList                       builds a move list front to back; Release() hands it over
//   MakeMoves("URDL"), MakeMoves(dirs), AppendMoves(a, b), CountMoves(m), DisposeMoves(m)
//   HomeCells(camp, h, w), OwnHomes(camp), OtherHomes(camp)
//   CellMap<T>, WallMap            a value per cell; the walls a team knows
//   Distances(from, isWall[, blocked])              breadth-first step counts from a cell
//   RouteToNearest(from, goals, route, isWall[, blocked])   a shortest route, one DirEn a step
//   Route(from, to, isWall[, blocked])                      the same for one goal
//
// The searches take the walls as any `bool(PosRc, DirEn)`: the service IsWall (every wall of the
// arena as it stands now), a WallMap the team fills from what it has seen, or a lambda. Cells
// that must not be entered are any `bool(PosRc)`, such as a CellMap<bool>.
//
// Written in C++17, using nothing but the team headers and the standard library.
#pragma once

#include "GLIMTeam.h"

#include <array>
#include <cstddef>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace glim::kit {

constexpr std::array<DirEn, 4> ALL_DIRS{UP, RIGHT, DOWN, LEFT};

// ---------------------------------------------------------------------------------------------
// Views.

// The entries of `view` in list order (each copy's `next` is null), and the list released: the
// list is the team's from the moment its behaviour procedure is called.
inline std::vector<ViewRc> TakeView(ViewRc* view) {
    std::vector<ViewRc> seen;
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        seen.push_back(*v);
        seen.back().next = nullptr;
    }
    DisposeView(view);
    return seen;
}

// The entries of kind `what`, in their order.
inline std::vector<ViewRc> Filter(const std::vector<ViewRc>& seen, ObjectEn what) {
    std::vector<ViewRc> found;
    for (const ViewRc& v : seen) {
        if (v.what == what) found.push_back(v);
    }
    return found;
}

// The players of kind `what` in camp `camp` (elements always carry WHITE, so filter them by kind).
inline std::vector<ViewRc> Filter(const std::vector<ViewRc>& seen, ObjectEn what, CampEn camp) {
    std::vector<ViewRc> found;
    for (const ViewRc& v : seen) {
        if (v.what == what && v.camp == camp) found.push_back(v);
    }
    return found;
}

inline std::vector<PosRc> Positions(const std::vector<ViewRc>& entries) {
    std::vector<PosRc> cells;
    for (const ViewRc& v : entries) cells.push_back(v.pos);
    return cells;
}

// ---------------------------------------------------------------------------------------------
// Move lists. The links are allocated with `new`: once returned, the engine owns and deletes them.

// Deletes every link of a list that will not be returned.
inline void DisposeMoves(MoveRc* first) {
    while (first != nullptr) {
        MoveRc* next = first->next;
        delete first;
        first = next;
    }
}

inline CARDINAL CountMoves(const MoveRc* first) {
    CARDINAL count = 0;
    for (; first != nullptr; first = first->next) ++count;
    return count;
}

// `more` after the last link of `first`; the combined list (either may be null).
inline MoveRc* AppendMoves(MoveRc* first, MoveRc* more) {
    if (first == nullptr) return more;
    MoveRc* last = first;
    while (last->next != nullptr) last = last->next;
    last->next = more;
    return first;
}

// A move list built front to back. Until Release() hands it over, the list is the builder's and
// is deleted with it, so a plan abandoned half-way (or an exception) leaks nothing.
class MoveList {
public:
    MoveList() = default;
    MoveList(const MoveList&) = delete;
    MoveList& operator=(const MoveList&) = delete;
    ~MoveList() { DisposeMoves(first_); }

    // One step in `dir`.
    void Add(DirEn dir) { Link(new MoveRc{dir, false, UP, nullptr}); }
    // One step in `dir`, then a wall on side `wallDir` of the cell reached.
    void AddWithWall(DirEn dir, DirEn wallDir) { Link(new MoveRc{dir, true, wallDir, nullptr}); }
    // Takes over every link of `more` (a list built elsewhere, with `new`).
    void Append(MoveRc* more) {
        *tail_ = more;
        for (; more != nullptr; more = more->next) {
            ++count_;
            tail_ = &more->next;
        }
    }

    CARDINAL Count() const { return count_; }
    const MoveRc* First() const { return first_; }

    // The list, for the behaviour procedure to return; the builder is empty afterwards.
    MoveRc* Release() {
        MoveRc* list = first_;
        first_ = nullptr;
        tail_ = &first_;
        count_ = 0;
        return list;
    }

private:
    void Link(MoveRc* link) {
        *tail_ = link;
        tail_ = &link->next;
        ++count_;
    }

    MoveRc* first_ = nullptr;
    MoveRc** tail_ = &first_;
    CARDINAL count_ = 0;
};

// The direction of a letter U, R, D or L.
inline DirEn DirOfLetter(char letter) {
    switch (letter) {
        case 'U': return UP;
        case 'R': return RIGHT;
        case 'D': return DOWN;
        case 'L': return LEFT;
        default: throw std::invalid_argument(std::string("not a direction letter (U, R, D, L): '") + letter + "'");
    }
}

// A move list from a script: one letter per step, U R D L; a step followed by '+' and a letter
// puts a wall on that side of the cell reached ("R+U" steps right and walls the top of that cell).
// A character that is not part of this script throws std::invalid_argument.
inline MoveRc* MakeMoves(const std::string& script) {
    MoveList moves;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const DirEn dir = DirOfLetter(script[i]);
        if (i + 1 < script.size() && script[i + 1] == '+') {
            if (i + 2 == script.size()) throw std::invalid_argument("a '+' without a wall direction ends \"" + script + "\"");
            moves.AddWithWall(dir, DirOfLetter(script[i + 2]));
            i += 2;
        } else {
            moves.Add(dir);
        }
    }
    return moves.Release();
}

inline MoveRc* MakeMoves(const std::vector<DirEn>& dirs) {
    MoveList moves;
    for (const DirEn dir : dirs) moves.Add(dir);
    return moves.Release();
}

// ---------------------------------------------------------------------------------------------
// Homes: WHITE owns the two top corners, BLACK the two bottom ones.

// The home cells of `camp` in an arena of `height` rows and `width` columns: left, then right.
inline std::array<PosRc, 2> HomeCells(CampEn camp, CARDINAL height, CARDINAL width) {
    const CARDINAL row = camp == WHITE ? 1 : height;
    return {PosRc{row, 1}, PosRc{row, width}};
}

// The home cells of `camp` in the running match.
inline std::array<PosRc, 2> OwnHomes(CampEn camp) {
    const GameConfRc conf = GetGameConf();
    return HomeCells(camp, conf.arenaHeight, conf.arenaWidth);
}

// The home cells of the other camp, which no player of `camp` may enter.
inline std::array<PosRc, 2> OtherHomes(CampEn camp) { return OwnHomes(OppositeCamp(camp)); }

// ---------------------------------------------------------------------------------------------
// Maps of the arena and searches over them.

namespace detail {

// The cell one step from `pos` in `dir`, arena or not (what Move does, without its check).
inline PosRc Step(PosRc pos, DirEn dir) {
    switch (dir) {
        case UP: pos.x -= 1; break;
        case RIGHT: pos.y += 1; break;
        case DOWN: pos.x += 1; break;
        default: pos.y -= 1; break;
    }
    return pos;
}

// Whether `pos` lies within the largest arena, which every map here covers.
inline bool InLargestArena(PosRc pos) {
    return pos.x >= 1 && pos.x <= MAX_ARENA_HEIGHT && pos.y >= 1 && pos.y <= MAX_ARENA_WIDTH;
}

}  // namespace detail

// One value per cell, indexed by PosRc (x 1..MAX_ARENA_HEIGHT, y 1..MAX_ARENA_WIDTH); as a
// predicate `bool(PosRc)` it answers the cell's value (for a CellMap<bool> of blocked cells).
template <typename T>
class CellMap {
public:
    CellMap() : cells_{} {}
    explicit CellMap(const T& value) { Fill(value); }

    T& operator[](PosRc pos) { return cells_[pos.x][pos.y]; }
    const T& operator[](PosRc pos) const { return cells_[pos.x][pos.y]; }
    bool operator()(PosRc pos) const { return static_cast<bool>(cells_[pos.x][pos.y]); }
    void Fill(const T& value) {
        for (auto& row : cells_) row.fill(value);
    }

private:
    std::array<std::array<T, MAX_ARENA_WIDTH + 1>, MAX_ARENA_HEIGHT + 1> cells_;
};

// The walls a team knows of an arena of `height` x `width` (its frame is always closed). A wall
// belongs to two cells: putting or removing it on one side changes the neighbour's side too. As a
// predicate `bool(PosRc, DirEn)` it can stand wherever the searches take IsWall.
class WallMap {
public:
    WallMap(CARDINAL height, CARDINAL width) : height_(height), width_(width), sides_{} {}

    bool IsInside(PosRc pos) const { return pos.x >= 1 && pos.x <= height_ && pos.y >= 1 && pos.y <= width_; }
    bool operator()(PosRc pos, DirEn dir) const { return IsWall(pos, dir); }
    bool IsWall(PosRc pos, DirEn dir) const {
        if (!IsInside(pos) || !IsInside(detail::Step(pos, dir))) return true;  // the frame
        return sides_[pos][dir];
    }
    // Records the wall on side `dir` of `pos` (TRUE) or its absence (FALSE, as when a mine
    // destroyed it). The frame stays; cells outside the arena are ignored.
    void Set(PosRc pos, DirEn dir, bool wall) {
        const PosRc next = detail::Step(pos, dir);
        if (!IsInside(pos) || !IsInside(next)) return;
        sides_[pos][dir] = wall;
        sides_[next][OppositeDir(dir)] = wall;
    }

private:
    CARDINAL height_;
    CARDINAL width_;
    CellMap<DirAr<bool>> sides_;
};

constexpr CARDINAL UNREACHABLE = std::numeric_limits<CARDINAL>::max();

// No cell blocked: the default of the searches.
struct NoCellBlocked {
    bool operator()(PosRc) const { return false; }
};

namespace detail {

// A breadth-first search from `from` through open sides, never into a blocked cell. Neighbours
// are tried UP, RIGHT, DOWN, LEFT, so the same arena always gives the same routes. `visit(cell)`
// is called for every cell reached, nearest first (`from` itself first); it stops the search by
// answering TRUE. `stepInto[cell]` is the direction of the last step of a shortest route there.
template <typename IsWallFn, typename IsBlockedFn, typename VisitFn>
void Search(PosRc from, const IsWallFn& isWall, const IsBlockedFn& blocked, CellMap<CARDINAL>& distance,
            CellMap<DirEn>& stepInto, VisitFn visit) {
    distance.Fill(UNREACHABLE);
    if (!InLargestArena(from)) return;
    std::deque<PosRc> queue{from};
    distance[from] = 0;
    while (!queue.empty()) {
        const PosRc cell = queue.front();
        queue.pop_front();
        if (visit(cell)) return;
        for (const DirEn dir : ALL_DIRS) {
            // The largest arena bounds the search also when a wall predicate leaves the frame open.
            if (isWall(cell, dir)) continue;
            const PosRc next = Step(cell, dir);
            if (!InLargestArena(next) || distance[next] != UNREACHABLE || blocked(next)) continue;
            distance[next] = distance[cell] + 1;
            stepInto[next] = dir;
            queue.push_back(next);
        }
    }
}

}  // namespace detail

// The number of steps from `from` to every cell through open sides, without entering a blocked
// cell (`from` itself is 0 even when blocked); UNREACHABLE where no route leads.
template <typename IsWallFn, typename IsBlockedFn = NoCellBlocked>
CellMap<CARDINAL> Distances(PosRc from, const IsWallFn& isWall, const IsBlockedFn& blocked = {}) {
    CellMap<CARDINAL> distance;
    CellMap<DirEn> stepInto;
    detail::Search(from, isWall, blocked, distance, stepInto, [](PosRc) { return false; });
    return distance;
}

// A shortest route from `from` to the nearest of `goals` (`from` itself does not count), through
// open sides and never into a blocked cell (a blocked goal cannot be reached): one DirEn per step
// in `route`. FALSE, with `route` untouched, when no goal can be reached.
template <typename IsWallFn, typename IsBlockedFn = NoCellBlocked>
bool RouteToNearest(PosRc from, const std::vector<PosRc>& goals, std::vector<DirEn>& route, const IsWallFn& isWall,
                    const IsBlockedFn& blocked = {}) {
    CellMap<bool> isGoal;
    for (const PosRc goal : goals) {
        if (detail::InLargestArena(goal)) isGoal[goal] = true;
    }
    CellMap<CARDINAL> distance;
    CellMap<DirEn> stepInto;
    std::optional<PosRc> reached;
    detail::Search(from, isWall, blocked, distance, stepInto, [&](PosRc cell) {
        if (cell != from && isGoal[cell]) reached = cell;
        return reached.has_value();
    });
    if (!reached) return false;
    route.assign(distance[*reached], UP);
    PosRc cell = *reached;
    for (std::size_t i = route.size(); i-- > 0;) {
        route[i] = stepInto[cell];
        cell = detail::Step(cell, OppositeDir(route[i]));
    }
    return true;
}

// A shortest route from `from` to `to`, or nothing when `to` cannot be reached (an empty route
// when `to` is `from`).
template <typename IsWallFn, typename IsBlockedFn = NoCellBlocked>
std::optional<std::vector<DirEn>> Route(PosRc from, PosRc to, const IsWallFn& isWall, const IsBlockedFn& blocked = {}) {
    if (from == to) return std::vector<DirEn>{};
    std::vector<DirEn> route;
    if (!RouteToNearest(from, {to}, route, isWall, blocked)) return std::nullopt;
    return route;
}

}  // namespace glim::kit

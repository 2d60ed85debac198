// The Pathfinders: an example team.
//
// Every player finds its way with a breadth-first search over the walls of the arena (IsWall
// answers for every cell, seen or not) and walks the shortest route to the nearest thing it wants:
//
//   eater     an apple; home as well once it carries apples, and only home from three apples on
//   ghost     an opposing eater or explorer
//   hunter    an opposing ghost
//   explorer  a bonus; every turn it names mine places next to the other camp's home corners
//
// When it has reached one goal it picks the next, until its steps for the turn are used up. With
// nothing in sight a player patrols towards a random cell. No route goes into a wall, into the
// other camp's home, onto a player it does not want to meet, onto a remembered mine or one of our
// own mine places, or next to an opponent that could kill it.
#include "Pathfinders.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace pathfinders {

using namespace glim;

namespace {

constexpr CARDINAL APPLES_TO_GO_HOME = 3;

// Module state. It exists once in the program, so it is kept per camp: when The Pathfinders play
// both camps, each camp must keep its own memory. InitPathfinders and the team start procedure
// put it back in its starting state.
struct CampMemory {
    std::vector<PosRc> mines;                               // mines our explorer walked over
    std::map<std::pair<int, CARDINAL>, PosRc> patrol;       // (kind, id) -> where it patrols to
};
CampAr<CampMemory> gMemory;

// One flag per cell, indexed [x][y] like the arena (row 0 and column 0 unused).
using Grid = std::array<std::array<bool, MAX_ARENA_WIDTH + 1>, MAX_ARENA_HEIGHT + 1>;

// The move list, built front to back. The engine owns it (and deletes it) once it is returned.
struct MoveList {
    MoveRc* first = nullptr;
    MoveRc** tail = &first;
    CARDINAL count = 0;

    void Add(DirEn dir) {
        *tail = new MoveRc{dir, false, UP, nullptr};
        tail = &(*tail)->next;
        ++count;
    }
};

bool IsOpponent(const PropRc& me, const ViewRc& v) { return v.what >= EATER && v.camp != me.camp; }

// The things a player goes for; reaching one takes it (or kills it).
bool Wants(const PropRc& me, const ViewRc& v) {
    switch (me.plType) {
        case EATER: return v.what == APPLE;
        case GHOST: return IsOpponent(me, v) && (v.what == EATER || v.what == EXPLORER);
        case HUNTER: return IsOpponent(me, v) && v.what == GHOST;
        default: return v.what == BONUS;
    }
}

// The opponents that kill a player who meets them: ghosts kill eaters and explorers, hunters
// kill ghosts, and nobody kills a hunter in a collision.
bool Threatens(const PropRc& me, const ViewRc& v) {
    if (!IsOpponent(me, v)) return false;
    if (me.plType == EATER || me.plType == EXPLORER) return v.what == GHOST;
    return me.plType == GHOST && v.what == HUNTER;
}

std::vector<PosRc> OwnHomes(CampEn camp) {
    const GameConfRc conf = GetGameConf();
    const CARDINAL row = camp == WHITE ? 1 : conf.arenaHeight;
    return {PosRc{row, 1}, PosRc{row, conf.arenaWidth}};
}

// The cells next to the other camp's home corners: its eater passes there to drop its apples.
std::vector<PosRc> MinePlaces(CampEn camp) {
    std::vector<PosRc> places;
    for (const PosRc home : OwnHomes(OppositeCamp(camp))) {
        for (const DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            PosRc next = home;
            if (MoveIfInArena(next, dir) && !IsHome(next)) places.push_back(next);
        }
    }
    return places;
}

// Copies the view and releases the list, which is ours from the moment we are called. Mines in
// the list (our explorer walked over them last turn) are remembered for the rest of the match.
std::vector<ViewRc> TakeView(const PropRc& me, ViewRc* view) {
    std::vector<ViewRc> seen;
    std::vector<PosRc>& mines = gMemory[me.camp].mines;
    while (view != nullptr) {
        ViewRc* next = view->next;
        if (view->what == MINE) {
            if (std::find(mines.begin(), mines.end(), view->pos) == mines.end()) mines.push_back(view->pos);
        } else {
            seen.push_back(*view);
        }
        delete view;
        view = next;
    }
    return seen;
}

// The cells this player must not enter in its plan.
Grid Obstacles(const PropRc& me, const std::vector<ViewRc>& seen) {
    Grid blocked{};
    const GameConfRc conf = GetGameConf();
    for (CARDINAL x = 1; x <= conf.arenaHeight; ++x) {
        for (CARDINAL y = 1; y <= conf.arenaWidth; ++y) blocked[x][y] = IsOppositeHome(me.camp, PosRc{x, y});
    }
    for (const PosRc mine : gMemory[me.camp].mines) blocked[mine.x][mine.y] = true;
    for (const PosRc place : MinePlaces(me.camp)) blocked[place.x][place.y] = true;
    for (const ViewRc& v : seen) {
        if (v.what < EATER || Wants(me, v)) continue;
        // Outside the home cells a player blocks the cell (a team-mate) or ends our steps.
        if (!IsHome(v.pos)) blocked[v.pos.x][v.pos.y] = true;
        if (!Threatens(me, v)) continue;
        for (const DirEn dir : {UP, RIGHT, DOWN, LEFT}) {  // one step from a killer is too close
            PosRc next = v.pos;
            if (!IsWall(next, dir)) {
                Move(next, dir);
                blocked[next.x][next.y] = true;
            }
        }
    }
    return blocked;
}

// The shortest route from `from` to the nearest of `goals` (`from` itself does not count), through
// open sides and unblocked cells. FALSE when none can be reached.
bool RouteToNearest(PosRc from, const std::vector<PosRc>& goals, const Grid& blocked,
                    std::vector<DirEn>& route) {
    Grid isGoal{};
    for (const PosRc goal : goals) isGoal[goal.x][goal.y] = true;
    Grid reached{};
    std::array<std::array<DirEn, MAX_ARENA_WIDTH + 1>, MAX_ARENA_HEIGHT + 1> stepInto{};
    std::deque<PosRc> queue{from};
    reached[from.x][from.y] = true;
    while (!queue.empty()) {
        const PosRc cell = queue.front();
        queue.pop_front();
        if (cell != from && isGoal[cell.x][cell.y]) {
            route.clear();
            for (PosRc c = cell; c != from; Move(c, OppositeDir(stepInto[c.x][c.y]))) {
                route.push_back(stepInto[c.x][c.y]);
            }
            std::reverse(route.begin(), route.end());
            return true;
        }
        for (const DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            if (IsWall(cell, dir)) continue;  // the frame is a wall, so `next` stays in the arena
            PosRc next = cell;
            Move(next, dir);
            if (blocked[next.x][next.y] || reached[next.x][next.y]) continue;
            reached[next.x][next.y] = true;
            stepInto[next.x][next.y] = dir;
            queue.push_back(next);
        }
    }
    return false;
}

std::vector<PosRc> Goals(const PropRc& me, const std::vector<ViewRc>& seen) {
    std::vector<PosRc> goals;
    if (me.plType == EATER && me.nbrApples >= APPLES_TO_GO_HOME) return OwnHomes(me.camp);
    for (const ViewRc& v : seen) {
        if (Wants(me, v)) goals.push_back(v.pos);
    }
    if (me.plType == EATER && me.nbrApples > 0) {
        for (const PosRc home : OwnHomes(me.camp)) goals.push_back(home);
    }
    return goals;
}

// A route towards the player's patrol cell; a new one is drawn when it has been reached or
// cannot be reached.
bool RouteToPatrol(const PropRc& me, const Grid& blocked, std::vector<DirEn>& route) {
    const GameConfRc conf = GetGameConf();
    PosRc& target = gMemory[me.camp].patrol[{me.plType, me.id}];
    for (int draw = 0; draw < 10; ++draw) {
        if (IsInArena(target) && RouteToNearest(me.pos, {target}, blocked, route)) return true;
        target = PosRc{RandomCard(1, conf.arenaHeight), RandomCard(1, conf.arenaWidth)};
    }
    return false;
}

// What the plan expects when the player arrives on its cell: what it wanted there is taken, and an
// eater at home drops its apples.
void Arrive(PropRc& me, std::vector<ViewRc>& seen) {
    for (auto v = seen.begin(); v != seen.end();) {
        if (v->pos == me.pos && Wants(me, *v)) {
            if (me.plType == EATER) ++me.nbrApples;
            v = seen.erase(v);
        } else {
            ++v;
        }
    }
    if (me.plType == EATER && me.nbrApples > 0 && IsHome(me.pos)) {  // our own: we never enter theirs
        GiveComment("Apples for home!");
        me.nbrApples = 0;
    }
}

// The behaviour procedure of all four kinds: they differ only in what they want and fear.
MoveRc* Play(PropRc prop, ViewRc* view) {
    std::vector<ViewRc> seen = TakeView(prop, view);
    PropRc me = prop;  // our copy: the plan moves it along (the game's own record is not ours)
    MoveList moves;
    while (moves.count < me.nbrMoves) {
        const Grid blocked = Obstacles(me, seen);
        std::vector<DirEn> route;
        if (!RouteToNearest(me.pos, Goals(me, seen), blocked, route) &&
            !RouteToPatrol(me, blocked, route)) {
            break;  // boxed in: stay
        }
        for (const DirEn dir : route) {
            if (moves.count == me.nbrMoves) break;
            moves.Add(dir);
            Move(me.pos, dir);
            Arrive(me, seen);
        }
    }
    if (prop.plType == EXPLORER) {
        // Used only if a bonus is taken this turn; a place that is not free then gets a random one.
        for (const PosRc place : MinePlaces(prop.camp)) PutMine(place);
    }
    return moves.first;
}

void StartTeam(CampEn myCamp, StringAr /*opponantTeam*/) { gMemory[myCamp] = CampMemory{}; }

void EndTeam(bool /*weWin*/) {}

}  // namespace

void InitPathfinders(TeamRc& team) {
    gMemory = {};
    team.name = MakeString("The Pathfinders");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = Play;
    team.initTeam = StartTeam;
    team.endTeam = EndTeam;
}

}  // namespace pathfinders

GLIM_TEAM_PLUGIN(pathfinders::InitPathfinders)

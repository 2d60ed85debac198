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
//
// The view list, the move list, the homes and the searches come from the team kit
// (<glim/TeamKit.h>, namespace glim::kit).
//
// Built with PATHFINDERS_APPLE_REACH=N, the eater ignores apples more than N steps away (walls
// not counted): a deliberately weaker copy of the team, for measuring that a change shows.
#include "Pathfinders.h"

#include <glim/TeamKit.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace pathfinders {

using namespace glim;

namespace {

constexpr CARDINAL APPLES_TO_GO_HOME = 3;
#ifdef PATHFINDERS_APPLE_REACH
constexpr CARDINAL APPLE_REACH = PATHFINDERS_APPLE_REACH;
constexpr const char* TEAM_NAME = "The Short-Sighted Pathfinders";  // two teams may not share a name
#else
constexpr CARDINAL APPLE_REACH = kit::UNREACHABLE;  // any apple in sight
constexpr const char* TEAM_NAME = "The Pathfinders";
#endif

// Module state. It exists once in the program, so it is kept per camp: when The Pathfinders play
// both camps, each camp must keep its own memory. InitPathfinders and the team start procedure
// put it back in its starting state.
struct CampMemory {
    std::vector<PosRc> mines;                               // mines our explorer walked over
    std::map<std::pair<int, CARDINAL>, PosRc> patrol;       // (kind, id) -> where it patrols to
};
CampAr<CampMemory> gMemory;

// One flag per cell: the cells a plan must not enter.
using Grid = kit::CellMap<bool>;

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

// The cells next to the other camp's home corners: its eater passes there to drop its apples.
std::vector<PosRc> MinePlaces(CampEn camp) {
    std::vector<PosRc> places;
    for (const PosRc home : kit::OtherHomes(camp)) {
        for (const DirEn dir : kit::ALL_DIRS) {
            PosRc next = home;
            if (MoveIfInArena(next, dir) && !IsHome(next)) places.push_back(next);
        }
    }
    return places;
}

// Copies the view and releases the list, which is ours from the moment we are called. Mines in
// the list (our explorer walked over them last turn) are remembered for the rest of the match.
std::vector<ViewRc> TakeView(const PropRc& me, ViewRc* view) {
    std::vector<ViewRc> seen = kit::TakeView(view);
    std::vector<PosRc>& mines = gMemory[me.camp].mines;
    for (const PosRc mine : kit::Positions(kit::Filter(seen, MINE))) {
        if (std::find(mines.begin(), mines.end(), mine) == mines.end()) mines.push_back(mine);
    }
    seen.erase(std::remove_if(seen.begin(), seen.end(), [](const ViewRc& v) { return v.what == MINE; }), seen.end());
    return seen;
}

// The cells this player must not enter in its plan.
Grid Obstacles(const PropRc& me, const std::vector<ViewRc>& seen) {
    Grid blocked;
    for (const PosRc home : kit::OtherHomes(me.camp)) blocked[home] = true;
    for (const PosRc mine : gMemory[me.camp].mines) blocked[mine] = true;
    for (const PosRc place : MinePlaces(me.camp)) blocked[place] = true;
    for (const ViewRc& v : seen) {
        if (v.what < EATER || Wants(me, v)) continue;
        // Outside the home cells a player blocks the cell (a team-mate) or ends our steps.
        if (!IsHome(v.pos)) blocked[v.pos] = true;
        if (!Threatens(me, v)) continue;
        for (const DirEn dir : kit::ALL_DIRS) {  // one step from a killer is too close
            PosRc next = v.pos;
            if (!IsWall(next, dir)) {
                Move(next, dir);
                blocked[next] = true;
            }
        }
    }
    return blocked;
}

// The cells of what the player wants in its view; an eater with apples counts its home too.
std::vector<PosRc> Goals(const PropRc& me, const std::vector<ViewRc>& seen) {
    const std::array<PosRc, 2> homes = kit::OwnHomes(me.camp);
    if (me.plType == EATER && me.nbrApples >= APPLES_TO_GO_HOME) return {homes.begin(), homes.end()};
    const CARDINAL reach = me.plType == EATER ? APPLE_REACH : kit::UNREACHABLE;
    std::vector<PosRc> goals;
    for (const ViewRc& v : seen) {
        if (Wants(me, v) && CalculateDistance(me.pos, v.pos) <= reach) goals.push_back(v.pos);
    }
    if (me.plType == EATER && me.nbrApples > 0) goals.insert(goals.end(), homes.begin(), homes.end());
    return goals;
}

// A route towards the player's patrol cell; a new one is drawn when it has been reached or
// cannot be reached.
bool RouteToPatrol(const PropRc& me, const Grid& blocked, std::vector<DirEn>& route) {
    const GameConfRc conf = GetGameConf();
    PosRc& target = gMemory[me.camp].patrol[{me.plType, me.id}];
    for (int draw = 0; draw < 10; ++draw) {
        if (IsInArena(target) && kit::RouteToNearest(me.pos, {target}, route, IsWall, blocked)) return true;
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
    kit::MoveList moves;
    while (moves.Count() < me.nbrMoves) {
        const Grid blocked = Obstacles(me, seen);
        std::vector<DirEn> route;
        if (!kit::RouteToNearest(me.pos, Goals(me, seen), route, IsWall, blocked) &&
            !RouteToPatrol(me, blocked, route)) {
            break;  // boxed in: stay
        }
        for (const DirEn dir : route) {
            if (moves.Count() == me.nbrMoves) break;
            moves.Add(dir);
            Move(me.pos, dir);
            Arrive(me, seen);
        }
    }
    if (prop.plType == EXPLORER) {
        // Used only if a bonus is taken this turn; a place that is not free then gets a random one.
        for (const PosRc place : MinePlaces(prop.camp)) PutMine(place);
    }
    return moves.Release();
}

void StartTeam(CampEn myCamp, StringAr /*opponantTeam*/) { gMemory[myCamp] = CampMemory{}; }

void EndTeam(bool /*weWin*/) {}

}  // namespace

void InitPathfinders(TeamRc& team) {
    gMemory = {};
    team.name = MakeString(TEAM_NAME);
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = Play;
    team.initTeam = StartTeam;
    team.endTeam = EndTeam;
}

}  // namespace pathfinders

GLIM_TEAM_PLUGIN(pathfinders::InitPathfinders)

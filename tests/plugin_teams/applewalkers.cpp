// Apple Walkers: a whole team with the team kit. The eater walks the shortest route around the
// walls to the nearest apple it sees (or, carrying apples, to its home), never into the other
// camp's home or onto an opposing ghost; the other players stay where they are.
#include <glim/TeamKit.h>

#include <algorithm>
#include <vector>

using namespace glim;

namespace {

MoveRc* Eater(PropRc prop, ViewRc* view) {
    const std::vector<ViewRc> seen = kit::TakeView(view);  // copied, and the list released
    std::vector<PosRc> goals = kit::Positions(kit::Filter(seen, APPLE));
    if (prop.nbrApples > 0) {
        for (const PosRc home : kit::OwnHomes(prop.camp)) goals.push_back(home);
    }
    kit::CellMap<bool> blocked;  // the cells the route must not enter
    for (const PosRc home : kit::OtherHomes(prop.camp)) blocked[home] = true;
    for (const ViewRc& ghost : kit::Filter(seen, GHOST, OppositeCamp(prop.camp))) blocked[ghost.pos] = true;
    std::vector<DirEn> route;
    if (!kit::RouteToNearest(prop.pos, goals, route, IsWall, blocked)) return nullptr;  // stay
    route.resize(std::min<std::size_t>(route.size(), prop.nbrMoves));
    return kit::MakeMoves(route);  // the engine owns the list from here
}

MoveRc* Stay(PropRc /*prop*/, ViewRc* view) {
    DisposeView(view);
    return nullptr;
}

void InitAppleWalkers(TeamRc& team) {
    team.name = MakeString("Apple Walkers");
    team.players[EATER] = Eater;
    team.players[GHOST] = team.players[HUNTER] = team.players[EXPLORER] = Stay;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitAppleWalkers)

/*
 * Plays a turn in the same way for every player kind: the view updates the team's knowledge, a
 * route is planned over it, walls are chosen along the route, and both arrays become a move list.
 * route[0] is the starting cell, and gNbrSteps tells how many steps follow it. NQInit fills the
 * arena size, the camps and the home cells before the game.
 */
#include "teams/nq/NQPlayers.h"

#include "support/Console.h"
#include "support/StandardLib.h"
#include "teams/nq/NQ_Interface.h"

namespace nq {

// Expects neighbouring cells. The row is compared first, and a pair that fits no case is reported
// and answered with UP.
DirEn Direction(PosRc pos1, PosRc pos2) {
    if (pos2.x == pos1.x + 1) return DOWN;
    if (pos1.x == pos2.x + 1) return UP;
    if (pos2.y == pos1.y + 1) return RIGHT;
    if (pos1.y == pos2.y + 1) return LEFT;
    WrStr(" Error for RETURNING an invalid series of PosRc; Returned UP ");
    WrLn();
    return UP;
}

MoveRc* ChangeArrayToPointer(const WayAr& route, const PutWallAr& walls) {
    MoveRc* first = nullptr;
    // Built from the last step to the first, so each link goes in front without a search for the
    // tail. Step i leads from route[i - 1] to route[i] and takes its wall from walls[i]. Zero
    // steps give a null list.
    for (CARDINAL i = gNbrSteps; i >= 1; --i) {
        first = new MoveRc{Direction(route[i - 1], route[i]), walls[i].putWall, walls[i].wallDir, first};
        if (first->putWall && gDebugLevel >= 1) {
            WrStr(" Put wall on pos ");
            WrPosRc(route[i]);
            WrStr("in that dir : ");
            WrDirEn(walls[i].wallDir);
            WrLn();
        }
    }
    return first;
}

void DisposeView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

MoveRc* NQPlayer(PropRc prop, ViewRc* view) {
    Update(prop, view);
    WayAr route;
    BestWay(prop, route);
    PutWallAr walls;
    // Needs the finished route, so it has to follow BestWay.
    PutWall(route, prop.plType, prop.nbrWalls, walls);
    MoveRc* moves = ChangeArrayToPointer(route, walls);
    DisposeView(view);
    return moves;
}

void NQInit(CampEn myCamp, StringAr opponantTeam) {
    const GameConfRc conf = GetGameConf();
    gArenaHeight = static_cast<std::uint8_t>(conf.arenaHeight);
    gArenaWidth = static_cast<std::uint8_t>(conf.arenaWidth);
    gOurCamp = myCamp;
    gTheirCamp = OppositeCamp(myCamp);
    gTheirName = opponantTeam;
    gApples = 0;
    const PosRc top1{1, 1}, top2{1, gArenaWidth}, bottom1{gArenaHeight, 1}, bottom2{gArenaHeight, gArenaWidth};
    // WHITE has its home in the two corners of row 1, the other camp in those of the last row.
    if (gTheirCamp == WHITE) {
        gTheirHomeCell1 = top1, gTheirHomeCell2 = top2, gOurHomeCell1 = bottom1, gOurHomeCell2 = bottom2;
    } else {
        gTheirHomeCell1 = bottom1, gTheirHomeCell2 = bottom2, gOurHomeCell1 = top1, gOurHomeCell2 = top2;
    }
    if (conf.plElFromInput) FirstFillInfoArray(conf.arena);
    else InitInfoArray();
}

void NQEnd(bool weWin) {
    if (weWin) GiveComment(" The NQ have won; it's a bit of a puzzle, isn't it ?!? ");
}

void InitNQPlayers(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("The Nequin's Hackers");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = NQPlayer;
    team.initTeam = NQInit;
    team.endTeam = NQEnd;
    // Level 1 is enough for ChangeArrayToPointer to print each wall it places.
    gDebugLevel = 1;
    for (auto& row : InfoAr)
        for (auto& cell : row) cell = PlaceRc{};
}

}  // namespace nq

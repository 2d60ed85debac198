#include "teams/tp/TPSimples.h"

#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSimplesEater.h"
#include "teams/tp/TPSimplesExplorer.h"
#include "teams/tp/TPSimplesGhost.h"
#include "teams/tp/TPSimplesHunter.h"

namespace tp {

using namespace glim;

CampEn OurCamp = WHITE;
TeamRc TPSimples{};

void DisposeView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

void DisposeMoves(MoveRc* moves) {
    while (moves != nullptr) {
        MoveRc* next = moves->next;
        delete moves;
        moves = next;
    }
}

namespace {

// The frame every player shares. A failure in these steps gives an empty move list and prints
// nothing. The view list is ours whatever happens: it is released exactly once, also after a
// failure (otherwise a failing call would lose it).
template <typename MoveProcedure>
MoveRc* Behave(const PropRc& prop, ViewRc* view, MoveProcedure getMoves) {
    MoveRc* moves = nullptr;
    try {
        UpdateMemory(view, prop);
        moves = getMoves();
        GivePosition(moves, prop);
    } catch (...) {
        DisposeMoves(moves);
        moves = nullptr;
    }
    DisposeView(view);
    return moves;
}

}  // namespace

MoveRc* TPSimplesEater(PropRc prop, ViewRc* view) {
    return Behave(prop, view, [&] { return GetTPEaterMoves(prop); });
}

MoveRc* TPSimplesGhost(PropRc prop, ViewRc* view) {
    return Behave(prop, view, [&] { return GetTPGhostMoves(prop, view); });
}

MoveRc* TPSimplesHunter(PropRc prop, ViewRc* view) {
    return Behave(prop, view, [&] { return GetTPHunterMoves(prop); });
}

MoveRc* TPSimplesExplorer(PropRc prop, ViewRc* view) {
    return Behave(prop, view, [&] { return GetTPExplorerMoves(prop); });
}

void TPInitSimples(CampEn myCamp, StringAr /*opponantTeam*/) {
    try {
        OurCamp = myCamp;
        RefreshMemory();
    } catch (...) {
    }
}

void TPEndSimples(bool weWin) {
    try {
        GiveComment(weWin ? "Joepie, we won..." : "Merde, we lost...");
    } catch (...) {
    }
}

void InitTPSimples(TeamRc& team) {
    OurCamp = WHITE;
    ResetMemoryModule();
    ResetGhostModule();
    TPSimples = TeamRc{};
    TPSimples.name = MakeString("Zid EV Ovozazo");
    TPSimples.players[EATER] = TPSimplesEater;
    TPSimples.players[GHOST] = TPSimplesGhost;
    TPSimples.players[HUNTER] = TPSimplesHunter;
    TPSimples.players[EXPLORER] = TPSimplesExplorer;
    TPSimples.initTeam = TPInitSimples;
    TPSimples.endTeam = TPEndSimples;
    team = TPSimples;
}

}  // namespace tp

/*
 * Supplies the team record, with its four player procedures and its start and end hooks, and holds
 * the state those players share. InitRVRovalders fills the record and clears the state; RVInit
 * then loads the arena configuration and camp for a match. The hunter and the ghosts release their
 * view lists through DisposeView before returning.
 */
#include "teams/rv/RVRovalders.h"

#include "support/Console.h"
#include "teams/rv/RVEater.h"
#include "teams/rv/RVExplorer.h"
#include "teams/rv/RVGhosts.h"
#include "teams/rv/RVHunter.h"

namespace rv {

using namespace glim;

TeamRc RVRovalders{};
OurArenaRcAr charArena_Pl{};
GameConfRc gSpelConf{};
CampEn gOurCamp = WHITE;
CARDINAL gAantal_In_Homecell_geweest = 0;

CARDINAL HomeRow(CampEn camp) { return camp == WHITE ? 1 : gSpelConf.arenaHeight; }

bool IsHomeOf(CampEn camp, CARDINAL x, CARDINAL y) {
    return x == HomeRow(camp) && (y == 1 || y == gSpelConf.arenaWidth);
}

void RVInit(CampEn myCamp, StringAr /*opponantTeam*/) {
    WrLn();
    WrStr("The REZavavodidi enter the Arena! Prepare to be owned.");
    WrLn();
    WrLn();
    WrStr("Loading Arena");
    WrLn();
    // HomeRow and IsHomeOf read this copy: with height 8 and width 10, BLACK's home cells are (8,
    // 1) and (8, 10).
    gSpelConf = GetGameConf();
    WrStr("Arena loaded");
    WrLn();
    Init_OurArenaRcAr(charArena_Pl);
    gAantal_In_Homecell_geweest = 0;
    gOurCamp = myCamp;
    WrStr("Init done, hotel of pain ready for guests.");
    WrLn();
}

void RVEnd(bool weWin) {
    GiveComment(weWin ? "Owned! Next." : "you cheat mb :(");
    WrLn();
}

// Saves each link before deleting its node and leaves the caller's pointer null, so a repeated
// call does nothing.
void DisposeView(ViewRc*& view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

void InitRVRovalders(TeamRc& team) {
    RVRovalders = TeamRc{};
    RVRovalders.name = MakeString("The Rovalders");
    RVRovalders.players[EATER] = RVEater;
    RVRovalders.players[GHOST] = RVGhosts;
    RVRovalders.players[HUNTER] = RVHunter;
    RVRovalders.players[EXPLORER] = RVExplorer;
    RVRovalders.initTeam = RVInit;
    RVRovalders.endTeam = RVEnd;

    // Program start: nothing known and every age 0.
    for (auto& row : charArena_Pl.cell) {
        for (auto& c : row) c = OurArenaRc{'O', 'O', 0};
    }
    gSpelConf = GameConfRc{};
    gOurCamp = WHITE;
    gAantal_In_Homecell_geweest = 0;

    // Copied last, so the caller's record holds every entry set above.
    team = RVRovalders;
}

}  // namespace rv

#include "teams/rv/RVHunter.h"

#include "support/Console.h"
#include "teams/rv/RVRovalders.h"
#include "teams/rv/RVwegberekening.h"

namespace rv {

using namespace glim;

MoveRc* RVHunter(PropRc prop, ViewRc* view) {
    WrLn();
    WrStr("The Hunter is now playing... ");
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    Vullen(prop, view, charArena_Pl);
    charArena_Pl[prop.pos.x][prop.pos.y].person = 'h';
    charArena_Pl[prop.pos.x][prop.pos.y].status = 0;
    const Openings openings = ReadOpenings();

    ObjectRc* ghostList = Init_Object_Memory(charArena_Pl, GHOST);
    Pl_ArenaAr field{};
    Scatter_Object(ghostList, field, charArena_Pl, openings);

    // A hunter fears no player, only mines.
    ObjectRc* mineList = Init_Object_Memory(charArena_Pl, MINE);
    const Pl_ArenaAr mines = Gevaarzone(prop, mineList, charArena_Pl);

    Best_Way route = Find_Best_Ways(prop, field, mines, charArena_Pl, ghostList);

    // No ghost to go for: escort our own eater. Each cell with our eater's letter joins the
    // targets in turn and the search is made again each time; the last search's route counts.
    if (IsEmptyRoute(route)) {
        for (CARDINAL x = 1; x <= H; ++x) {
            for (CARDINAL y = 1; y <= W; ++y) {
                if (charArena_Pl[x][y].person != 'e') continue;
                Insert_Object(ghostList, PosRc{x, y}, 20, NO_EL);
                Scatter_Object(ghostList, field, charArena_Pl, openings);
                route = Find_Best_Ways(prop, field, mines, charArena_Pl, ghostList);
            }
        }
    }

    // The ghosts on the way will be killed.
    const CARDINAL steps = prop.nbrMoves < MAX_STEPS ? prop.nbrMoves : MAX_STEPS;
    for (CARDINAL k = 1; k <= steps; ++k) {
        if (route[k].xpos == 0 || route[k].ypos == 0) continue;
        OurArenaRc& c = charArena_Pl[route[k].xpos][route[k].ypos];
        if (c.person == 'G') c.person = 'O';
    }

    MoveRc* moves = omzetting_in_pointer(route, prop);
    DisposeView(view);
    DisposeLL(ghostList);
    DisposeLL(mineList);

    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            if (charArena_Pl[x][y].person == 'h') charArena_Pl[x][y].person = 'O';
        }
    }
    const PosRc end = IsEmptyRoute(route) ? prop.pos : Geef_Eindpositie(route);
    charArena_Pl[end.x][end.y].person = 'h';
    charArena_Pl[end.x][end.y].status = 0;
    return moves;
}

}  // namespace rv

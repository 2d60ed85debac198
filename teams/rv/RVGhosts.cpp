#include "teams/rv/RVGhosts.h"

#include "support/Console.h"
#include "teams/rv/RVRovalders.h"
#include "teams/rv/RVwegberekening.h"

namespace rv {

using namespace glim;

namespace {

// The last cell, in row-major order, whose person letter is `letter`; (0, 0) when there is none.
PosRc LastWith(char letter) {
    PosRc last{0, 0};
    for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) {
            if (charArena_Pl[x][y].person == letter) last = PosRc{x, y};
        }
    }
    return last;
}

bool RemembersPrey() {
    for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) {
            const char p = charArena_Pl[x][y].person;
            if (p == 'E' || p == 'X') return true;
        }
    }
    return false;
}

INTEGER RoutePoints(const Best_Way& route, CARDINAL steps) {
    INTEGER sum = 0;
    for (CARDINAL k = 1; k <= steps; ++k) sum += route[k].points;
    return sum;
}

// The route towards the targets of `targets`, which this releases.
Best_Way RouteTo(ObjectRc*& targets, const PropRc& prop, const Pl_ArenaAr& danger,
                 const Openings& openings) {
    Pl_ArenaAr field{};
    Scatter_Object(targets, field, charArena_Pl, openings);
    const Best_Way route = Find_Best_Ways(prop, field, danger, charArena_Pl, targets);
    DisposeLL(targets);
    return route;
}

// A chaser goes for the opposing eater and explorer, or, knowing neither, for the opposing
// home row.
Best_Way Chase(const PropRc& prop, const Pl_ArenaAr& danger, const Openings& openings) {
    ObjectRc* targets = nullptr;
    if (RemembersPrey()) {
        targets = Schakelaaneen(Init_Object_Memory(charArena_Pl, EATER),
                                Init_Object_Memory(charArena_Pl, EXPLORER));
    } else {
        const CARDINAL row = HomeRow(OppositeCamp(prop.camp));
        const CARDINAL W = gSpelConf.arenaWidth;
        charArena_Pl[row][1].person = 'X';
        charArena_Pl[row][W].person = 'E';
        targets = Schakelaaneen(Init_Object_Memory(charArena_Pl, EXPLORER),
                                Init_Object_Memory(charArena_Pl, EATER));
        ScatterAndereWaarde(30, row, 1, targets);
        ScatterAndereWaarde(30, row, W, targets);
        charArena_Pl[row][1].person = 'O';
        charArena_Pl[row][W].person = 'O';
    }
    return RouteTo(targets, prop, danger, openings);
}

}  // namespace

PosRc Onderscheppingspunt(PosRc eater) {
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    const CARDINAL H2 = H / 2, W2 = W / 2, H4 = H / 4, W4 = W / 4;
    PosRc point{H2, W2};
    if (eater.x != 0) {
        point.x = eater.x <= H2 ? H2 + H4 : H2 - H4;
        point.y = eater.y <= W2 ? W2 + W4 : W2 - W4;
    }
    // In an arena of one row or one column the point would lie on row or column 0, outside the
    // memory; the first row or column stands in for it.
    if (point.x == 0) point.x = 1;
    if (point.y == 0) point.y = 1;
    return point;
}

namespace {

// An interceptor waits for the opposing eater on the far side of the arena's centre, unless
// going for the prey itself scores more.
Best_Way Intercept(const PropRc& prop, const Pl_ArenaAr& danger, const Openings& openings) {
    const PosRc eater = LastWith('E');
    const PosRc point = Onderscheppingspunt(eater);

    if (eater.x != 0) charArena_Pl[eater.x][eater.y].person = 'O';
    charArena_Pl[point.x][point.y].person = 'E';
    ObjectRc* targets = Init_Object_Memory(charArena_Pl, EATER);
    const Best_Way route1 = RouteTo(targets, prop, danger, openings);
    charArena_Pl[point.x][point.y].person = 'O';
    if (eater.x != 0) charArena_Pl[eater.x][eater.y].person = 'E';
    const CARDINAL steps = prop.nbrMoves < MAX_STEPS ? prop.nbrMoves : MAX_STEPS;
    const INTEGER totaalptnweg1 = RoutePoints(route1, steps);

    Best_Way route2{};
    INTEGER totaalptnweg2 = 0;
    if (RemembersPrey()) {
        targets = Schakelaaneen(Init_Object_Memory(charArena_Pl, EATER),
                                Init_Object_Memory(charArena_Pl, EXPLORER));
        route2 = RouteTo(targets, prop, danger, openings);
        totaalptnweg2 = RoutePoints(route2, steps);
    }
    WrLn();
    WrStr("totaalptnweg 2 = ");
    WrInt(totaalptnweg2, 2);

    return totaalptnweg2 < totaalptnweg1 ? route1 : route2;
}

}  // namespace

MoveRc* RVGhosts(PropRc prop, ViewRc* view) {
    WrLn();
    WrStr("Ghost procedure is active");
    WrLn();
    Vullen(prop, view, charArena_Pl);
    charArena_Pl[prop.pos.x][prop.pos.y].person = 'g';
    charArena_Pl[prop.pos.x][prop.pos.y].status = 0;

    if (!IsGhostAlive(prop.camp, prop.id)) {
        // The engine asks only living ghosts; a ghost that is not alive stays where it is.
        WrLn();
        WrStr("Ghostprocedure ended ");
        DisposeView(view);
        return nullptr;
    }

    const Openings openings = ReadOpenings();
    ObjectRc* dangerList = Schakelaaneen(Init_Object_Memory(charArena_Pl, HUNTER),
                                         Init_Object_Memory(charArena_Pl, MINE));
    const Pl_ArenaAr danger = Gevaarzone(prop, dangerList, charArena_Pl);

    const Best_Way route = prop.id % 3 != 0 ? Chase(prop, danger, openings)
                                            : Intercept(prop, danger, openings);

    MoveRc* moves = omzetting_in_pointer(route, prop);
    if (!IsEmptyRoute(route)) {
        // Where the ghost will be, then where it was, then the prey: a ghost whose route ends on
        // its prey's cell keeps its own letter there, so the other ghosts plan around it.
        const PosRc end = Geef_Eindpositie(route);
        charArena_Pl[end.x][end.y].person = 'g';
        charArena_Pl[end.x][end.y].status = 0;
        charArena_Pl[prop.pos.x][prop.pos.y].person = 'O';
        charArena_Pl[prop.pos.x][prop.pos.y].status = 0;
        // The prey still remembered on the way will be caught.
        const PosRc lastE = LastWith('E');
        const PosRc lastX = LastWith('X');
        const CARDINAL steps = prop.nbrMoves < MAX_STEPS ? prop.nbrMoves : MAX_STEPS;
        for (CARDINAL k = 1; k <= steps; ++k) {
            const PosRc p{CARDINAL(route[k].xpos), CARDINAL(route[k].ypos)};
            if ((lastE.x != 0 && p == lastE) || (lastX.x != 0 && p == lastX)) {
                charArena_Pl[p.x][p.y].person = 'O';
                charArena_Pl[p.x][p.y].status = 0;
            }
        }
    } else {
        charArena_Pl[prop.pos.x][prop.pos.y].person = 'g';
        charArena_Pl[prop.pos.x][prop.pos.y].status = 0;
    }

    WrLn();
    WrStr("Ghostprocedure ended ");
    DisposeLL(dangerList);
    DisposeView(view);
    return moves;
}

}  // namespace rv

/*
 * Plays one turn of the explorer on the team's shared memory charArena_Pl. The view is merged into
 * the memory first, because the bonus targets, the danger map and the route search all read it.
 * When no bonus yields a route, the quadrant with the oldest knowledge is explored instead. Mine
 * places are then named for the bonuses on the route, and the memory is left showing the explorer
 * at its expected end position.
 */
#include "teams/rv/RVExplorer.h"

#include "support/Console.h"
#include "support/StandardLib.h"
#include "teams/rv/RVRovalders.h"

namespace rv {

using namespace glim;

void InitHoekArena(HoekArena& hoek) { hoek = HoekArena{0, 0, 0, 0, 0, 0, false}; }

// Needs a quadrant with cells, since it divides by their number; Verken calls it only for those.
CARDINAL BerekenTeller(const HoekArena& hoek) {
    CARDINAL sum = 0;
    for (CARDINAL x = hoek.x_min; x <= hoek.x_max; ++x) {
        for (CARDINAL y = hoek.y_min; y <= hoek.y_max; ++y) sum += charArena_Pl[x][y].status;
    }
    return sum / hoek.aantal_vakjes;
}

// A knockout by reference, so verken lands on the caller's own quadrant. The winner of a and b
// meets c, then d. On a tie b goes on, but in the last round the larger quadrant wins. Ages 4, 7,
// 7, 2: b beats a, c takes the tie with b, then c beats d.
void ZoekMaxTeller(HoekArena& a, HoekArena& b, HoekArena& c, HoekArena& d) {
    // An empty third quadrant ends the comparison: the fourth is then not looked at.
    HoekArena empty;
    InitHoekArena(empty);
    const bool cEmpty = c.aantal_vakjes == 0;
    if (a.teller < b.teller) {
        if (!cEmpty) ZoekMaxTeller(b, c, d, empty); else b.verken = true;
    } else if (a.teller == b.teller) {
        if (!cEmpty) {
            ZoekMaxTeller(b, c, d, empty);
        } else if (a.aantal_vakjes < b.aantal_vakjes) {
            b.verken = true;
        } else {
            a.verken = true;
        }
    } else {
        if (!cEmpty) ZoekMaxTeller(a, c, d, empty); else a.verken = true;
    }
}

Best_Way Verken(const PropRc& prop, const Pl_ArenaAr& danger) {
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    const CARDINAL x = prop.pos.x, y = prop.pos.y;
    HoekArena LB, RB, LO, RO;
    InitHoekArena(LB);
    InitHoekArena(RB);
    InitHoekArena(LO);
    InitHoekArena(RO);
    const auto make = [](HoekArena& q, CARDINAL x0, CARDINAL x1, CARDINAL y0, CARDINAL y1) {
        q.x_min = x0;
        q.x_max = x1;
        q.y_min = y0;
        q.y_max = y1;
        q.aantal_vakjes = (x1 - x0 + 1) * (y1 - y0 + 1);
        q.teller = BerekenTeller(q);
    };
    // The explorer's own row and column belong to no quadrant. At (4, 7) in a 10 by 10 arena, RB
    // is rows 1 to 3 and columns 8 to 10, and its target is (3 / 2, 3 / 2 + 8) = (1, 9).
    if (x > 1 && y > 1) make(LB, 1, x - 1, 1, y - 1);
    if (x > 1 && y < W) make(RB, 1, x - 1, y + 1, W);
    if (x < H && y > 1) make(LO, x + 1, H, 1, y - 1);
    if (x < H && y < W) make(RO, x + 1, H, y + 1, W);

    ZoekMaxTeller(LB, RB, LO, RO);

    PosRc target{0, 0};
    const auto rows = [](const HoekArena& q) { return q.x_max - q.x_min + 1; };
    const auto cols = [](const HoekArena& q) { return q.y_max - q.y_min + 1; };
    if (LB.verken) {
        target = PosRc{rows(LB) / 2, cols(LB) / 2};
    } else if (RB.verken) {
        target = PosRc{rows(RB) / 2, cols(RB) / 2 + RB.y_min};
    } else if (LO.verken) {
        target = PosRc{rows(LO) / 2 + LO.x_min, cols(LO) / 2};
    } else if (RO.verken) {
        target = PosRc{rows(RO) / 2 + RO.x_min, cols(RO) / 2 + RO.y_min};
    }
    // A quadrant one row or column wide at the low edge gives 1 / 2 = 0, and Scatter_Object skips
    // nodes with a 0 coordinate.
    if (target.x == 0) target.x = 1;
    if (target.y == 0) target.y = 1;

    // Strength 30 falls by one per step, so the pull reaches 29 steps, against 19 for a bonus of
    // strength 20.
    ObjectRc* node = new ObjectRc{target.x, target.y, 30, NO_EL, nullptr};
    Pl_ArenaAr field{};
    Scatter_Object(node, field, charArena_Pl);
    const Best_Way route = Find_Best_Ways(prop, field, danger, charArena_Pl, node);
    DisposeLL(node);
    return route;
}

PosRc BerekenPositieMijn(const PropRc& prop) {
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    const CARDINAL refRow = prop.camp == BLACK ? 1 : H;
    const PosRc ref1{refRow, 1}, ref2{refRow, W};
    PosRc best{1, 1};
    CARDINAL bestDist = 100;
    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            // Since corners are left out, (1, 1) can stand for "no place found".
            if ((x == 1 || x == H) && (y == 1 || y == W)) continue;
            const OurArenaRc& c = charArena_Pl[x][y];
            // Only cells whose knowledge was renewed since the eater last aged the memory qualify.
            if (c.status != 0 || c.person != 'O' || c.object != 'O') continue;
            const PosRc p{x, y};
            const CARDINAL d = MinCard(CalculateDistance(p, ref1), CalculateDistance(p, ref2));
            if (d < bestDist) {
                best = p;
                bestDist = d;
            }
        }
    }
    return best;
}

MoveRc* RVExplorer(PropRc prop, ViewRc* view) {
    WrLn();
    WrStr("RVExplorer enters the arena");
    WrLn();
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    // Must precede the 'x' below, as it resets the person of every visible cell.
    Vullen(prop, view, charArena_Pl);
    charArena_Pl[prop.pos.x][prop.pos.y].person = 'x';
    charArena_Pl[prop.pos.x][prop.pos.y].status = 0;
    const Openings openings = ReadOpenings();

    // Targets: the bonuses, weakly those an opposing explorer is near.
    ObjectRc* bonusList = Init_Object_Memory(charArena_Pl, BONUS);
    // Vullen has turned any visible 'B' back into 'b', so only bonuses out of sight are weakened
    // here.
    for (const ObjectRc* p = bonusList; p != nullptr; p = p->next) {
        if (p->x != 0 && p->y != 0 && charArena_Pl[p->x][p->y].object == 'B') {
            ScatterAndereWaarde(5, p->x, p->y, bonusList);
        }
    }
    Pl_ArenaAr field{};
    Scatter_Object(bonusList, field, charArena_Pl, openings);

    ObjectRc* dangerList = Schakelaaneen(Init_Object_Memory(charArena_Pl, GHOST),
                                         Init_Object_Memory(charArena_Pl, MINE));
    const Pl_ArenaAr danger = Gevaarzone(prop, dangerList, charArena_Pl);

    Best_Way route = Find_Best_Ways(prop, field, danger, charArena_Pl, bonusList);
    if (IsEmptyRoute(route)) route = Verken(prop, danger);

    // Every bonus on the way lays a mine: name a place for each.
    for (CARDINAL k = 1; k <= MAX_STEPS; ++k) {
        if (route[k].xpos == 0 || route[k].ypos == 0) continue;
        OurArenaRc& c = charArena_Pl[route[k].xpos][route[k].ypos];
        if (c.object != 'b') continue;
        const PosRc p = BerekenPositieMijn(prop);
        if (p != PosRc{1, 1}) {
            PutMine(p);
            // Marking the mine keeps the next search in this loop from naming the same cell.
            charArena_Pl[p.x][p.y].object = 'm';
        } else {
            WrStr("Pas op : mijn geplaatst op random positie !");
            WrLn();
        }
        // Cleared only after the search, which wants an 'O' cell and so cannot pick the bonus's
        // own; a route crossing it again names no second mine.
        c.object = 'O';
    }

    MoveRc* moves = omzetting_in_pointer(route, prop);
    DisposeView(view);
    DisposeLL(bonusList);
    DisposeLL(dangerList);

    // Old marks go everywhere, also out of view where Vullen does not reach, so that one 'x'
    // remains.
    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            if (charArena_Pl[x][y].person == 'x') charArena_Pl[x][y].person = 'O';
        }
    }
    const PosRc end = IsEmptyRoute(route) ? prop.pos : Geef_Eindpositie(route);
    charArena_Pl[end.x][end.y].person = 'x';
    charArena_Pl[end.x][end.y].status = 0;
    return moves;
}

}  // namespace rv

// The searches of "De Dolvarikken" exactly as the team's rules state them, step by step and
// without any shortcut: the oracles that the fast versions are held against.
#pragma once

#include <vector>

#include "teams/dh/DHGeheugen.h"
#include "teams/dh/DHPlayer.h"

namespace dh::literal {

using namespace glim;

// ---------------------------------------------------------------------------------------------
// GaNaar: depth first, directions in the order of the table, no step straight back, at most 50
// levels; a direction is accepted when the rest of the route is not empty, or its neighbour is
// the target, or the depth is used up.
inline std::vector<DirEn> GaNaar(PosRc doel, PosRc start, PosRc vorige, CARDINAL StackTeller) {
    if (start == doel || StackTeller > MAX_STACK) return {};
    for (DirEn dir : RichtingVolgorde(doel, start)) {
        PosRc buur;
        if (!Buur(start, dir, buur)) continue;
        if (buur == vorige) continue;
        if (!IsRichtingOpen(start, dir)) continue;
        std::vector<DirEn> rest = GaNaar(doel, buur, start, StackTeller + 1);
        if (!rest.empty() || buur == doel || StackTeller == MAX_STACK) {
            rest.insert(rest.begin(), dir);
            return rest;
        }
    }
    return {};
}

inline std::vector<DirEn> GaNaar(PosRc doel, PosRc start) { return GaNaar(doel, start, start, 0); }

// ---------------------------------------------------------------------------------------------
// GeefTarget on the memory's own counters, scanning the grid at every call.
inline PosRc GeefTarget(PosRc Positie, bool Eerste) {
    if (Eerste) {
        Keer = 0;
        OudCheck = 10;
        GevaarKeer = 0;
    }
    if (EaterFoe.posknown && Keer < 1 && !IsErEenSpookskeDichter(Positie, EaterFoe.positie)) {
        Keer = 1;
        return EaterFoe.positie;
    }
    if (ExplorerFoe.posknown && Keer < 2 && !IsErEenSpookskeDichter(Positie, ExplorerFoe.positie)) {
        Keer = 2;
        return ExplorerFoe.positie;
    }
    if (Keer < 2) Keer = 2;
    CARDINAL Probeersel = 2;
    while (OudCheck > 0) {
        for (CARDINAL x = 1; x <= Hoogte(); ++x) {
            for (CARDINAL y = 1; y <= Breedte(); ++y) {
                const CARDINAL oud = VastGeheugen[x][y].ouderdom;
                const bool kandidaat = (OudCheck >= 10 && oud >= 10) || (OudCheck < 10 && oud == OudCheck);
                if (kandidaat && !IsErEenSpookskeDichter(Positie, PosRc{x, y})) {
                    if (Probeersel == Keer) {
                        ++Keer;
                        return PosRc{x, y};
                    }
                    ++Probeersel;
                }
            }
        }
        --OudCheck;
    }
    if (Gevaar(Positie)) {
        CARDINAL teller = 0;
        for (CARDINAL x = 1; x <= Hoogte(); ++x) {
            for (CARDINAL y = 1; y <= Breedte(); ++y) {
                if (VastGeheugen[x][y].ouderdom != 0) continue;
                if (teller == GevaarKeer) {
                    ++GevaarKeer;
                    return PosRc{x, y};
                }
                ++teller;
            }
        }
    }
    return Positie;
}

// ---------------------------------------------------------------------------------------------
// ZoekDoel with MakeMyArray and Zonepunten summing every 11 x 11 window cell by cell.
inline PosRc ZoekDoel(InfoAr& spelAr, PosRc eigenpos, CampEn camp, CARDINAL appels) {
    BasisPunten(spelAr, eigenpos, camp, appels);
    int MyPointsAr[21][31] = {};
    for (CARDINAL x = 1; x <= Hoogte(); ++x)
        for (CARDINAL y = 1; y <= Breedte(); ++y) MyPointsAr[x + 5][y + 5] = spelAr[x][y].Punten;
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const int eigen = MyPointsAr[x + 5][y + 5];
            int som = 0, aantal = 0;
            for (CARDINAL r = x; r <= x + 10; ++r) {
                for (CARDINAL k = y; k <= y + 10; ++k) {
                    if (r == x + 5 && k == y + 5) continue;
                    som += MyPointsAr[r][k];
                    if (MyPointsAr[r][k] != 0) ++aantal;
                }
            }
            const int zone = aantal != 0 ? som / aantal : 0;
            spelAr[x][y].Punten = 2 * eigen + zone;
        }
    }
    spelAr[eigenpos.x][eigenpos.y].Punten -= 3;
    PosRc doel{1, 1};
    int beste = spelAr[1][1].Punten;
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const int p = spelAr[x][y].Punten;
            const PosRc cel{x, y};
            if (p > beste || (p == beste && CalculateDistance(eigenpos, cel) <= CalculateDistance(eigenpos, doel))) {
                beste = p;
                doel = cel;
            }
        }
    }
    return doel;
}

// ---------------------------------------------------------------------------------------------
// The explorer's path enumeration: every path of at most `limit` steps in the order UP, RIGHT,
// DOWN, LEFT, asking "arrived?" at every node, the start included; the shortest that reaches
// `doel` is kept in g2 (the first of equals). A length of 0 stands for "none yet" and for the
// path of 0 steps alike, as in the team's own record.
inline void ZoekKortsteWeg(CampEn camp, PosRc pos, PosRc doel, DirEn prevdir, bool eerste, DirEn* pad,
                           CARDINAL limit, CARDINAL movectr, movesandlengthRcArr& g2) {
    if (pos == doel) {
        if (g2.length == 0 || movectr < g2.length) {
            g2.length = movectr;
            for (CARDINAL i = 1; i <= g2.length; ++i) g2.movesArr[i] = pad[i];
        }
        return;
    }
    if (movectr >= limit) return;
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
        if (!eerste && dir == OppositeDir(prevdir)) continue;
        if (IsWall(pos, dir)) continue;
        if (ToOppositeHome(camp, pos, dir)) continue;
        PosRc buur;
        if (!Buur(pos, dir, buur)) continue;
        if (IsErEenManneke(buur.x, buur.y, EXPLORER)) continue;
        pad[movectr + 1] = dir;
        ZoekKortsteWeg(camp, buur, doel, dir, false, pad, limit, movectr + 1, g2);
    }
}

inline void ZoekKortsteWeg(CampEn camp, PosRc start, PosRc doel, CARDINAL limit, movesandlengthRcArr& g2) {
    DirEn pad[MAX_PAD_EXPLORER + 2];
    ZoekKortsteWeg(camp, start, doel, UP, true, pad, limit, 0, g2);
}

inline movesandlengthRcArr MoveToClosestBonus(CampEn camp, PosRc pos) {
    movesandlengthRcArr g1{}, g2{};
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            if (gVeilig[x][y].wat != BONUS || !gVeilig[x][y].safe || CalculateDistance(pos, PosRc{x, y}) >= 12) continue;
            ZoekKortsteWeg(camp, pos, PosRc{x, y}, 12, g2);
            if (g2.length == 0) continue;
            const PosRc na6 = PosAfterXSteps(pos, g2, 6);
            if ((g2.length <= 6 || gVeilig[na6.x][na6.y].safe) && (g1.length == 0 || g2.length < g1.length)) g1 = g2;
        }
    }
    return g1;
}

inline movesandlengthRcArr NoBonusSoMoveAfAp(CampEn camp, PosRc pos, PosRc midden) {
    movesandlengthRcArr moves{};
    if (CalculateDistance(pos, midden) <= 1 && gVeilig[pos.x][pos.y].safe) return moves;
    bool gevonden = false;
    CARDINAL besteAfstand = 0;
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const PosRc cel{x, y};
            if (!gVeilig[x][y].safe || CalculateDistance(pos, cel) > 6 || IsErEenManneke(x, y, EXPLORER)) continue;
            movesandlengthRcArr pad{};
            ZoekKortsteWeg(camp, pos, cel, 6, pad);
            if (pad.length == 0) continue;
            if (!gevonden || CalculateDistance(cel, midden) <= besteAfstand) {
                gevonden = true;
                besteAfstand = CalculateDistance(cel, midden);
                moves = pad;
            }
        }
    }
    return moves;
}

}  // namespace dh::literal

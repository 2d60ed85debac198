/*
 * Scores one candidate route for a player: mine and enemy losses come first, then the gain of each
 * distinct cell, then an eater's reward for bringing apples home. The route's length and the
 * apples carried come from the shared gNbrSteps and gApples, which must be set before the call.
 */
#include "teams/nq/NQ_Interface.h"

namespace nq {

float ValueWay(const WayAr& route, ObjectEn kind, bool& dood, CARDINAL& nbrBonusCaught) {
    dood = false;
    nbrBonusCaught = 0;
    if (gNbrSteps == 0) return 0.0f;

    float v = 0.0f;
    ObjectEn enemy = NO_EL;
    float factor = 0.0f;
    switch (kind) {
        // The loss grows with the load: with 2 apples carried each opposing ghost costs 3 * 2 + 2
        // = 8, with none 2.
        case EATER: enemy = GHOST; factor = static_cast<float>(3 * gApples + 2); break;
        case GHOST: enemy = HUNTER; factor = 2.0f; break;
        case EXPLORER: enemy = GHOST; factor = 2.0f; break;
        default: break;  // a hunter fears nobody
    }

    const PosRc last = route[gNbrSteps];
    if (InfoAr[last.x][last.y].isMine) {
        dood = true;
        v = -2.0f;
    }
    if (kind != HUNTER) {
        CARDINAL c = 0;
        // Counted per step, so an enemy's cell entered twice costs twice, unlike the gains below.
        for (CARDINAL k = 1; k <= gNbrSteps; ++k) {
            const PlaceRc& p = InfoAr[route[k].x][route[k].y];
            if (p.object == enemy && p.camp == gTheirCamp) ++c;
        }
        if (c > 0) {
            dood = true;
            v -= static_cast<float>(c) * factor;
        }
    }

    CARDINAL apples = 0;
    for (CARDINAL k = 1; k <= gNbrSteps; ++k) {
        bool seenBefore = false;  // each distinct cell counts once
        for (CARDINAL j = 1; j < k; ++j) seenBefore = seenBefore || AreSamePos(route[j], route[k]);
        if (seenBefore) continue;
        const PlaceRc& p = InfoAr[route[k].x][route[k].y];
        const bool theirs = IsPlayerKind(p.object) && p.camp == gTheirCamp;
        switch (kind) {
            case EATER:
                if (p.isApple) { v += 1.5f; ++apples; }
                break;
            case GHOST:
                if (theirs && (p.object == EATER || p.object == EXPLORER)) v += 2.0f;
                break;
            case HUNTER:
                if (theirs && p.object == GHOST) v += 2.0f;
                break;
            default:
                if (p.isBonus) { v += 1.0f; ++nbrBonusCaught; }
                break;
        }
    }

    // Carrying 2 apples and passing 1 more on a way through home gives 1.5 + 3 * 3 = 10.5.
    if (kind == EATER && apples + gApples > 0) {
        bool entersHome = false;
        for (CARDINAL k = 1; k <= gNbrSteps; ++k) entersHome = entersHome || IsOurHome(route[k]);
        if (entersHome) v += static_cast<float>(3 * (apples + gApples));
    }
    return v;
}

}  // namespace nq

#include "teams/nq/NQ_Interface.h"

#include <algorithm>

namespace nq {

void CollectValuedCells(ValuedCells& valued) {
    valued.count = 0;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            const PlaceRc& p = InfoAr[x][y];
            const PosRc c{x, y};
            if (IsPlayerKind(p.object) || p.isApple || p.isBonus || IsTheirHome(c))
                valued.cells[valued.count++] = ValuedCell{c, IsTheirHome(c), IsOurHome(c)};
        }
}

float ValueEndpoint(const WayAr& route, ObjectEn kind, const ValuedCells& valued, const RouteCount& onRoute,
                    const CardAr& d, const CardAr& homeDist1, const CardAr& homeDist2, bool& safe) {
    const PosRc e = route[gNbrSteps];
    const float cte = gArenaHeight == 9 ? 0.25f : 0.15f;
    float p = 0.0f;
    safe = true;

    for (CARDINAL i = 0; i < valued.count; ++i) {
        const PosRc c = valued.cells[i].pos;
        // The knowledge as it will be after the route: the players on the route's cells are gone
        // (except on our homes), and so are the apples an eater or the bonuses an explorer takes.
        PlaceRc l = InfoAr[c.x][c.y];
        if (onRoute[c.x][c.y] > 0) {
            if (IsPlayerKind(l.object) && !valued.cells[i].ourHome) l.object = NO_EL;
            if (kind == EATER) l.isApple = false;
            if (kind == EXPLORER) l.isBonus = false;
        }
        const float dc = static_cast<float>(d[c.x][c.y]);  // small whole numbers: exact
        const bool player = IsPlayerKind(l.object);
        const bool theirs = player && l.camp == gTheirCamp;
        const bool ours = player && l.camp != gTheirCamp;
        const bool onEnd = c.x == e.x && c.y == e.y;
        const bool theirHome = valued.cells[i].theirHome;
        const float homeValue = dc > 5.0f ? 6.0f : dc;

        switch (kind) {
            case EATER:
                if (l.isApple) p += -dc;
                if (theirs && l.object == GHOST) {
                    p += static_cast<float>(gApples) * dc;
                    if (dc <= 5.0f) safe = false;
                }
                if (theirHome) p += homeValue;
                if (ours && l.object == HUNTER) p += -(dc * cte);
                if (ours && (l.object == EXPLORER || l.object == GHOST)) p += dc * cte;
                if (onEnd && l.isBonus) p += -10.0f;
                break;
            case GHOST:
                if (theirs && (l.object == EATER || l.object == EXPLORER)) p += -dc;
                if (theirs && l.object == HUNTER) {
                    p += dc;
                    if (dc <= 5.0f) safe = false;
                }
                if (theirHome) p += homeValue;
                if (ours && (l.object == HUNTER || l.object == GHOST)) p += dc * cte;
                if (ours && (l.object == EXPLORER || l.object == EATER)) p += dc * cte;
                if (l.isApple || l.isBonus) {
                    p += -(dc * cte);
                    if (onEnd && !(theirs && (l.object == EATER || l.object == EXPLORER))) p += -10.0f;
                }
                break;
            case HUNTER:
                if (theirs && l.object == GHOST) p += -dc;
                if (ours && l.object == GHOST) p += dc * cte;
                if (ours && (l.object == EATER || l.object == EXPLORER)) p += -(dc * cte);
                if (onEnd && (l.isApple || l.isBonus) && l.object != GHOST && l.camp == gTheirCamp) p += -10.0f;
                break;
            default:  // EXPLORER
                if (theirs && l.object == GHOST) {
                    p += dc;
                    if (dc <= 5.0f) safe = false;
                }
                if (theirHome) p += homeValue;
                if (l.isBonus) p += -dc;
                if (ours && l.object == HUNTER) p += -(dc * cte);
                if (ours && (l.object == GHOST || l.object == EATER)) p += dc * cte;
                if (onEnd && l.isApple) p += -10.0f;
                break;
        }
    }

    if (kind == EATER && GetNbrTurn() > static_cast<CARDINAL>(gArenaWidth) * 30 / 20) {
        const CARDINAL homeDist = std::min(homeDist2[e.x][e.y], homeDist1[e.x][e.y]);
        p -= static_cast<float>(100 * gApples * homeDist);
    }
    if (IsOurHome(e)) safe = true;
    return p;
}

}  // namespace nq

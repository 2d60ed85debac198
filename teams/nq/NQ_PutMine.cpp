#include "teams/nq/NQ_Interface.h"

#include <algorithm>

#include "support/StandardLib.h"

namespace nq {

namespace {

CARDINAL Min(CARDINAL x, CARDINAL y) { return std::min(x, y); }
// The larger of x and y - d, where y - d counts as 0 when y < d.
CARDINAL Max(CARDINAL x, CARDINAL y, CARDINAL d) { return std::max(x, y < d ? 0 : y - d); }

}  // namespace

bool PutMineAtDistFromPos(CARDINAL dist, PosRc givenPos) {
    constexpr CARDINAL MAX_CANDIDATES = 200;
    PosRc candidates[MAX_CANDIDATES];
    CARDINAL nbr = 0;
    CardAr d;
    DistGridFromPos(givenPos, d);
    for (CARDINAL x = Max(1, givenPos.x, dist); x <= Min(gArenaHeight, givenPos.x + dist); ++x)
        for (CARDINAL y = Max(1, givenPos.y, dist); y <= Min(gArenaWidth, givenPos.y + dist); ++y) {
            const PlaceRc& p = InfoAr[x][y];
            const PosRc c{x, y};
            if (p.object != NO_EL || p.isMine || p.isApple || p.isBonus) continue;
            if (d[x][y] != dist || IsOurHome(c) || IsTheirHome(c)) continue;
            if (nbr < MAX_CANDIDATES) candidates[nbr++] = c;
        }
    if (nbr == 0) return false;

    // Keep the candidates with the most walls around them.
    CARDINAL wallCount[MAX_CANDIDATES];
    CARDINAL most = 0;
    for (CARDINAL i = 0; i < nbr; ++i) {
        wallCount[i] = 0;
        for (DirEn side : {UP, RIGHT, DOWN, LEFT})
            if (IsWall(candidates[i], side)) ++wallCount[i];
        most = std::max(most, wallCount[i]);
    }
    PosRc kept[MAX_CANDIDATES];
    CARDINAL nbrKept = 0;
    for (CARDINAL i = 0; i < nbr; ++i)
        if (wallCount[i] == most) kept[nbrKept++] = candidates[i];

    const PosRc chosen = kept[RandomCard(1, nbrKept) - 1];
    PutMine(chosen);
    InfoAr[chosen.x][chosen.y].isMine = true;
    return true;
}

}  // namespace nq

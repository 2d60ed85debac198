#include "teams/nq/NQ_Interface.h"

namespace nq {

bool IsWayFree(const WayAr& route, ObjectEn kind) {
    if (IsOurHome(route[gNbrSteps])) return true;
    for (CARDINAL k = 1; k <= gNbrSteps; ++k) {
        const PlaceRc& p = InfoAr[route[k].x][route[k].y];
        if (!IsPlayerKind(p.object)) continue;
        const bool theirs = p.camp == gTheirCamp;
        bool blocks = true;  // an eater or explorer is blocked by every remembered player
        if (kind == GHOST) blocks = !(theirs && (p.object == EATER || p.object == EXPLORER));
        if (kind == HUNTER) blocks = !(theirs && p.object == GHOST);
        if (blocks) return false;
    }
    return true;
}

namespace {

// One search: every prefix of every passable step sequence of the turn is a candidate.
struct Search {
    const PropRc& prop;
    WayAr route;
    WayAr best;
    float bestPoints = 0.0f;
    CARDINAL bestMines = 0;
    std::uint8_t bestLength = 0;
    bool bestSafe = false;
    bool found = false;

    // What cannot change during the search: the valued cells and our home cells' distances.
    ValuedCells valued;
    RouteCount onRoute{};
    const CardAr* homeDist1 = nullptr;
    const CardAr* homeDist2 = nullptr;

    explicit Search(const PropRc& p) : prop(p) {
        route[0] = prop.pos;
        for (int i = 1; i <= 6; ++i) route[i] = PosRc{5, 5};  // filler
        for (int i = 0; i <= 6; ++i) best[i] = route[i];
        onRoute[route[0].x][route[0].y] = 1;
        RefreshDistanceCache();
        CollectValuedCells(valued);
        homeDist1 = &CachedDistances(gOurHomeCell1);
        homeDist2 = &CachedDistances(gOurHomeCell2);
    }

    void Seek(CARDINAL s) {
        if (s >= prop.nbrMoves || s >= 6) return;  // a route holds at most six steps
        for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            if (IsWall(route[s], dir)) continue;
            PosRc n = route[s];
            Move(n, dir);
            if (AreSamePos(n, gTheirHomeCell1) || AreSamePos(n, gTheirHomeCell2)) continue;
            route[s + 1] = n;
            gNbrSteps = static_cast<std::uint8_t>(s + 1);
            if (!IsWayFree(route, prop.plType)) {
                gNbrSteps = static_cast<std::uint8_t>(s);
                continue;
            }
            ++onRoute[n.x][n.y];
            bool dood = false;
            bool safe = false;
            CARDINAL mines = 0;
            const float way = ValueWay(route, prop.plType, dood, mines);
            const float end = ValueEndpoint(route, prop.plType, valued, onRoute, CachedDistances(n), *homeDist1, *homeDist2, safe);
            const float points = way + end;
            if (!dood) {
                bool take;
                if (!found) take = true;
                else if (!bestSafe) take = safe || points > bestPoints;
                else take = safe && points > bestPoints;
                if (take) {
                    found = true;
                    for (int i = 0; i <= 6; ++i) best[i] = route[i];
                    bestPoints = points;
                    bestMines = mines;
                    bestLength = static_cast<std::uint8_t>(s + 1);
                    bestSafe = safe;
                }
            }
            Seek(s + 1);
            --onRoute[n.x][n.y];
        }
    }
};

}  // namespace

void BestWay(const PropRc& prop, WayAr& bestRoute) {
    Search search(prop);
    search.Seek(0);

    gNbrSteps = search.bestLength;
    for (int i = 0; i <= 6; ++i) bestRoute[i] = search.best[i];
    CARDINAL mines = search.bestMines;
    LastChange(prop.plType, prop.id, bestRoute);

    const struct {
        CARDINAL dist;
        const PosRc* from;
    } attempts[] = {{5, &gTheirHomeCell1}, {5, &gTheirHomeCell2}, {6, &gTheirHomeCell1}, {6, &gTheirHomeCell2},
                    {1, &gOurHomeCell1},   {1, &gOurHomeCell2},   {2, &gOurHomeCell1},   {2, &gOurHomeCell2}};
    while (mines > 0) {
        bool placed = false;
        for (const auto& a : attempts) {
            if (PutMineAtDistFromPos(a.dist, *a.from)) {
                placed = true;
                break;
            }
        }
        // With no place for a mine left, the remaining mines of this turn are dropped: the same
        // attempts would fail again and the loop would never end.
        if (!placed) break;
        --mines;
    }
}

}  // namespace nq

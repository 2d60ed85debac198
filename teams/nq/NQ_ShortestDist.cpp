#include "teams/nq/NQ_Interface.h"

#include <cstring>

namespace nq {

namespace {

// Open sides of every cell, one bit per direction, read once from the arena.
struct OpenSides {
    std::uint8_t bits[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2];

    void Load() {
        std::memset(bits, 0, sizeof bits);
        for (CARDINAL x = 1; x <= gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= gArenaWidth; ++y)
                for (int d = 0; d < 4; ++d)
                    if (!IsWall(PosRc{x, y}, static_cast<DirEn>(d))) bits[x][y] |= static_cast<std::uint8_t>(1u << d);
    }
};

// The team's sweep: every reached cell, in reading order, passes its value + 1 to its unreached
// open neighbours (LEFT, RIGHT, DOWN, UP), which take it at once; sweeps repeat until one reaches
// nothing new.
void Sweep(const OpenSides& open, PosRc from, CardAr& d) {
    bool marked[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2] = {};
    for (auto& row : d)
        for (auto& v : row) v = UNREACHED_CARD;
    d[from.x][from.y] = 0;
    marked[from.x][from.y] = true;
    static constexpr DirEn order[4] = {LEFT, RIGHT, DOWN, UP};
    static constexpr int dx[4] = {-1, 0, 1, 0};  // by DirEn: UP, RIGHT, DOWN, LEFT
    static constexpr int dy[4] = {0, 1, 0, -1};
    bool markedSome = true;
    while (markedSome) {
        markedSome = false;
        for (CARDINAL x = 1; x <= gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
                if (!marked[x][y]) continue;
                for (DirEn dir : order) {
                    if (!(open.bits[x][y] & (1u << dir))) continue;
                    const CARDINAL nx = x + dx[dir], ny = y + dy[dir];
                    if (marked[nx][ny]) continue;
                    d[nx][ny] = d[x][y] + 1;
                    marked[nx][ny] = true;
                    markedSome = true;
                }
            }
    }
}

// Distances from every start cell met so far, valid while the walls stay as `cachedOpen`.
OpenSides cachedOpen{};
CARDINAL cachedHeight = 0, cachedWidth = 0;
CardAr cachedDist[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];
bool cachedKnown[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];

}  // namespace

void DistGridFromPos(PosRc pos, CardAr& d) {
    OpenSides open;
    open.Load();
    Sweep(open, pos, d);
}

void DistFromGivenPos(PosRc pos, RealAr& d) {
    CardAr c;
    DistGridFromPos(pos, c);
    for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT + 1; ++x)
        for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH + 1; ++y) d[x][y] = static_cast<float>(c[x][y]);
}

CARDINAL ShortestDist(PosRc pos1, PosRc pos2) {
    CardAr d;
    DistGridFromPos(pos1, d);
    return d[pos2.x][pos2.y];
}

void RefreshDistanceCache() {
    OpenSides now;
    now.Load();
    if (cachedHeight == gArenaHeight && cachedWidth == gArenaWidth &&
        std::memcmp(now.bits, cachedOpen.bits, sizeof now.bits) == 0)
        return;
    cachedOpen = now;
    cachedHeight = gArenaHeight;
    cachedWidth = gArenaWidth;
    std::memset(cachedKnown, 0, sizeof cachedKnown);
}

const CardAr& CachedDistances(PosRc from) {
    if (!cachedKnown[from.x][from.y]) {
        Sweep(cachedOpen, from, cachedDist[from.x][from.y]);
        cachedKnown[from.x][from.y] = true;
    }
    return cachedDist[from.x][from.y];
}

}  // namespace nq

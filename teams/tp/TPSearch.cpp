/*
 * Answers whether a step from a cell stays inside the arena and whether a wall or remembered
 * object blocks it, filling each cache on first demand; wall answers last as long as their cache,
 * way answers until the memory version changes.
 */
#include "teams/tp/TPSearch.h"

#include "teams/tp/TPMemory.h"

namespace tp {

using namespace glim;

ArenaSize ArenaSize::Current() {
    const GameConfRc conf = GetGameConf();
    return {conf.arenaHeight, conf.arenaWidth};
}

bool ArenaSize::Neighbour(PosRc p, DirEn dir, PosRc& next) const {
    if (!Inside(p)) return false;
    switch (dir) {
        // x counts rows downwards from 1, so UP from {3, 4} gives {2, 4}.
        case UP: if (p.x == 1) return false; next = {p.x - 1, p.y}; return true;
        case DOWN: if (p.x == height) return false; next = {p.x + 1, p.y}; return true;
        case RIGHT: if (p.y == width) return false; next = {p.x, p.y + 1}; return true;
        case LEFT: if (p.y == 1) return false; next = {p.x, p.y - 1}; return true;
    }
    return false;
}

bool WallCache::Wall(PosRc p, DirEn dir) {
    // Such a cell would index past the array, so it bypasses the cache.
    if (p.x >= static_cast<CARDINAL>(TABLE_ROWS) || p.y >= static_cast<CARDINAL>(TABLE_COLS)) return IsWall(p, dir);
    std::uint8_t& known = known_[CellIndex(p) * 4 + dir];
    if (known == 0) known = IsWall(p, dir) ? 2 : 1;
    return known == 2;
}

bool WayCache::Blocked(PosRc p, DirEn dir) {
    if (p.x >= static_cast<CARDINAL>(TABLE_ROWS) || p.y >= static_cast<CARDINAL>(TABLE_COLS))
        return IsSomethingInWayGeneral(p, dir, caller_, camp_);
    // Must precede the lookup: answers kept from an older memory could be stale.
    if (version_ != MemoryVersion()) {
        known_.fill(0);
        version_ = MemoryVersion();
    }
    std::uint8_t& known = known_[CellIndex(p) * 4 + dir];
    if (known == 0) known = IsSomethingInWayGeneral(p, dir, caller_, camp_) ? 2 : 1;
    return known == 2;
}

}  // namespace tp

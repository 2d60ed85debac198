// What the searches of one behaviour call may keep. Walls cannot change while a behaviour
// procedure runs, and the memory changes only through our own calls, each of which raises its
// version; so a wall or a "something in the way" answer is asked once per call and reused.
#pragma once

#include <array>
#include <cstdint>

#include "interface/GLIMInterface.h"

namespace tp {

constexpr int TABLE_ROWS = glim::MAX_ARENA_HEIGHT + 2;
constexpr int TABLE_COLS = glim::MAX_ARENA_WIDTH + 2;
constexpr int TABLE_CELLS = TABLE_ROWS * TABLE_COLS;

inline int CellIndex(glim::PosRc p) { return static_cast<int>(p.x) * TABLE_COLS + static_cast<int>(p.y); }
inline glim::PosRc CellPos(int index) {
    return {static_cast<glim::CARDINAL>(index / TABLE_COLS), static_cast<glim::CARDINAL>(index % TABLE_COLS)};
}

// The arena's size for this call and the neighbour of a cell inside it.
struct ArenaSize {
    glim::CARDINAL height;
    glim::CARDINAL width;

    static ArenaSize Current();
    bool Inside(glim::PosRc p) const { return p.x >= 1 && p.x <= height && p.y >= 1 && p.y <= width; }
    // The cell one step from `p` in `dir`; FALSE (and `next` unchanged) when it leaves the arena.
    bool Neighbour(glim::PosRc p, glim::DirEn dir, glim::PosRc& next) const;
};

// IsWall, asked once per cell side.
class WallCache {
public:
    bool Wall(glim::PosRc p, glim::DirEn dir);

private:
    std::array<std::uint8_t, TABLE_CELLS * 4> known_{};  // 0 not asked, 1 open, 2 wall
};

// IsSomethingInWayGeneral for one caller kind and camp, asked once per cell side while the
// memory stays as it is.
class WayCache {
public:
    WayCache(glim::ObjectEn caller, glim::CampEn camp) : caller_(caller), camp_(camp) {}
    bool Blocked(glim::PosRc p, glim::DirEn dir);

private:
    glim::ObjectEn caller_;
    glim::CampEn camp_;
    std::uint64_t version_ = 0;
    std::array<std::uint8_t, TABLE_CELLS * 4> known_{};
};

// A table of step counts over the arena's cells.
constexpr std::uint16_t NOT_REACHED = 666;
using StepTable = std::array<std::uint16_t, TABLE_CELLS>;

}  // namespace tp

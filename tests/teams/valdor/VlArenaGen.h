// Generated positions for the route search: an engine cell table with random walls (inner walls
// two-sided, or one-sided when asked), the border closed, and random mines in the team's memory.
#pragma once

#include <random>

#include "engine/GLIMEngine.h"
#include "teams/valdor/VlTeam.h"

namespace valdor::test {

struct ArenaGenRc {
    glim::CARDINAL height;
    glim::CARDINAL width;
    double wallChance;    // per inner side
    double mineChance;    // per cell of the memory
    bool oneSided;        // inner walls only on one of the two cells
};

inline void ClearMemory() {
    for (auto& row : Memory) for (auto& cell : row) cell = MemoryCellRc{glim::NO_EL, 1, glim::WHITE};
}

inline void GenerateArena(const ArenaGenRc& a, std::mt19937& rng) {
    using namespace glim;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    gArenaHeight = a.height;
    gArenaWidth = a.width;
    for (auto& row : gArena) for (auto& cell : row) cell = CellRc{};
    for (CARDINAL x = 1; x <= a.height; ++x) {
        for (CARDINAL y = 1; y <= a.width; ++y) {
            CellRc& c = gArena[x][y];
            c.walls[UP] = c.walls[UP] || x == 1;
            c.walls[LEFT] = c.walls[LEFT] || y == 1;
            c.walls[DOWN] = x == a.height;
            c.walls[RIGHT] = y == a.width;
            if (y < a.width && u(rng) < a.wallChance) {
                const double side = u(rng);
                if (!a.oneSided || side < 0.5) c.walls[RIGHT] = true;
                if (!a.oneSided || side >= 0.5) gArena[x][y + 1].walls[LEFT] = true;
            }
            if (x < a.height && u(rng) < a.wallChance) {
                const double side = u(rng);
                if (!a.oneSided || side < 0.5) c.walls[DOWN] = true;
                if (!a.oneSided || side >= 0.5) gArena[x + 1][y].walls[UP] = true;
            }
        }
    }
    ClearMemory();
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            if (u(rng) < a.mineChance) Memory[x][y].beast = MINE;
        }
    }
}

}  // namespace valdor::test

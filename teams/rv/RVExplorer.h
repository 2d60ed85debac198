// RVExplorer: the Rovalders' explorer.
#pragma once

#include "interface/GLIMInterface.h"
#include "teams/rv/RVwegberekening.h"

namespace rv {

glim::MoveRc* RVExplorer(glim::PropRc prop, glim::ViewRc* view);

// A quadrant of the arena around the explorer; aantal_vakjes 0 marks an empty one.
struct HoekArena {
    CARDINAL x_min, x_max;
    CARDINAL y_min, y_max;
    CARDINAL teller;         // average age of its cells (integer division)
    CARDINAL aantal_vakjes;  // number of cells
    bool verken;             // the quadrant chosen for exploring
};

void InitHoekArena(HoekArena& hoek);
CARDINAL BerekenTeller(const HoekArena& hoek);
void ZoekMaxTeller(HoekArena& a, HoekArena& b, HoekArena& c, HoekArena& d);
Best_Way Verken(const glim::PropRc& prop, const Pl_ArenaAr& danger);
glim::PosRc BerekenPositieMijn(const glim::PropRc& prop);

}  // namespace rv

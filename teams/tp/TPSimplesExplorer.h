// TPSimplesExplorer: the explorer of "Zid EV Ovozazo". It plans six steps through the nearest
// remembered bonuses (or towards the farthest cell it can reach), stays home while an opposing
// ghost is near, avoids ending next to one, and names a mine for every bonus it expects to take:
// first next to our home corners, then at random near the opponent's home.
#pragma once

#include "interface/GLIMInterface.h"
#include "teams/tp/TPSearch.h"

namespace tp {

// The explorer's moves for this turn (a new list owned by the caller; empty after a failure).
glim::MoveRc* GetTPExplorerMoves(const glim::PropRc& prop);

namespace explorer {

// The explorer's step table from `origin` (666 where it cannot go), as its turn computes it.
StepTable VeldFrom(const glim::PropRc& prop, glim::PosRc origin);

// Draws random cells (row, then column) until `qualifies` accepts one, as the explorer does.
// Nothing is drawn when no cell of the arena qualifies (`anyQualifies` is FALSE). The pseudo-
// random generator has a short period: when its state at the start of a pair repeats one seen at
// the start of an earlier pair of this search, the draws would cycle without end, and the search
// ends as if no cell qualified. Returns whether a cell was found.
template <typename Qualifies>
bool DrawCell(glim::CARDINAL height, glim::CARDINAL width, bool anyQualifies, Qualifies qualifies, glim::PosRc& cell);

}  // namespace explorer
}  // namespace tp

#include "teams/tp/TPDrawCell.h"

// The Pathfinders: an example team, built as a plugin that glim-tournament loads.
#pragma once

#include <glim/GLIMTeam.h>

namespace pathfinders {

// Fills `team` with the name and the procedures of The Pathfinders and puts the team's memory in
// its starting state.
void InitPathfinders(glim::TeamRc& team);

}  // namespace pathfinders

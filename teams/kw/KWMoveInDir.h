// KWMoveInDir: "KWMoveInDirs". Before each step every object in view that matters to the player
// kind adds attraction or repulsion points to the directions leading towards it; reversing is
// discouraged, a random bonus adds variety, and the step goes in the best open direction.
#pragma once

#include "interface/GLIMInterface.h"

namespace kw {

void InitKWMoveInDir(glim::TeamRc& team);

glim::MoveRc* KWEaterMoveInDir(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* KWGhostMoveInDir(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* KWHunterMoveInDir(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* KWExplorerMoveInDir(glim::PropRc prop, glim::ViewRc* view);
void KWInitMoveInDirs(glim::CampEn myCamp, glim::StringAr opponantTeam);
void KWEndMoveInDirs(bool weWin);

// Points of each direction for the step being planned (scratch space of the planner).
extern glim::DirAr<float> gDirPoints;

}  // namespace kw

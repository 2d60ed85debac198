// Helpers that the three sample teams share.
#pragma once

#include "interface/GLIMInterface.h"

namespace kw {

// Releases a view list, each entry in turn.
void DisposeView(glim::ViewRc* view);

// Does a player that blocks the step stand on the neighbour of `pos` in direction `dir`? Home
// cells never block; explorers never block; players of the own camp always block; an opposing
// player blocks unless it is the prey of `prop` (a ghost for a hunter, an eater for a ghost).
bool Is_Pl_In_View(glim::PosRc pos, glim::DirEn dir, const glim::ViewRc* view,
                   const glim::PropRc& prop);

// Appends a link with `dir` at the end of the list that starts at `first`.
void AddMoveToLL(glim::DirEn dir, bool putWall, glim::DirEn putWallDir, glim::MoveRc*& first);

}  // namespace kw

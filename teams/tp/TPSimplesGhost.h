// TPSimplesGhost: the ghost of "Zid EV Ovozazo". It chases the opposing eater and explorer it
// remembers with a short search over the sequences of its turn, flees from the opposing hunter,
// and otherwise walks towards the opponent's home, steering with the simple planner of the
// sample team.
#pragma once

#include "interface/GLIMInterface.h"

namespace tp {

// The ghost's moves for this turn (a new list owned by the caller). After a failure it writes
// " an error occured in TPGhost " and returns no moves.
glim::MoveRc* GetTPGhostMoves(const glim::PropRc& prop, glim::ViewRc* view);

// Puts the ghost module in its state at program start (previous direction UP).
void ResetGhostModule();

namespace ghost {

// Steps a ghost of ours at `myPos` needs to `targetPos` (666 when it cannot get there).
glim::CARDINAL IsInReach(glim::PosRc targetPos, glim::PosRc myPos);
// Steps an opposing hunter at `myPos` needs to `targetPos`.
glim::CARDINAL IsInReachForHunter(glim::PosRc targetPos, glim::PosRc myPos);

// The previous direction the ghosts' planner keeps from turn to turn.
glim::DirEn PrevDir();

}  // namespace ghost
}  // namespace tp

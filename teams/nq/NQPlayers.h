// The Nequin's Hackers: the team record and its registration.
#pragma once

#include "interface/GLIMInterface.h"

namespace nq {

// Fills the team record and puts the team's state as at program start.
void InitNQPlayers(glim::TeamRc& team);

}  // namespace nq

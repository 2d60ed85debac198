// KWRandomPl: "The KW Randoms", the simplest team. Every player kind walks at random, never
// looks at what it sees and remembers nothing from one turn to the next.
#pragma once

#include "interface/GLIMInterface.h"

namespace kw {

// Fills `team` with this team's record (name, behaviour procedures, start and end procedures).
void InitKWRandomPl(glim::TeamRc& team);

glim::MoveRc* KWMoveRandom(glim::PropRc prop, glim::ViewRc* view);
void KWInitRandoms(glim::CampEn myCamp, glim::StringAr opponantTeam);
void KWEndRandoms(bool weWin);

}  // namespace kw

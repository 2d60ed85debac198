// RVRovalders: the team "The Rovalders": its record, its start and end procedures and the state
// that its four players share.
#pragma once

#include "interface/GLIMInterface.h"
#include "teams/rv/RVGeheugen.h"

namespace rv {

// The team's state exists once in the program: when this team plays both camps of a match, the
// two camps share the memory, the configuration copy and the camp (the later start procedure,
// BLACK's, decides gOurCamp). That is how the team was built, and a match replays the same way.
extern glim::TeamRc RVRovalders;
extern OurArenaRcAr charArena_Pl;
extern glim::GameConfRc gSpelConf;
extern glim::CampEn gOurCamp;
extern CARDINAL gAantal_In_Homecell_geweest;

void RVInit(glim::CampEn myCamp, glim::StringAr opponantTeam);
void RVEnd(bool weWin);
void DisposeView(glim::ViewRc*& view);

// Home cells of a camp in the arena of gSpelConf: row 1 for WHITE, the last row for BLACK,
// columns 1 and W.
CARDINAL HomeRow(glim::CampEn camp);
bool IsHomeOf(glim::CampEn camp, CARDINAL x, CARDINAL y);

// Fills the team record and puts the module state as at program start.
void InitRVRovalders(glim::TeamRc& team);

}  // namespace rv

// A shared library built against the team headers that forgot GLIM_TEAM_PLUGIN.
#include <glim/GLIMTeam.h>

void InitForgotten(glim::TeamRc& team) { team.name = glim::MakeString("Forgotten"); }

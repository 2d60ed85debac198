// A library whose team procedure crashes while filling the record.
#include <glim/GLIMTeam.h>

namespace {

volatile int* gNowhere = nullptr;

void InitCrashing(glim::TeamRc& team) {
    team.name = glim::MakeString("Crashing Early");
    *gNowhere = 1;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitCrashing)

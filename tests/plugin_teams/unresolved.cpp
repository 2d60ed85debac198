// A library that needs a service the loading program does not have.
#include <glim/GLIMTeam.h>

namespace glim {
bool NoSuchService(PosRc pos);
}

namespace {

void InitUnresolved(glim::TeamRc& team) {
    team.name = glim::MakeString("Unresolved");
    if (glim::NoSuchService(glim::PosRc{1, 1})) team.name = glim::MakeString("Never");
}

}  // namespace

GLIM_TEAM_PLUGIN(InitUnresolved)

#include "Wander.h"

namespace {

volatile int* gNowhere = nullptr;

// The hunter writes through a null pointer in the second turn.
glim::MoveRc* Hunter(glim::PropRc prop, glim::ViewRc* view) {
    if (glim::GetNbrTurn() == 2) *gNowhere = 1;
    return plugin_test::Wander(prop, view);
}

void InitCrasher(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Crasher");
    team.players[glim::EATER] = plugin_test::Wander;
    team.players[glim::HUNTER] = Hunter;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitCrasher)

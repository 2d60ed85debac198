/*
 * Wanders with its eater and ghost until turn 3, when the eater throws std::runtime_error out of
 * its behaviour instead of returning moves.
 */
#include <stdexcept>

#include "Wander.h"

namespace {

// The eater gives up in the third turn.
glim::MoveRc* Eater(glim::PropRc prop, glim::ViewRc* view) {
    if (glim::GetNbrTurn() == 3) throw std::runtime_error("the plugin eater gives up");
    return plugin_test::Wander(prop, view);
}

void InitThrower(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Thrower");
    team.players[glim::EATER] = Eater;
    team.players[glim::GHOST] = plugin_test::Wander;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitThrower)

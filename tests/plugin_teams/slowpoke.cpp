// A team that takes its time: every behaviour call waits 5 ms, so a match lasts about a second.
#include <unistd.h>

#include "Wander.h"

namespace {

glim::MoveRc* Slow(glim::PropRc prop, glim::ViewRc* view) {
    ::usleep(5000);
    return plugin_test::Wander(prop, view);
}

void InitSlowpoke(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Slowpoke");
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = Slow;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitSlowpoke)

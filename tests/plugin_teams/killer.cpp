// Teams whose hunter sends a signal in the second turn (chosen when the library is built): to
// the process that started the match process (KILL_PARENT, SIGKILL), or to its own process group
// (KILL_GROUP, SIGTERM), which used to be the whole tournament's.
#include <csignal>
#include <unistd.h>

#include "Wander.h"

namespace {

glim::MoveRc* Hunter(glim::PropRc prop, glim::ViewRc* view) {
    if (glim::GetNbrTurn() == 2) {
#if defined(KILL_PARENT)
        ::kill(::getppid(), SIGKILL);
        ::pause();  // the match ends with its runner
#else
        ::kill(0, SIGTERM);
#endif
    }
    return plugin_test::Wander(prop, view);
}

void InitKiller(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin " KILLER_NAME);
    team.players[glim::EATER] = plugin_test::Wander;
    team.players[glim::HUNTER] = Hunter;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitKiller)

// Teams whose hunter sends a signal in the second turn (chosen when the library is built): to
// the process that started the match process (KILL_PARENT, SIGKILL), to its own process group
// (KILL_GROUP, SIGTERM), which used to be the whole tournament's, or to that group after trying to
// move into the process group of the process that started it (JOIN_AND_KILL_GROUP).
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
#if defined(JOIN_AND_KILL_GROUP)
        ::setpgid(0, ::getpgid(::getppid()));
#endif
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

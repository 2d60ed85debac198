// A team whose eater, in the second turn, starts two processes that sleep, one in the match's
// process group and one that leaves it (a session of its own), then waits for them: the match
// hangs in the team's code. The sleepers' process ids are added to the file named by
// GLIM_TEST_SLEEPER_PIDS, so a test can see whether they outlived their match.
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "Wander.h"

namespace {

glim::MoveRc* Eater(glim::PropRc prop, glim::ViewRc* view) {
    if (glim::GetNbrTurn() == 2) {
        for (const bool leave : {false, true}) {
            if (::fork() != 0) continue;
            if (leave) ::setsid();
            if (const char* file = std::getenv("GLIM_TEST_SLEEPER_PIDS")) {
                if (FILE* f = std::fopen(file, "a")) {
                    std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
                    std::fclose(f);
                }
            }
            ::sleep(1000);
            _exit(0);
        }
        while (::wait(nullptr) > 0) {
        }
    }
    return plugin_test::Wander(prop, view);
}

void InitSleeper(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Sleeper");
    team.players[glim::EATER] = Eater;
    team.players[glim::GHOST] = plugin_test::Wander;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitSleeper)

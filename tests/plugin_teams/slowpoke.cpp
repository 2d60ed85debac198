// A team that takes its time: every behaviour call waits 5 ms, so a match lasts about a second.
// At its first call in a match it adds a line to the file named by GLIM_TEST_SLOWPOKE_PLAYING, so
// a test can tell that the match is under way.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Wander.h"

namespace {

bool gPlaying = false;

glim::MoveRc* Slow(glim::PropRc prop, glim::ViewRc* view) {
    if (!gPlaying) {
        gPlaying = true;
        if (const char* file = std::getenv("GLIM_TEST_SLOWPOKE_PLAYING")) {
            if (FILE* f = std::fopen(file, "a")) {
                std::fputs("playing\n", f);
                std::fclose(f);
            }
        }
    }
    ::usleep(5000);
    return plugin_test::Wander(prop, view);
}

void InitSlowpoke(glim::TeamRc& team) {
    gPlaying = false;
    team.name = glim::MakeString("Plugin Slowpoke");
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = Slow;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitSlowpoke)

// glim-tournament: plays many matches between the built teams and ranks them; replays one match;
// merges the records of tournaments played in pieces. See docs/tournaments.md.
#include "tools/Tournament.h"

#ifdef GLIM_HAVE_WINDOW
#include "frontend/WindowModule.h"
#endif

namespace glim::tournament {
extern void (*gInstallWindow)();
}

int main(int argc, char** argv) {
#ifdef GLIM_HAVE_WINDOW
    // Only a replay opens the window; tournament matches are headless.
    glim::tournament::gInstallWindow = &glim::InstallWindowModuleLoader;
#endif
    return glim::tournament::Main(argc, argv);
}

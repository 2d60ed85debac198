// glim: plays one match between two built-in teams on a built-in arena.
//   glim [white team 0..8] [black team 0..8] [arena 0..3]
#include "frontend/GLIM.h"

#ifdef GLIM_HAVE_WINDOW
#include "frontend/WindowModule.h"
#endif

int main(int argc, char** argv) {
#ifdef GLIM_HAVE_WINDOW
    glim::InstallWindowModuleLoader();
#endif
    return glim::RunGLIM(argc, argv);
}

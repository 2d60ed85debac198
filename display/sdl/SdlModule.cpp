// The window backend as a loadable module: `glim` loads it (and with it SDL2 and its many
// libraries) only when a window is wanted, so a match without a window starts quickly. The
// module holds only the backend; the display it serves is the program's own.
#include "display/sdl/SdlWindow.h"

extern "C" __attribute__((visibility("default"))) int glim_install_sdl_window_v1() {
    glim::InstallSdlWindow();
    return 1;
}

// The SDL2 window backend of the game window.
#pragma once

namespace glim {

// Installs the SDL2 backend: from now on the display opens its window with SDL2 (when a display
// is available) and types the window's keys into the keyboard stream.
void InstallSdlWindow();

}  // namespace glim

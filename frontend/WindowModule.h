// Loads the window backend module on first use, so that the window system's libraries are read
// only when a match opens a window.
#pragma once

namespace glim {

// Installs a stand-in backend that, when the display first opens its window, loads the module
// `libglim-window.so` from the program's own folder and hands over to the backend it installs.
// When the module cannot be loaded no window opens and the match goes on on the console.
void InstallWindowModuleLoader();

}  // namespace glim

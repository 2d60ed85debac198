// GLIMWindow: what the display needs from a window system. The display draws into its raster and
// asks the installed backend to open a window, to show the raster and to handle the window's
// events (keys join the keyboard stream; closing the window ends the program like the quit key).
// Without a backend no window can be opened and the match is played on the console.
#pragma once

#include <cstdlib>

#include "display/GLIMRaster.h"

namespace glim {

// A window can be opened only on a display the environment names: an X server (DISPLAY), a
// Wayland compositor (WAYLAND_DISPLAY), or a video driver of the window library chosen on purpose
// (SDL_VIDEODRIVER). Without one the window library is not even started.
inline bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Opens a window whose drawing area is width x height pixels at screen position (0, 0).
    // FALSE when no window can be opened (no display, for instance).
    virtual bool Open(int width, int height, const char* title) = 0;
    // Prepares the window to show pixels of the 16-colour palette; FALSE when that fails.
    virtual bool SelectColourMode() = 0;
    virtual void SetTitle(const char* title) = 0;
    // Shows the raster, scaled to the window; only `changed` differs from what was shown before.
    virtual void Present(const Raster& raster, const PixelRect& changed) = 0;
    // Handles the window's pending events without waiting.
    virtual void PumpEvents() = 0;
    // The window's fixed font; null when the backend has none (boxes are drawn instead).
    virtual const GlyphSource* Glyphs() const = 0;
};

// Installs the backend the display uses from now on (null: none). The caller keeps it alive.
void InstallWindowBackend(WindowBackend* backend);
WindowBackend* InstalledWindowBackend();

}  // namespace glim

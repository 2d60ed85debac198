// The GLIM_MODE reader with any text: it either applies every item or refuses with one printable
// line and leaves the mode as it was; an applied animation pace stays within 0 to 10 seconds.
#include <cstring>
#include <string>

#include "frontend/GLIM.h"
#include "fuzz/FuzzSupport.h"

using namespace glim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // up to its first NUL
    GameModeRc mode = fuzz::QuietMode();
    mode.GUI_RefreshInterval = 0.5f;
    const GameModeRc before = mode;
    std::string error;
    if (frontend::ApplyModeOverrides(text.c_str(), mode, error)) {
        fuzz::Require(error.empty());
        fuzz::Require(mode.GUI_RefreshInterval >= 0.0f && mode.GUI_RefreshInterval <= 10.0f);
        fuzz::Require(std::memcmp(&mode.playInteractively, &before.playInteractively, sizeof mode.playInteractively) == 0);
    } else {
        fuzz::Require(!error.empty());
        for (char c : error) fuzz::Require(c >= 0x20 && c < 0x7F);
        fuzz::Require(std::memcmp(&mode, &before, sizeof mode) == 0);
    }
    return 0;
}

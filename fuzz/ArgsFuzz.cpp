// The command-line reader with any arguments (the input split at NUL bytes): the choices always
// name a built team and an arena, and every argument gets at most its one message.
#include <string>
#include <vector>

#include "frontend/GLIM.h"
#include "fuzz/FuzzSupport.h"
#include "support/Console.h"

using namespace glim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        frontend::InitFrontEnd();
        return true;
    }();
    (void)started;
    std::vector<std::string> args{"glim"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());

    frontend::gWhite = KWS;
    frontend::gBlack = VL;
    frontend::gArena = 1;
    StartConsoleCapture();
    frontend::ReadArgs(static_cast<int>(argv.size()), argv.data());
    const std::string out = StopConsoleCapture();

    fuzz::Require(frontend::gTeams[frontend::gWhite].has_value());
    fuzz::Require(frontend::gTeams[frontend::gBlack].has_value());
    fuzz::Require(frontend::gArena < frontend::NBR_ARENAS);
    fuzz::Require(out.size() <= (args.size() - 1) * 24);
    return 0;
}

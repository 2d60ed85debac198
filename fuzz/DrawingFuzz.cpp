// The drawing checks with any drawing bytes and any sizes. A sound drawing starts a match with
// its players and elements (teams that stand still, or lack procedures for some kinds), so the
// engine's building of cells, players and elements from the drawing is exercised as well.
#include <cstring>
#include <string>

#include "engine/GLIMEngine.h"
#include "fuzz/FuzzSupport.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

using namespace glim;

namespace {

// The characters drawings are made of, so that most inputs reach past the first few checks.
constexpr char ALPHABET[] = "+-| EXHGexghbma";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        InitStandardLib();
        InitEngine();
        SetKeyScript("");
        return true;
    }();
    (void)started;
    fuzz::Bytes in(data, size);
    GameConfRc conf{};
    // Sizes: mostly within the limits, sometimes beyond them (0, 11..255).
    const std::uint8_t h = in.Next(), w = in.Next(), flags = in.Next();
    conf.arenaHeight = (flags & 1) ? h : h % 11;
    conf.arenaWidth = (flags & 1) ? w : w % 21;
    conf.plElFromInput = (flags & 2) != 0;
    conf.gameNbr = in.Next();
    // Each byte below 0xE0 is a character of the drawing alphabet; a higher byte says that the
    // next byte is the character itself (any byte, NUL included, which ends a row early).
    for (auto& row : conf.arena)
        for (char& c : row) {
            if (in.Empty()) break;
            const std::uint8_t b = in.Next();
            c = b < 0xE0 ? ALPHABET[b % (sizeof ALPHABET - 1)] : static_cast<char>(in.Next());
        }
    // Which kinds the teams bring (a missing one makes a player letter of that kind a fault).
    TeamRc white = fuzz::TeamOf("White fuzz", fuzz::StandStill), black = fuzz::TeamOf("Black fuzz", fuzz::StandStill);
    for (int k = EATER; k <= EXPLORER; ++k) {
        if (flags & (4 << (k - EATER))) white.players[static_cast<ObjectEn>(k)] = nullptr;
        if (flags & (64 << ((k - EATER) % 2))) black.players[static_cast<ObjectEn>(k)] = nullptr;
    }

    StartConsoleCapture();
    const bool sound = CheckDrawing(conf, white, black);
    const std::string checks = StopConsoleCapture();
    StartConsoleCapture();
    PlayGLIM(conf, fuzz::QuietMode(), white, black);
    const std::string out = StopConsoleCapture();

    // The checks' verdict is what PlayGLIM acts on: a refused drawing gets exactly the checks'
    // lines, ending with the closing one, and starts nothing; a sound one is reported by nothing
    // and played to its end, its players released.
    fuzz::Require(gOutcome.end == (sound ? MatchEndEn::NORMAL : MatchEndEn::DRAWING_REFUSED));
    fuzz::Require(out.compare(0, checks.size(), checks) == 0);
    if (sound) fuzz::Require(checks.empty() && gPls == nullptr && gTurnCtr == 30);
    else fuzz::Require(out == checks && checks.size() >= 33 && checks.compare(checks.size() - 33, 33, "Error in input: PlayGLIM stopped\n") == 0);
    return 0;
}

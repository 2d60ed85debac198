// Move lists of any shape carried out in a live match: links with direction and wall values
// outside the directions, walls asked for anywhere, lists that end in a cycle, lists of 1000 to
// 5500 links, and explorers naming mine positions inside and outside the arena. Both
// camps are played from the input on a built-in arena; the match must run to its end, release
// every list and every player, and keep its players on their cells.
#include <string>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "fuzz/FuzzSupport.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

using namespace glim;

namespace {

fuzz::Bytes* gIn = nullptr;

MoveRc* NewLink(std::uint8_t code) {
    // Low three bits the direction (4..7 are no direction), bit 3 a wall, high four bits the
    // wall's side (4..15 are no side).
    return new MoveRc{static_cast<DirEn>(code & 7), (code & 8) != 0, static_cast<DirEn>(code >> 4), nullptr};
}

MoveRc* FromInput(PropRc prop, ViewRc* view) {
    fuzz::ReleaseView(view);
    // The player handed over stands in the arena on a cell that records it (a home cell may be
    // shared, and then records one of the players on it).
    fuzz::Require(gPlNow != nullptr && gPlNow->prop.pos == prop.pos && IsInArena(prop.pos));
    if (!IsHome(prop.pos)) fuzz::Require(gArena[prop.pos.x][prop.pos.y].pl == gPlNow);
    fuzz::Bytes& in = *gIn;
    if (in.Empty()) return nullptr;
    const std::uint8_t head = in.Next();
    if (prop.plType == EXPLORER && (head & 0x20)) {
        const int mines = in.Next() % 9;  // up to two more than a turn allows
        for (int i = 0; i < mines; ++i) {
            const CARDINAL x = in.Next() % 12, y = in.Next() % 22;
            PutMine(PosRc{x, y});
        }
    }
    const int shape = head >> 6;
    if (shape == 0) return nullptr;
    // Long lists stay near the engine's limit of 1000 links (a million links is a test of its own),
    // so that the fuzzer spends its time on shapes rather than on allocation.
    const int n = shape == 3 ? 1000 + (head & 15) * 300 : (head & 31) + 1;
    MoveRc* first = nullptr;
    MoveRc* last = nullptr;
    MoveRc* loopTo = nullptr;
    const int loopAt = shape == 2 ? in.Next() % n : -1;
    const std::uint8_t fill = shape == 3 ? in.Next() : 0;
    for (int i = 0; i < n; ++i) {
        MoveRc* link = NewLink(shape == 3 ? static_cast<std::uint8_t>(fill + (i & 1) * 2) : in.Next());
        if (i == loopAt) loopTo = link;
        if (last != nullptr) last->next = link;
        else first = link;
        last = link;
    }
    if (loopTo != nullptr) last->next = loopTo;  // the list ends in a cycle
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        frontend::InitFrontEnd();
        SetKeyScript("");
        return true;
    }();
    (void)started;
    fuzz::Bytes in(data, size);
    gIn = &in;
    const std::uint8_t setup = in.Next();
    GameModeRc mode = fuzz::QuietMode();
    mode.showDetails = (setup & 4) != 0;
    mode.fullChaos = (setup & 8) != 0;
    mode.showArenaInTextMode = (setup & 16) != 0;
    GameConfRc conf = frontend::arenas[setup % frontend::NBR_ARENAS];
    conf.gameNbr += setup >> 5;

    InitStandardLib();
    InitEngine();
    StartConsoleCapture();
    PlayGLIM(conf, mode, fuzz::TeamOf("White moves", FromInput), fuzz::TeamOf("Black moves", FromInput));
    const std::string out = StopConsoleCapture();
    gIn = nullptr;

    fuzz::Require(gTurnCtr == 30 && gPls == nullptr && gPlNow == nullptr);
    fuzz::Require(out.find("These points are scored by:") != std::string::npos);
    return 0;
}

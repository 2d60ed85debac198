// The tournament runner's arena file reader with any file contents. The bytes go into a memory file
// that the reader opens by its /proc path, as it would open a file named on the command line. A
// file is either refused with one line of explanation, or loaded as a drawing of 1..10 rows by
// 1..20 columns of cells that is exactly the file's lines; a loaded drawing then goes through the
// runner's drawing check and the game's PlayGLIM, which agree, and a sound one is played.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "fuzz/FuzzSupport.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "tools/Tournament.h"

using namespace glim;

namespace {

// The lines of a file as a user reads them: split at line feeds, a carriage return before a line
// feed dropped, empty lines at the end not counted.
std::vector<std::string> LinesOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            line += static_cast<char>(data[i]);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

bool HasPlayerLetter(const GameConfRc& conf) {
    for (CARDINAL x = 1; x <= conf.arenaHeight; ++x)
        for (CARDINAL y = 1; y <= conf.arenaWidth; ++y) {
            CampEn camp;
            ObjectEn kind;
            if (PlayerOfLetter(conf.arena[2 * x - 1][2 * y - 1], camp, kind)) return true;
        }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = [] {
        InitStandardLib();
        InitEngine();
        SetKeyScript("");
        return memfd_create("glim-arena-file", 0);
    }();
    fuzz::Require(fd >= 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    fuzz::Require(ftruncate(fd, 0) == 0);
    fuzz::Require(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    // Whether players and elements come from the drawing changes nothing but that flag.
    tournament::ArenaEntry plain, letters;
    std::string error, errorLetters;
    const bool loaded = tournament::LoadArenaFile(path, false, plain, error);
    fuzz::Require(tournament::LoadArenaFile(path, true, letters, errorLetters) == loaded);

    if (!loaded) {
        fuzz::Require(!error.empty() && error == errorLetters);
        fuzz::Require(error.find_first_of("\r\n") == std::string::npos);
        return 0;
    }
    const GameConfRc& conf = plain.conf;
    const CARDINAL h = conf.arenaHeight, w = conf.arenaWidth;
    fuzz::Require(h >= 1 && h <= MAX_ARENA_HEIGHT && w >= 1 && w <= MAX_ARENA_WIDTH);
    fuzz::Require(!conf.plElFromInput && letters.conf.plElFromInput);
    fuzz::Require(plain.fromFile && plain.id == path && letters.conf.arenaHeight == h && letters.conf.arenaWidth == w);
    // The drawing is the file's lines, character for character, and nothing else.
    const std::vector<std::string> lines = LinesOf(data, size);
    fuzz::Require(lines.size() == 2 * h + 1);
    for (CARDINAL r = 0; r < 2 * MAX_ARENA_HEIGHT + 1; ++r) {
        fuzz::Require(r >= lines.size() || lines[r].size() == 2 * w + 1);
        for (CARDINAL c = 0; c < 2 * MAX_ARENA_WIDTH + 1; ++c) {
            const char expected = r < lines.size() && c < lines[r].size() ? lines[r][c] : '\0';
            fuzz::Require(conf.arena[r][c] == expected && letters.conf.arena[r][c] == expected);
        }
    }

    // The game's checks, with the letters read when the drawing holds any player letter. Teams
    // without procedures make a drawing without players a match of empty turns, which costs
    // almost nothing; letters need teams that bring every kind.
    const bool withLetters = HasPlayerLetter(conf);
    const BehaviourProc proc = withLetters ? fuzz::StandStill : nullptr;
    const tournament::ArenaEntry& arena = withLetters ? letters : plain;
    const TeamRc white = fuzz::TeamOf("White file", proc), black = fuzz::TeamOf("Black file", proc);
    std::string messages;
    const bool sound = tournament::CheckArena(arena, white, black, messages);
    StartConsoleCapture();
    PlayGLIM(arena.conf, fuzz::QuietMode(), white, black);
    const std::string out = StopConsoleCapture();
    // The runner's verdict on the drawing is the game's: a drawing it refuses is refused with the
    // same lines, one it passes is played to its end.
    fuzz::Require(gOutcome.end == (sound ? MatchEndEn::NORMAL : MatchEndEn::DRAWING_REFUSED));
    fuzz::Require(sound ? messages.empty() : out == messages);
    if (sound) fuzz::Require(gPls == nullptr && gTurnCtr == NBR_TURNS);
    return 0;
}

// replay: one match played again as glim plays it, with the full report (and the window).
#include <cstdlib>

#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentTrace.h"

namespace glim::tournament {

void (*gInstallWindow)() = nullptr;

namespace {

TeamRc RecordOf(const TeamEntry& e) {
    TeamRc team{};
    if (e.builtIn >= 0 && frontend::gTeams[static_cast<std::size_t>(e.builtIn)]) return *frontend::gTeams[static_cast<std::size_t>(e.builtIn)];
    if (e.init != nullptr) e.init(team);
    return team;
}

}  // namespace

int Replay(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given) {
    // The match runs as `glim` runs one: the front end's set-up with the real keyboard, its game
    // mode (with GLIM_MODE applied), the stopwatch and the time line.
    frontend::InitFrontEnd();
    gFrontEndReady = true;
    std::string error;
    GameModeRc mode = frontend::mode;
    // A replay is there to be watched: the window animates the arena (glim starts with the
    // statistics alone); GLIM_MODE and the key s still choose either.
    mode.onlyShowStatistics = false;
    if (!frontend::ApplyModeOverrides(std::getenv("GLIM_MODE"), mode, error)) return Fail(error);
    std::vector<TeamEntry> teams;
    if (!GatherTeams(o, given, teams)) return STATUS_REFUSED;
    int white = 0, black = 0;
    if (!FindTeam(teams, o.white, white)) return Fail("unknown team '" + o.white + "'; known: " + KnownTeams(teams));
    if (!FindTeam(teams, o.black, black)) return Fail("unknown team '" + o.black + "'; known: " + KnownTeams(teams));
    if (o.generator && !IsGeneratedArenaWord(o.arena))
        return Fail("--generator: only a generated arena (gen:SEED) comes from the generator, not '" + o.arena + "'");
    ArenaEntry arena;
    const bool builtIn = o.arena.size() == 1 && o.arena[0] >= '0' && o.arena[0] <= '3';
    if (builtIn) {
        arena.id = o.arena;
        arena.conf = frontend::arenas[static_cast<CARDINAL>(o.arena[0] - '0')];
    } else if (IsGeneratedArenaWord(o.arena)) {
        GeneratedArenaRc generated;
        if (!ParseGeneratedArena(o.arena, generated, error)) return Fail("--arena: " + error);
        if (o.generator && *o.generator != ARENA_GENERATOR_VERSION)
            return Fail("--generator: the match was played on " + o.arena + " as generator version " +
                        std::to_string(*o.generator) + " draws it; this program draws version " +
                        std::to_string(ARENA_GENERATOR_VERSION) + ", another maze: replay it with the program that played it");
        arena = GenerateArena(generated);
    } else if (!LoadArenaFile(o.arena, o.letters, arena, error)) {
        return Fail(error);
    }
    GameConfRc conf = arena.conf;
    if (o.seed) conf.gameNbr = *o.seed;
    mode.realRandom = o.realRandom;
    if (o.headless) {
        mode.dontShowGUI = true;
        mode.dontPushEnterToFinish = true;
    } else if (gInstallWindow != nullptr) {
        gInstallWindow();
    }
    const TeamRc w = RecordOf(teams[static_cast<std::size_t>(white)]);
    const TeamRc b = RecordOf(teams[static_cast<std::size_t>(black)]);
    TraceWriter trace;
    if (!o.trace.empty() &&
        !StartTrace(trace, o.trace, teams[static_cast<std::size_t>(white)], teams[static_cast<std::size_t>(black)])) {
        return STATUS_REFUSED;
    }
    StartChrono();
    const ChronoMark start = ChronoStartMark();
    PlayGLIM(conf, mode, w, b);
    if (!o.trace.empty()) RemoveObserver(&trace);
    WrStr("Time : ");
    WrReal(SecondsSince(start), 2);
    WrStr("seconds.");
    WrLn();
    FlushConsole();
    if (!trace.Error().empty()) return Fail("--trace: cannot write " + trace.Error(), STATUS_OUTPUT_FAILED);
    return STATUS_DONE;
}

}  // namespace glim::tournament

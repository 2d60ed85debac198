// glim_bench_ProgramBench: the price of the team protocol (lines of JSON on a team program's
// standard streams).
//
// Program/behaviourCall times one behaviour call of a Python team whose eater does no work at all
// (it returns an empty move list): the call written as a line with what the services need (a full
// 10 x 20 arena, walls, view, mode, generator), read and answered by the Python kit, and the reply
// read and carried out here. Wall time per call; the median of the repetitions is the figure (the
// goal: under 50 us). programCpuUs is the processor time the Python process spent per call.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/GLIMEngine.h"
#include "host/HostedTeam.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace {

using namespace glim;

PlRc gPlayer{};

void SetUpState() {
    InitStandardLib();
    InitEngine();
    gArenaHeight = MAX_ARENA_HEIGHT;
    gArenaWidth = MAX_ARENA_WIDTH;
    for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
        gArena[1][y].walls[UP] = true;
        gArena[gArenaHeight][y].walls[DOWN] = true;
    }
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        gArena[x][1].walls[LEFT] = true;
        gArena[x][gArenaWidth].walls[RIGHT] = true;
    }
    gConf.arenaHeight = gArenaHeight;
    gConf.arenaWidth = gArenaWidth;
    gTurnCtr = 5;
    gMode = GameModeRc{};
    gMode.dontShowGUI = true;
    gPlayer.prop = PropRc{WHITE, EATER, 1, PosRc{4, 5}, NBR_MOVES_EATER, 0, 0, false};
    gPlNow = &gPlayer;
}

// Six entries: what an eater typically sees.
ViewRc* View() {
    ViewRc* view = nullptr;
    for (CARDINAL i = 0; i < 6; ++i) view = new ViewRc{i % 2 == 0 ? APPLE : BONUS, WHITE, 0, PosRc{4, 6 + i}, view};
    return view;
}

void ProgramBehaviourCall(benchmark::State& state) {
    SetUpState();
    host::HostedProgramRc program;
    program.argv = {"/usr/bin/python3", std::string(GLIM_SOURCE_DIR) + "/tests/programs/teams/misbehaving.py", "calm"};
    program.env = {"PYTHONPATH=" + std::string(GLIM_SOURCE_DIR) + "/sdk/python", "PYTHONHASHSEED=0",
                   "PYTHONDONTWRITEBYTECODE=1"};
    TeamRc team{};
    host::LoadReportRc report;
    if (!host::StartHostedProgram(program, team, report)) {
        state.SkipWithError(report.text.c_str());
        return;
    }
    StartConsoleCapture();
    double teamNs = 0;
    for (auto _ : state) {
        MoveRc* moves = team.players[EATER](gPlayer.prop, View());
        teamNs += static_cast<double>(host::LastCallNs());
        benchmark::DoNotOptimize(moves);
        while (moves != nullptr) {
            MoveRc* next = moves->next;
            delete moves;
            moves = next;
        }
    }
    (void)StopConsoleCapture();
    host::StopHosts();
    // The processor time the team's process spent per call: reading the call and writing the
    // reply (its behaviour does nothing).
    state.counters["programCpuUs"] = benchmark::Counter(teamNs * 1e-3, benchmark::Counter::kAvgIterations);
}

BENCHMARK(ProgramBehaviourCall)->Name("Program/behaviourCall")->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

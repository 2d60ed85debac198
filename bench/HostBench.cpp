// glim_bench_HostBench: the price of the boundary between the engine and a team played outside it.
//
// Host/behaviourCall times one behaviour call of a built-in team through its team host process:
// the call with what the services need (arena, walls, view, mode, generator), the team's
// procedure in the host, and the reply (moves, console text, generator) carried out here. Wall
// time per call; the median of the repetitions is the figure (the goal: under 20 us).
// Host/start times a host's start and first call, what every match pays per team it hosts.
// InProcess/behaviourCall times the same call of the same team in this process, for comparison.
#include <benchmark/benchmark.h>

#include "engine/GLIMEngine.h"
#include "frontend/GLIMTeams.h"
#include "host/HostedTeam.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace {

using namespace glim;

// A match's state as a behaviour call finds it: arena 0's size and walls, a current player, its
// view of two elements.
PlRc gPlayer{};

void SetUpState() {
    InitStandardLib();
    InitEngine();
    gArenaHeight = 8;
    gArenaWidth = 10;
    for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
        gArena[1][y].walls[UP] = true;
        gArena[gArenaHeight][y].walls[DOWN] = true;
    }
    gMode = GameModeRc{};
    gMode.dontShowGUI = true;
    gPlayer.prop = PropRc{WHITE, EATER, 1, PosRc{4, 5}, NBR_MOVES_EATER, 0, 0, false};
    gPlNow = &gPlayer;
}

ViewRc* View() { return new ViewRc{APPLE, WHITE, 0, PosRc{4, 7}, new ViewRc{BONUS, WHITE, 0, PosRc{5, 5}, nullptr}}; }

void Release(MoveRc* moves) {
    while (moves != nullptr) {
        MoveRc* next = moves->next;
        delete moves;
        moves = next;
    }
}

void Calls(benchmark::State& state, bool hosted) {
    SetUpState();
    TeamRc team{};
    TEAM_REGISTRY[KWS].init(team);
    if (hosted) team = host::HostedBuiltIn(KWS, team);
    StartConsoleCapture();
    for (auto _ : state) {
        MoveRc* moves = team.players[EATER](gPlayer.prop, View());
        benchmark::DoNotOptimize(moves);
        Release(moves);
    }
    (void)StopConsoleCapture();
    host::StopHosts();
}

void HostBehaviourCall(benchmark::State& state) { Calls(state, true); }

// A host's start (fork, exec, the team filled, the confinement entered) with its first call, and
// its end: what every match pays per plugin team.
void HostStart(benchmark::State& state) {
    SetUpState();
    TeamRc record{};
    TEAM_REGISTRY[KWS].init(record);
    StartConsoleCapture();
    for (auto _ : state) {
        const TeamRc team = host::HostedBuiltIn(KWS, record);
        Release(team.players[EATER](gPlayer.prop, View()));
        host::StopHosts();
    }
    (void)StopConsoleCapture();
}
BENCHMARK(HostStart)->Name("Host/start")->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
void InProcessBehaviourCall(benchmark::State& state) { Calls(state, false); }

BENCHMARK(HostBehaviourCall)->Name("Host/behaviourCall")->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(InProcessBehaviourCall)->Name("InProcess/behaviourCall")->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

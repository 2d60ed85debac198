// glim_bench: how long the teams think.
//
// Matches/all plays every built team against every other built team (both colours) on the four
// built-in arenas, headless and pseudo-random, with the console captured and discarded. Every
// behaviour procedure is wrapped in a trampoline that times the call and forwards it to the
// team's own procedure, so the engine runs unchanged. Behaviour/<team> then reports, per team,
// the number of calls, the median call and the slowest call in microseconds of processor time
// (each call's best of three replays).
//
// KortsteWeg/literal and KortsteWeg/fast time Valdor Team's route search, as the team describes
// it and as it is built, over the same generated positions on the four arenas (processor time,
// reported as manual time); KortsteWeg/ratio reports how many times faster the built search is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include <time.h>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "teams/valdor/VlTeam.h"
#include "tests/teams/valdor/VlLiteralSearch.h"

namespace {

using namespace glim;


std::array<PlKindAr<BehaviourProc>, NBR_TEAMS> gOriginal{};
std::array<std::vector<double>, NBR_TEAMS> gCallMicros;
bool gSweepDone = false;

// The processor time of this thread: unlike the wall clock it does not count the time the
// thread waits while another process runs, so a busy machine does not make a call look slow.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

template <int Team, int Kind>
MoveRc* Timed(PropRc prop, ViewRc* view) {
    const double start = ThreadMicros();
    MoveRc* moves = gOriginal[Team][Kind](prop, view);
    gCallMicros[Team].push_back(ThreadMicros() - start);
    return moves;
}

template <int Team, int Kind>
void WrapOne(TeamRc& team) {
    if (team.players[Kind] == nullptr) return;
    gOriginal[Team][Kind] = team.players[Kind];
    team.players[Kind] = &Timed<Team, Kind>;
}

template <int Team>
void WrapTeam(std::array<std::optional<TeamRc>, NBR_TEAMS>& teams) {
    if (!teams[Team]) return;
    WrapOne<Team, EATER>(*teams[Team]);
    WrapOne<Team, GHOST>(*teams[Team]);
    WrapOne<Team, HUNTER>(*teams[Team]);
    WrapOne<Team, EXPLORER>(*teams[Team]);
}

template <int... Teams>
void WrapAll(std::array<std::optional<TeamRc>, NBR_TEAMS>& teams, std::integer_sequence<int, Teams...>) {
    (WrapTeam<Teams>(teams), ...);
}

GameModeRc BenchMode() {
    GameModeRc mode = frontend::mode;
    mode.dontShowGUI = true;
    mode.realRandom = false;
    mode.dontPushEnterToFinish = true;
    mode.pushEnterToContinue = false;
    mode.showPlByPl = false;
    mode.showDetails = false;
    mode.showArenaInTextMode = false;
    mode.GUI_RefreshInterval = 0.0f;
    return mode;
}

// One match as the program plays it: team modules as at program start, the arena of the front
// end, the interface's PlayGLIM. Returns how many matches were played (0 when a team is missing).
int PlayOne(int white, int black, CARDINAL arena) {
    auto teams = InitTeams();
    if (!teams[white] || !teams[black]) return 0;
    WrapAll(teams, std::make_integer_sequence<int, NBR_TEAMS>{});
    InitEngine();
    SetKeyScript("");   // nobody at the keyboard
    StartConsoleCapture();
    PlayGLIM(frontend::arenas[arena], BenchMode(), *teams[white], *teams[black]);
    (void)StopConsoleCapture();
    return 1;
}

// The matches are replays: every sweep makes the same behaviour calls in the same order. The
// sweep is played SWEEPS times and each call keeps its fastest time, so that a call that was
// merely interrupted (by the machine, not by the team) does not pass for a slow one.
constexpr int SWEEPS = 3;

int Sweep() {
    int matches = 0;
    std::array<std::vector<double>, NBR_TEAMS> fastest;
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        for (auto& v : gCallMicros) v.clear();
        matches = 0;
        for (CARDINAL arena = 0; arena < frontend::NBR_ARENAS; ++arena) {
            for (int white = 0; white < NBR_TEAMS; ++white) {
                for (int black = 0; black < NBR_TEAMS; ++black) {
                    if (white != black) matches += PlayOne(white, black, arena);
                }
            }
        }
        for (int team = 0; team < NBR_TEAMS; ++team) {
            if (sweep == 0) {
                fastest[team] = gCallMicros[team];
            } else if (fastest[team].size() == gCallMicros[team].size()) {
                for (std::size_t i = 0; i < fastest[team].size(); ++i) {
                    fastest[team][i] = std::min(fastest[team][i], gCallMicros[team][i]);
                }
            }
            // A team whose calls differ from one sweep to the next does not replay; its first
            // sweep's times stand.
        }
    }
    gCallMicros = fastest;
    gSweepDone = true;
    return matches;
}

void BM_Matches(benchmark::State& state) {
    int matches = 0;
    for (auto _ : state) matches = Sweep();
    state.counters["matches"] = matches;
}

void BM_Behaviour(benchmark::State& state, int team) {
    if (!gSweepDone) Sweep();
    std::vector<double> calls = gCallMicros[team];
    for (auto _ : state) benchmark::DoNotOptimize(calls.data());
    if (calls.empty()) {
        state.SkipWithError("team not built");
        return;
    }
    std::sort(calls.begin(), calls.end());
    const std::size_t n = calls.size();
    const double median = n % 2 == 1 ? calls[n / 2] : (calls[n / 2 - 1] + calls[n / 2]) / 2.0;
    state.counters["calls"] = static_cast<double>(n);
    state.counters["median_us"] = median;
    state.counters["slowest_us"] = calls.back();
}

// Route-search positions: the walls of each built-in arena, a few remembered mines, and pairs of
// cells of the arena, half of them near each other (where the search has most to do).
struct RoutePosRc {
    CARDINAL arena;
    std::vector<std::pair<PosRc, PosRc>> pairs;
    std::vector<PosRc> mines;
};

std::vector<RoutePosRc> MakeRoutePositions() {
    std::vector<RoutePosRc> sets;
    std::mt19937 rng(4021);
    for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a) {
        const GameConfRc& conf = frontend::arenas[a];
        RoutePosRc set{a, {}, {}};
        std::uniform_int_distribution<CARDINAL> rx(1, conf.arenaHeight), ry(1, conf.arenaWidth);
        std::uniform_int_distribution<int> near(-3, 3);
        for (int m = 0; m < 3; ++m) set.mines.push_back(PosRc{rx(rng), ry(rng)});
        for (int p = 0; p < 40; ++p) {
            const PosRc from{rx(rng), ry(rng)};
            PosRc to{rx(rng), ry(rng)};
            if (p % 2 == 0) {
                const long tx = static_cast<long>(from.x) + near(rng);
                const long ty = static_cast<long>(from.y) + near(rng);
                if (tx >= 1 && tx <= static_cast<long>(conf.arenaHeight) && ty >= 1 &&
                    ty <= static_cast<long>(conf.arenaWidth)) {
                    to = PosRc{static_cast<CARDINAL>(tx), static_cast<CARDINAL>(ty)};
                }
            }
            set.pairs.emplace_back(from, to);
        }
        sets.push_back(set);
    }
    return sets;
}

const std::vector<RoutePosRc>& RoutePositions() {
    static const std::vector<RoutePosRc> sets = MakeRoutePositions();
    return sets;
}

// Builds the engine's cell table of an arena and the team's memory with the set's mines.
void LoadRouteSet(const RoutePosRc& set) {
    InitEngine();
    gConf = frontend::arenas[set.arena];
    CreateArena();
    for (auto& row : valdor::Memory) for (auto& cell : row) cell = valdor::MemoryCellRc{NO_EL, 1, WHITE};
    for (const PosRc& m : set.mines) valdor::Memory[m.x][m.y].beast = MINE;
}

double RunLiteral() {
    const double start = ThreadMicros();
    for (const RoutePosRc& set : RoutePositions()) {
        LoadRouteSet(set);
        for (const auto& [from, to] : set.pairs) {
            benchmark::DoNotOptimize(valdor::literal::LiteralKortsteWeg(from, to, EATER));
        }
    }
    return (ThreadMicros() - start) * 1e-6;
}

double RunFast() {
    const double start = ThreadMicros();
    for (const RoutePosRc& set : RoutePositions()) {
        LoadRouteSet(set);
        for (const auto& [from, to] : set.pairs) {
            CARDINAL aantal = 0;
            PosRc inter{};
            valdor::DisposeMoves(valdor::KortsteWeg(from, to, EATER, aantal, inter));
            benchmark::DoNotOptimize(aantal);
        }
    }
    return (ThreadMicros() - start) * 1e-6;
}

std::size_t RouteCalls() {
    std::size_t n = 0;
    for (const RoutePosRc& set : RoutePositions()) n += set.pairs.size();
    return n;
}

void BM_KortsteWegLiteral(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RunLiteral());
    state.counters["calls"] = static_cast<double>(RouteCalls());
}

void BM_KortsteWegFast(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(RunFast());
    state.counters["calls"] = static_cast<double>(RouteCalls());
}

void BM_KortsteWegRatio(benchmark::State& state) {
    double literal = 0.0;
    double fast = 0.0;
    for (auto _ : state) {
        literal += RunLiteral();
        fast += RunFast();
    }
    state.counters["literal_us_per_call"] = literal * 1e6 / (state.iterations() * RouteCalls());
    state.counters["fast_us_per_call"] = fast * 1e6 / (state.iterations() * RouteCalls());
    state.counters["ratio"] = literal / fast;
}

}  // namespace

int main(int argc, char** argv) {
    frontend::InitFrontEnd();
    SetKeyScript("");
    benchmark::RegisterBenchmark("Matches/all", BM_Matches)->Iterations(1)->Unit(benchmark::kMillisecond);
    for (int team = 0; team < NBR_TEAMS; ++team) {
        if (!frontend::gTeams[team]) continue;
        benchmark::RegisterBenchmark((std::string("Behaviour/") + TEAM_CODES[team]).c_str(), BM_Behaviour, team)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("KortsteWeg/literal", BM_KortsteWegLiteral)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KortsteWeg/fast", BM_KortsteWegFast)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KortsteWeg/ratio", BM_KortsteWegRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RestoreKeyboard();
    return 0;
}

// tp_searches: the searches of "Zid EV Ovozazo" as built and as their rules read, over the same
// generated positions (random arenas from open to maze-like, random memories, both camps).
// Each benchmark reports the total time of the built search, of the literal one, and the ratio.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <time.h>

#include <algorithm>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "frontend/GLIMTeams.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "teams/tp/TPSimples.h"
#include "teams/tp/TPSimplesExplorer.h"
#include "teams/tp/TPSimplesGhost.h"
#include "tests/teams/tp/TPTestSupport.h"

namespace {

using namespace glim;
using namespace tptest;
// Processor time of this thread, so that other processes on a busy machine do not count.
double ThreadMicros() {
    // Both clock fields are brought to microseconds: 2 s and 500 ns give 2000000 + 0.5 =
    // 2000000.5.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The seed fixes the shape by its remainder modulo 6 and the camp by seed / 6 modulo 2, so seeds 0
// to 11 pair every shape once with each of the two camp values. Seed 8, for example, takes shape 2
// (10 by 20, walls 0.3) and camp value 1. Arena, item count and memory draw from the same
// generator in turn, so changing the order of these steps changes every position.
void Generate(std::mt19937& rng, int seed) {
    static const struct { int h, w; double walls; } shapes[] = {
        {8, 10, 0.0}, {10, 20, 0.15}, {10, 20, 0.3}, {7, 9, 0.45}, {10, 14, 0.6}, {9, 20, 0.25}};
    const auto& s = shapes[seed % 6];
    StartArena(RandomArena(rng, s.h, s.w, s.walls), static_cast<CampEn>(seed / 6 % 2));
    std::uniform_int_distribution<int> items(0, 30);
    RandomMemory(rng, items(rng));
}

// Each position is generated once, outside the timed stretches, and both searches then run on it,
// the literal one on whatever state the fast one left. A callable passed here must therefore not
// change the arena or the memory in a way that alters the other's answers.
template <typename Fast, typename Literal>
void Compare(benchmark::State& state, int positions, Fast fast, Literal literal) {
    double fastUs = 0, literalUs = 0;
    for (auto _ : state) {
        for (int seed = 0; seed < positions; ++seed) {
            std::mt19937 rng(seed);
            Generate(rng, seed);
            std::mt19937 queries(seed + 1000);
            const double t0 = ThreadMicros();
            fast(queries);
            const double t1 = ThreadMicros();
            // Seeding again gives the literal search the very same questions; without it the
            // generator would go on where the fast search stopped and the two times would belong
            // to different work.
            queries.seed(seed + 1000);
            literal(queries);
            const double t2 = ThreadMicros();
            fastUs += t1 - t0;
            literalUs += t2 - t1;
        }
    }
    // The counters are sums over all positions and iterations, not averages. Sums of 200 and 5000
    // give a ratio of 25; the test keeps a zero fast time from being divided by.
    state.counters["fast_us"] = fastUs;
    state.counters["literal_us"] = literalUs;
    state.counters["ratio"] = fastUs > 0 ? literalUs / fastUs : 0;
}

// Four route searches of the eater per position; the literal step counts are not remembered.
void EaterRoutes(benchmark::State& state) {
    lit::RememberStepCounts(false);
    // The outer lambda fixes which search is meant and returns the callable Compare runs. Both
    // variants share one body, so they draw from the generator in the same order and meet the same
    // questions.
    auto queries = [](bool literal) {
        return [literal](std::mt19937& rng) {
            // This runs for both variants, so its cost is part of both totals.
            tp::eater::BeginEaterCall();
            std::uniform_int_distribution<int> doel(-1, 2);
            for (int i = 0; i < 4; ++i) {
                const PropRc eater{tp::OurCamp, EATER, 1, RandomCell(rng), NBR_MOVES_EATER, 0, 0, false};
                tp::eater::WegArType hulp;
                hulp.fill(UP);
                const PosRc goal = RandomCell(rng);
                const int aim = doel(rng);
                const auto route = literal ? lit::BesteWeg(eater.pos, goal, aim, 0, eater, hulp, i % 2 == 0)
                                           : tp::eater::BesteWeg(eater.pos, goal, aim, 0, eater, hulp, i % 2 == 0);
                benchmark::DoNotOptimize(route);
            }
        };
    };
    Compare(state, 6, queries(false), queries(true));
    lit::RememberStepCounts(true);
}

// Three passes of the hunter towards a target per position (look-ahead 4, or 7 in the
// maze-like arenas).
void HunterTargetPass(benchmark::State& state) {
    auto queries = [](bool literal) {
        return [literal](std::mt19937& rng) {
            tp::hunter::BeginHunterCall();
            for (int i = 0; i < 3; ++i) {
                // The condition groups as (small arena or first pass) ? 7 : 4. A 7 by 9 arena has
                // 63 cells and gets 7 in all three passes; a 10 by 20 arena has 200 and gets 7, 4,
                // 4.
                const CARDINAL ahead = gArenaHeight * gArenaWidth <= 70 || i == 0 ? 7u : 4u;
                // Braced initialisers are evaluated from left to right, so the three random cells
                // here are drawn in a fixed order.
                const tp::hunter::PassRc pass{{tp::OurCamp, HUNTER, 1, RandomCell(rng), NBR_MOVES_HUNTER, 0, 0, false},
                                              ahead, RandomCell(rng), RandomCell(rng)};
                tp::hunter::WegArType moves;
                moves.fill(LEFT);
                const PosRc from = RandomCell(rng), target = RandomCell(rng);
                const auto r = literal ? lit::TargetPass(pass, from, target, NBR_MOVES_HUNTER, moves)
                                       : tp::hunter::TargetPass(pass, from, target, NBR_MOVES_HUNTER, moves);
                benchmark::DoNotOptimize(r);
            }
        };
    };
    Compare(state, 12, queries(false), queries(true));
}

// Twenty distance questions of the ghost per position.
void GhostDistances(benchmark::State& state) {
    auto queries = [](bool literal) {
        return [literal](std::mt19937& rng) {
            for (int i = 0; i < 20; ++i) {
                const PosRc a = RandomCell(rng), b = RandomCell(rng);
                benchmark::DoNotOptimize(literal ? lit::IsInReach(a, b) : tp::ghost::IsInReach(a, b));
            }
        };
    };
    Compare(state, 24, queries(false), queries(true));
}

// Ten step tables of the explorer per position.
void ExplorerTables(benchmark::State& state) {
    auto queries = [](bool literal) {
        return [literal](std::mt19937& rng) {
            const PropRc explorer{tp::OurCamp, EXPLORER, 1, {1, 1}, NBR_MOVES_EXPLORER, 0, 0, false};
            for (int i = 0; i < 10; ++i) {
                const PosRc origin = RandomCell(rng);
                benchmark::DoNotOptimize(literal ? lit::VulVeldArray(origin) : tp::explorer::VeldFrom(explorer, origin));
            }
        };
    };
    Compare(state, 24, queries(false), queries(true));
}

// Whole matches of the team against every built team (itself included), in both camps, on the
// four arenas: the processor time of each of its behaviour calls, per player kind.
PlKindAr<std::vector<double>> gKindMicros;
// The team's own behaviours by player kind, filled in before each match and called by TimedCall.
PlKindAr<BehaviourProc> gKindProc;

// A behaviour is a plain function without room for state, so the kind is a template argument,
// giving each kind its own wrapper. The elapsed time is computed before push_back runs, which
// keeps the growth of the list out of the sample.
template <int Kind>
MoveRc* TimedCall(PropRc prop, ViewRc* view) {
    const double start = ThreadMicros();
    MoveRc* moves = gKindProc[Kind](prop, view);
    gKindMicros[Kind].push_back(ThreadMicros() - start);
    return moves;
}

void PlayAll() {
    frontend::InitFrontEnd();
    // The mode is a copy, so the settings below leave the front end's own unchanged.
    GameModeRc mode = frontend::mode;
    mode.dontShowGUI = true;
    mode.realRandom = false;
    mode.dontPushEnterToFinish = true;
    mode.pushEnterToContinue = mode.showPlByPl = mode.showDetails = mode.showArenaInTextMode = false;
    mode.GUI_RefreshInterval = 0.0f;
    for (CARDINAL arena = 0; arena < frontend::NBR_ARENAS; ++arena)
        for (int other = 0; other < NBR_TEAMS; ++other)
            for (int tpWhite = 0; tpWhite < 2; ++tpWhite) {
                auto teams = InitTeams();
                if (!teams[TP] || !teams[other]) continue;
                TeamRc ours = *teams[TP];
                // The originals must be saved before the wrappers replace them, or TimedCall would
                // call itself without end.
                gKindProc[EATER] = ours.players[EATER];
                gKindProc[GHOST] = ours.players[GHOST];
                gKindProc[HUNTER] = ours.players[HUNTER];
                gKindProc[EXPLORER] = ours.players[EXPLORER];
                ours.players[EATER] = &TimedCall<EATER>;
                ours.players[GHOST] = &TimedCall<GHOST>;
                ours.players[HUNTER] = &TimedCall<HUNTER>;
                ours.players[EXPLORER] = &TimedCall<EXPLORER>;
                // Against itself the team plays with wrappers on both sides, so the calls of both
                // camps are timed; another team's calls are not.
                TeamRc theirs = other == TP ? ours : *teams[other];
                InitEngine();
                SetKeyScript("");
                StartConsoleCapture();
                PlayGLIM(frontend::arenas[arena], mode, tpWhite ? ours : theirs, tpWhite ? theirs : ours);
                (void)StopConsoleCapture();
            }
}

void Behaviour(benchmark::State& state) {
    for (auto _ : state) PlayAll();
    std::vector<double> all;
    static const char* names[] = {"eater", "ghost", "hunter", "explorer"};
    for (int kind = EATER; kind <= EXPLORER; ++kind) {
        // Sorting works on a copy, which leaves the shared samples in the order they were taken.
        std::vector<double> calls = gKindMicros[kind];
        all.insert(all.end(), calls.begin(), calls.end());
        // A kind that was never called has no middle or last element to read.
        if (calls.empty()) continue;
        std::sort(calls.begin(), calls.end());
        // With an even count this is the upper of the two middle values: of 4 sorted samples it
        // takes index 2, the third smallest.
        state.counters[std::string(names[kind - EATER]) + "_median_us"] = calls[calls.size() / 2];
        state.counters[std::string(names[kind - EATER]) + "_slowest_us"] = calls.back();
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) return;
    state.counters["calls"] = static_cast<double>(all.size());
    state.counters["median_us"] = all[all.size() / 2];
    state.counters["slowest_us"] = all.back();
}

}  // namespace

BENCHMARK(Behaviour)->Iterations(1)->Unit(benchmark::kMillisecond);
// The time the library reports for the comparing benchmarks spans position generation and both
// searches together; only the counters tell the two apart. With one iteration those sums cover
// exactly one pass over the positions.
BENCHMARK(EaterRoutes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HunterTargetPass)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GhostDistances)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExplorerTables)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

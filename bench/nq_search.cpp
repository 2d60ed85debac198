// The Nequin's Hackers: the route search as the team runs it beside its literal form (every
// prefix scored with a fresh copy of the knowledge and a fresh sweep over the whole arena), on
// the same generated positions. Processor time per search.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "support/Console.h"
#include "support/StandardLib.h"
#include "tests/teams/nq/NQLiteral.h"

namespace {

using namespace glim;
using namespace nqtest;

struct Case {
    unsigned seed;
    PropRc prop;
};

// Sets up position `seed` (arena, camps, knowledge, turn) and returns its player.
PropRc Prepare(unsigned seed) {
    static const CARDINAL sizes[][2] = {{8, 10}, {9, 13}, {10, 18}, {10, 20}};
    Position pos(seed);
    const auto& size = sizes[seed % 4];
    pos.Arena(size[0], size[1], 15);
    pos.Camps(seed % 2 ? WHITE : BLACK);
    pos.Knowledge(12);
    gTurnCtr = pos.Pick(1, 30);
    PropRc prop = RandomPlayer(pos);
    InfoAr[prop.pos.x][prop.pos.y] = nq::PlaceRc{nq::gOurCamp, prop.plType, prop.id, false, false, false};
    nq::gApples = prop.nbrApples;
    return prop;
}

PlRc gCurrent;
constexpr unsigned POSITIONS = 40;

void BM_NQBestWay(benchmark::State& state) {
    gPlNow = &gCurrent;
    StartConsoleCapture();
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= POSITIONS; ++seed) {
            state.PauseTiming();
            const PropRc prop = Prepare(seed);
            gCurrent.prop = prop;
            state.ResumeTiming();
            nq::WayAr route;
            nq::BestWay(prop, route);
            benchmark::DoNotOptimize(route);
        }
    }
    StopConsoleCapture();
    state.counters["per_search_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * POSITIONS), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NQBestWayLiteral(benchmark::State& state) {
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= POSITIONS; ++seed) {
            state.PauseTiming();
            const PropRc prop = Prepare(seed);
            LiteralSearch literal{prop};
            literal.route[0] = prop.pos;
            for (int i = 1; i <= 6; ++i) literal.route[i] = PosRc{5, 5};
            state.ResumeTiming();
            literal.Seek(0);
            benchmark::DoNotOptimize(literal.bestLength);
        }
    }
    state.counters["per_search_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * POSITIONS), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_NQBestWay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_NQBestWayLiteral)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();

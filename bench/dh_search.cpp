// dh_search: the searches of "De Dolvarikken" as built and as the team's rules state them, over
// the same generated positions (the four built-in arenas' sizes with random walls, random
// memories and players). Each pair Foo/literal and Foo/fast does the same work; the ratio of
// their times is how much faster the built search is.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tests/teams/dh/DHLiteral.h"
#include "tests/teams/dh/DHTestSupport.h"

namespace {

using namespace glim;
using namespace dh;
using namespace dh::test;

struct Stelling {
    std::vector<std::string> rows;
    CampEn camp;
    std::mt19937::result_type seed;
};

// Positions on arenas of the built-in sizes, with the density of inner walls of a built-in
// arena and a crowded memory.
std::vector<Stelling> Stellingen() {
    static const int SIZES[4][2] = {{8, 10}, {9, 13}, {10, 18}, {10, 20}};
    std::mt19937 rng(8008);
    std::vector<Stelling> s;
    for (int i = 0; i < 64; ++i) {
        const int* hw = SIZES[i % 4];
        s.push_back({RandomArena(rng, hw[0], hw[1], 0.2 + 0.05 * (i % 5)), i % 2 ? WHITE : BLACK, rng()});
    }
    return s;
}

// Loads a position (not timed): the arena, a memory drawn from the position's seed, and the
// searches' per-call caches started for a player of `kind`.
std::mt19937 Laad(benchmark::State& state, const Stelling& st, ObjectEn kind) {
    state.PauseTiming();
    LoadForTeam(st.rows, st.camp);
    std::mt19937 rng(st.seed);
    RandomMemory(rng, 0.25, 5);
    StartRoutes(st.camp, kind);
    gmidptarena = PosRc{Hoogte() / 2, Breedte() / 2};
    CalcSafePos(st.camp);
    PutBonAndMineAndAppleInArr();
    StartPaden(st.camp);
    state.ResumeTiming();
    return rng;
}

template <bool Literal>
void BM_GaNaar(benchmark::State& state) {
    const auto stellingen = Stellingen();
    for (auto _ : state) {
        for (const Stelling& st : stellingen) {
            std::mt19937 rng = Laad(state, st, GHOST);
            for (int i = 0; i < 16; ++i) {
                const PosRc a = RandomCell(rng), b = RandomCell(rng);
                if (Literal) benchmark::DoNotOptimize(literal::GaNaar(b, a));
                else benchmark::DoNotOptimize(GaNaar(b, a));
            }
        }
    }
}

template <bool Literal>
void BM_GeefTarget(benchmark::State& state) {
    const auto stellingen = Stellingen();
    for (auto _ : state) {
        for (const Stelling& st : stellingen) {
            std::mt19937 rng = Laad(state, st, GHOST);
            const PosRc p = RandomCell(rng);
            HunterFoe = PlPosRc{true, p, 0, nullptr};
            // A ghost in danger asks for every target there is.
            for (int i = 0; i < 300; ++i) {
                const PosRc t = Literal ? literal::GeefTarget(p, i == 0) : GeefTarget(p, i == 0);
                benchmark::DoNotOptimize(t);
            }
        }
    }
}

template <bool Literal>
void BM_ZoekDoel(benchmark::State& state) {
    const auto stellingen = Stellingen();
    static InfoAr spelAr;
    for (auto _ : state) {
        for (const Stelling& st : stellingen) {
            std::mt19937 rng = Laad(state, st, EATER);
            state.PauseTiming();
            StockInfo(spelAr);
            state.ResumeTiming();
            const PosRc p = RandomCell(rng);
            benchmark::DoNotOptimize(Literal ? literal::ZoekDoel(spelAr, p, st.camp, 1) : ZoekDoel(spelAr, p, st.camp, 1));
        }
    }
}

template <bool Literal>
void BM_ExplorerPaden(benchmark::State& state) {
    const auto stellingen = Stellingen();
    for (auto _ : state) {
        for (const Stelling& st : stellingen) {
            std::mt19937 rng = Laad(state, st, EXPLORER);
            const PosRc p = RandomCell(rng);
            ExplorerFr.positie = p;
            if (Literal) {
                benchmark::DoNotOptimize(literal::MoveToClosestBonus(st.camp, p));
                benchmark::DoNotOptimize(literal::NoBonusSoMoveAfAp(st.camp, p, gmidptarena));
            } else {
                benchmark::DoNotOptimize(MoveToClosestBonus(p));
                benchmark::DoNotOptimize(NoBonusSoMoveAfAp(p));
            }
        }
    }
}

BENCHMARK(BM_GaNaar<true>)->Name("GaNaar/literal")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaNaar<false>)->Name("GaNaar/fast")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeefTarget<true>)->Name("GeefTarget/literal")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeefTarget<false>)->Name("GeefTarget/fast")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoekDoel<true>)->Name("ZoekDoel/literal")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoekDoel<false>)->Name("ZoekDoel/fast")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerPaden<true>)->Name("ExplorerPaden/literal")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplorerPaden<false>)->Name("ExplorerPaden/fast")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

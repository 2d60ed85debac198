// rv_search: the Rovalders' attraction field, danger map and route search, as the team's
// algorithms describe them (depth-first spreads that re-enter cells, a field copy per search
// frame, the list's field spread again at every object reached) and as the team builds them,
// over the same generated positions on the four built-in arenas.
//
// RVSearch/literal and RVSearch/fast time one eater-style turn per position: the apple field,
// the danger map of remembered ghosts and mines, and the route search. RVSearch/ratio reports
// how many times faster the built version is, and checks that both chose the same routes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <random>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "teams/rv/RVGeheugen.h"
#include "teams/rv/RVRovalders.h"
#include "teams/rv/RVwegberekening.h"
#include "tests/teams/rv/RVLiteral.h"

namespace {

using namespace glim;
using namespace rv;

// Processor time of this thread, so that other processes on a busy machine do not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct PositionRc {
    CARDINAL arena;
    std::vector<std::pair<PosRc, char>> objects;   // object letters
    std::vector<std::pair<PosRc, char>> persons;   // person letters
    PropRc player;
};

std::vector<PositionRc> MakePositions() {
    std::vector<PositionRc> positions;
    std::mt19937 rng(703);
    for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a) {
        const GameConfRc& conf = frontend::arenas[a];
        std::uniform_int_distribution<CARDINAL> rx(1, conf.arenaHeight), ry(1, conf.arenaWidth);
        for (int i = 0; i < 25; ++i) {
            PositionRc p{a, {}, {}, {}};
            const int apples = 2 + int(rng() % 8);
            for (int k = 0; k < apples; ++k) p.objects.push_back({PosRc{rx(rng), ry(rng)}, 'a'});
            for (int k = 0; k < 2; ++k) p.objects.push_back({PosRc{rx(rng), ry(rng)}, 'm'});
            const char enemies[] = {'G', 'G', 'E', 'X', 'H'};
            for (char e : enemies) p.persons.push_back({PosRc{rx(rng), ry(rng)}, e});
            p.player.camp = i % 2 ? BLACK : WHITE;
            p.player.plType = EATER;
            p.player.id = 1;
            p.player.nbrMoves = 6;
            do {
                p.player.pos = PosRc{rx(rng), ry(rng)};
            } while (IsHome(p.player.pos));
            positions.push_back(p);
        }
    }
    return positions;
}

const std::vector<PositionRc>& Positions() {
    static const std::vector<PositionRc> positions = MakePositions();
    return positions;
}

void Load(const PositionRc& p) {
    InitEngine();
    gConf = frontend::arenas[p.arena];
    gArenaHeight = gConf.arenaHeight;
    gArenaWidth = gConf.arenaWidth;
    CreateArena();
    gSpelConf = gConf;
    gOurCamp = p.player.camp;
    for (auto& row : charArena_Pl.cell)
        for (auto& c : row) c = OurArenaRc{'O', 'O', 1};
    for (const auto& [pos, c] : p.objects) charArena_Pl[pos.x][pos.y].object = c;
    for (const auto& [pos, c] : p.persons) charArena_Pl[pos.x][pos.y].person = c;
    charArena_Pl[p.player.pos.x][p.player.pos.y].person = 'e';
}

template <bool Literal>
Best_Way OneTurn(const PositionRc& p) {
    ObjectRc* apples = Init_Object_Memory(charArena_Pl, APPLE);
    ObjectRc* dangers = Schakelaaneen(Init_Object_Memory(charArena_Pl, GHOST), Init_Object_Memory(charArena_Pl, MINE));
    Pl_ArenaAr field{};
    Best_Way route{};
    if constexpr (Literal) {
        literal::Scatter_Object(apples, field, charArena_Pl);
        const Pl_ArenaAr danger = literal::Gevaarzone(p.player, dangers, charArena_Pl);
        route = literal::Find_Best_Ways(p.player, field, danger, charArena_Pl, apples);
    } else {
        Scatter_Object(apples, field, charArena_Pl);
        const Pl_ArenaAr danger = Gevaarzone(p.player, dangers, charArena_Pl);
        route = Find_Best_Ways(p.player, field, danger, charArena_Pl, apples);
    }
    DisposeLL(apples);
    DisposeLL(dangers);
    return route;
}

template <bool Literal>
double Run(std::vector<Best_Way>* routes) {
    double seconds = 0.0;
    for (const PositionRc& p : Positions()) {
        Load(p);
        const double start = ThreadSeconds();
        const Best_Way r = OneTurn<Literal>(p);
        seconds += ThreadSeconds() - start;
        if (routes != nullptr) routes->push_back(r);
    }
    return seconds;
}

void BM_Literal(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Run<true>(nullptr));
    state.counters["calls"] = static_cast<double>(Positions().size());
}

void BM_Fast(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Run<false>(nullptr));
    state.counters["calls"] = static_cast<double>(Positions().size());
}

void BM_Ratio(benchmark::State& state) {
    double literal = 0.0, fast = 0.0;
    bool same = true;
    for (auto _ : state) {
        std::vector<Best_Way> a, b;
        literal += Run<true>(&a);
        fast += Run<false>(&b);
        same = same && a == b;
    }
    const double calls = static_cast<double>(state.iterations() * Positions().size());
    state.counters["literal_us_per_call"] = literal * 1e6 / calls;
    state.counters["fast_us_per_call"] = fast * 1e6 / calls;
    state.counters["ratio"] = literal / fast;
    if (!same) state.SkipWithError("the two searches chose different routes");
}

}  // namespace

int main(int argc, char** argv) {
    frontend::InitFrontEnd();
    benchmark::RegisterBenchmark("RVSearch/literal", BM_Literal)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RVSearch/fast", BM_Fast)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RVSearch/ratio", BM_Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

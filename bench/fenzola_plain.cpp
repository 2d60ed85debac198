// fenzola_plain: Fenzola's behaviour calls with its kept search results and sight, and with the
// plain searches (every distance search run on the cell table as the relaxation does, every
// sight question asked of the player service). Both sweeps play Fenzola against every built
// team, in both camps and against itself, on the four arenas, headless and pseudo-random; the
// matches are the same move for move, only the time differs.
//
// Fenzola/literal times the team's heaviest searches against their literal algorithms (the
// depth-first relaxation restarted for every step and every cell tried, kept as test oracles in
// tests/teams/fenzola/) on generated positions: the collection searches of the eater, hunter and
// explorer, the eater's greedy search, the ghost's rescue and the viewpoint; it reports the
// total time of each and their ratio.
//
// Fenzola/before-our-eater times the collection search before the team knows the arena.
//
// Fenzola/kept and Fenzola/plain report the calls, the median and the slowest call in
// microseconds of processor time and the total; Fenzola/ratio how many times faster the kept
// results make the team over all its calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <time.h>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "teams/fenzola/FenzolaPl.h"
#include "teams/fenzola/algemeen.h"
#include "teams/fenzola/beweging.h"
// The literal algorithms and the position generator of the team's tests, built into this program.
#include "tests/teams/fenzola/FenzolaOracle.cpp"
#include "tests/teams/fenzola/FenzolaTestSupport.cpp"

namespace {

using namespace glim;

std::vector<double> gCalls;
PlKindAr<BehaviourProc> gEigen{};

double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

template <int Kind>
MoveRc* Timed(PropRc prop, ViewRc* view) {
    const double start = ThreadMicros();
    MoveRc* moves = gEigen[Kind](prop, view);
    gCalls.push_back(ThreadMicros() - start);
    return moves;
}

GameModeRc Mode() {
    GameModeRc mode = frontend::mode;
    mode.dontShowGUI = true;
    mode.realRandom = false;
    mode.dontPushEnterToFinish = true;
    mode.onlyShowStatistics = true;
    mode.GUI_RefreshInterval = 0.0f;
    return mode;
}

struct Uitslag {
    std::vector<double> calls;
    double total = 0;
};

Uitslag Sweep(bool bewaren) {
    fenzola::gBewaarResultaten = bewaren;
    gCalls.clear();
    for (CARDINAL arena = 0; arena < frontend::NBR_ARENAS; ++arena) {
        for (int other = 0; other < NBR_TEAMS; ++other) {
            for (int wit = 0; wit < 2; ++wit) {
                auto teams = InitTeams();
                if (!teams[other] || !teams[FZ]) continue;
                TeamRc fz = *teams[FZ];
                gEigen = fz.players;
                fz.players[EATER] = &Timed<EATER>;
                fz.players[GHOST] = &Timed<GHOST>;
                fz.players[HUNTER] = &Timed<HUNTER>;
                fz.players[EXPLORER] = &Timed<EXPLORER>;
                TeamRc tegen = other == FZ ? fz : *teams[other];
                InitEngine();
                SetKeyScript("");
                StartConsoleCapture();
                PlayGLIM(frontend::arenas[arena], Mode(), wit ? fz : tegen, wit ? tegen : fz);
                (void)StopConsoleCapture();
            }
        }
    }
    fenzola::gBewaarResultaten = true;
    Uitslag u;
    u.calls = gCalls;
    for (double c : u.calls) u.total += c;
    std::sort(u.calls.begin(), u.calls.end());
    return u;
}

Uitslag& Kept() {
    static Uitslag u = Sweep(true);
    return u;
}
Uitslag& Plain() {
    static Uitslag u = Sweep(false);
    return u;
}

void Report(benchmark::State& state, const Uitslag& u) {
    for (auto _ : state) benchmark::DoNotOptimize(u.calls.data());
    const std::size_t n = u.calls.size();
    if (n == 0) {
        state.SkipWithError("Fenzola not built");
        return;
    }
    state.counters["calls"] = static_cast<double>(n);
    state.counters["median_us"] = n % 2 ? u.calls[n / 2] : (u.calls[n / 2 - 1] + u.calls[n / 2]) / 2;
    state.counters["slowest_us"] = u.calls.back();
    state.counters["total_ms"] = u.total / 1000.0;
}

void BM_Kept(benchmark::State& state) { Report(state, Kept()); }
void BM_Plain(benchmark::State& state) { Report(state, Plain()); }
void BM_Ratio(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Kept().total);
    const Uitslag& k = Kept();
    const Uitslag& p = Plain();
    if (k.calls.empty()) return;
    state.counters["total_ratio"] = p.total / k.total;
    state.counters["median_ratio"] = p.calls[p.calls.size() / 2] / k.calls[k.calls.size() / 2];
    state.counters["slowest_ratio"] = p.calls.back() / k.calls.back();
}

// Generated positions, as in the oracle tests: random arenas and walls, dense targets, players.
void BM_Literal(benchmark::State& state) {
    using namespace fenzola;
    using namespace fenzola::test;
    double snel = 0, letterlijk = 0;
    for (auto _ : state) {
        std::mt19937 rng(21);
        auto tussen = [&rng](CARDINAL a, CARDINAL b) { return std::uniform_int_distribution<CARDINAL>(a, b)(rng); };
        for (int n = 0; n < 60; ++n) {
            MaakArena(rng, tussen(6, 10), tussen(8, 20), 0.1 * tussen(0, 3));
            MaakTabel(rng, tussen(0, 1) ? WHITE : BLACK, 0.08, 0.25);
            PropRc prop{};
            prop.pos = {tussen(1, gArenaHeight), tussen(1, gArenaWidth)};
            const Staat begin = Bewaar();
            auto meet = [&](auto&& werk, double& som) {
                Herstel(begin);
                StartConsoleCapture();
                const double t0 = ThreadMicros();
                werk();
                som += ThreadMicros() - t0;
                (void)StopConsoleCapture();
            };
            auto treinen = [] {
                bonus_treintje.fill({0, 0});
                maxi_bonus_treintje.fill({0, 0});
                hoogste_aantal_bonussen_in_1_stap = 0;
                hoogste_aantal_appels_in_1_stap = 0;
            };
            for (ObjectEn soort : {EATER, HUNTER, EXPLORER}) {
                prop.nbrMoves = soort == HUNTER ? 5 : 6;
                meet([&] { treinen(); Explorer_Rec(1, prop, soort); }, snel);
                meet([&] { treinen(); oracle::Explorer_Rec(1, prop, soort); }, letterlijk);
            }
            prop.nbrMoves = 6;
            meet([&] { treinen(); Om_ter_meeste_appels_Vangen(prop.pos.x, prop.pos.y, 1, prop); }, snel);
            meet([&] { treinen(); oracle::Om_ter_meeste_appels_Vangen(prop.pos.x, prop.pos.y, 1, prop); }, letterlijk);
            prop.nbrMoves = 5;
            meet([&] { (void)Ghost_Redding(prop); }, snel);
            meet([&] { (void)oracle::Ghost_Redding(prop); }, letterlijk);
            meet([&] { (void)Beste_View(prop, EXPLORER); }, snel);
            meet([&] { (void)oracle::Beste_View(prop, EXPLORER); }, letterlijk);
        }
    }
    state.counters["fast_ms"] = snel / 1000.0;
    state.counters["literal_ms"] = letterlijk / 1000.0;
    state.counters["ratio"] = letterlijk / snel;
}

// The collection search before our eater has played (full chaos): the team knows no arena, its
// table is zeroed, and every target in view lies at distance 0, so without its bound the search
// would try every order of the targets. Generated positions with 0 to 15 targets (ghosts for the
// hunter, bonuses for the explorer); reports the median and the slowest call in microseconds of
// processor time.
void BM_BeforeOurEater(benchmark::State& state) {
    using namespace fenzola;
    using namespace fenzola::test;
    std::vector<double> calls;
    for (auto _ : state) {
        std::mt19937 rng(31);
        auto tussen = [&rng](CARDINAL a, CARDINAL b) { return std::uniform_int_distribution<CARDINAL>(a, b)(rng); };
        for (int n = 0; n < 400; ++n) {
            TeamRc team{};
            InitFenzola(team);
            MaakArena(rng, tussen(6, 10), tussen(8, 20), 0.1 * tussen(0, 3));
            Begin_Aanroep();
            const ObjectEn soort = n % 2 ? HUNTER : EXPLORER;
            const CARDINAL aantal = tussen(0, 15);
            for (CARDINAL k = 0; k < aantal; ++k) {
                const PosRc c{tussen(1, gArenaHeight), tussen(1, gArenaWidth)};
                if (soort == HUNTER)
                    Zet_Hen(c.x, c.y, GHOST);
                else
                    Arena_Array[c.x][c.y].bonus = true;
            }
            PropRc prop{};
            prop.pos = {tussen(1, gArenaHeight), tussen(1, gArenaWidth)};
            prop.nbrMoves = soort == HUNTER ? 5 : 6;
            bonus_treintje.fill({0, 0});
            maxi_bonus_treintje.fill({0, 0});
            hoogste_aantal_bonussen_in_1_stap = 0;
            const double t0 = ThreadMicros();
            Explorer_Rec(1, prop, soort);
            calls.push_back(ThreadMicros() - t0);
        }
    }
    std::sort(calls.begin(), calls.end());
    state.counters["calls"] = static_cast<double>(calls.size());
    state.counters["median_us"] = calls[calls.size() / 2];
    state.counters["slowest_us"] = calls.back();
}

BENCHMARK(BM_Literal)->Name("Fenzola/literal")->Iterations(1);
BENCHMARK(BM_BeforeOurEater)->Name("Fenzola/before-our-eater")->Iterations(1);
BENCHMARK(BM_Kept)->Name("Fenzola/kept")->Iterations(1);
BENCHMARK(BM_Plain)->Name("Fenzola/plain")->Iterations(1);
BENCHMARK(BM_Ratio)->Name("Fenzola/ratio")->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    frontend::InitFrontEnd();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

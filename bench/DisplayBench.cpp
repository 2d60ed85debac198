// glim_display_bench: how fast the window draws and how well its animation keeps its pace.
//
//   glim_display_bench [Google Benchmark options]
//       Redraw/largest: a full redraw (drawArena) of the largest arena, 10 x 20 cells with its
//       walls, players, ghosts with numbers and elements, into the window's raster.
//   glim_display_bench --pace <interval> [white black arena] [--window] [--statistics]
//       Plays one match (pseudo-random) at the given GUI_RefreshInterval and reports the
//       processor time it used against its wall-clock time, and its pace: with the animation on,
//       how long the slides took once the calibration had settled (the first 20 slides are left
//       out); with --statistics (statistics only), how long each turn took. With --window the
//       match is shown in a real SDL2 window (needs a display), otherwise in the raster alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "display/GLIMGui.h"
#include "display/GLIMGuiParts.h"
#include "display/GLIMWindow.h"
#include "display/sdl/SdlWindow.h"
#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"

namespace {

using namespace glim;

// A window that shows nothing: the display draws into its raster only.
class RasterOnly : public WindowBackend {
public:
    bool Open(int, int, const char*) override { return true; }
    bool SelectColourMode() override { return true; }
    void SetTitle(const char*) override {}
    void Present(const Raster&, const PixelRect&) override {}
    void PumpEvents() override {}
    const GlyphSource* Glyphs() const override { return nullptr; }
};

// The cell table of a built-in drawing (walls only), as the engine reads it.
void LoadWalls(const GameConfRc& conf) {
    gConf = conf;
    gArenaHeight = conf.arenaHeight;
    gArenaWidth = conf.arenaWidth;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            CellRc& c = gArena[x][y];
            c = CellRc{};
            c.walls[UP] = conf.arena[2 * x - 2][2 * y - 1] != ' ';
            c.walls[RIGHT] = conf.arena[2 * x - 1][2 * y] != ' ';
            c.walls[DOWN] = conf.arena[2 * x][2 * y - 1] != ' ';
            c.walls[LEFT] = conf.arena[2 * x - 1][2 * y - 2] != ' ';
        }
    }
}

void BM_RedrawLargest(benchmark::State& state) {
    frontend::InitFrontEnd();
    const GameConfRc* largest = &frontend::arenas[0];
    for (const GameConfRc& a : frontend::arenas) {
        if (a.arenaHeight * a.arenaWidth > largest->arenaHeight * largest->arenaWidth) largest = &a;
    }
    LoadWalls(*largest);
    static RasterOnly window;
    InstallWindowBackend(&window);
    gMode = frontend::mode;
    gMode.dontShowGUI = false;
    StartConsoleCapture();
    initInterface(TeamNamesAr{MakeString("White"), MakeString("Black")});
    (void)StopConsoleCapture();

    // A busy arena: both camps' players, ten ghosts with numbers, apples, bonuses and mines.
    std::vector<std::unique_ptr<PlRc>> players;
    auto add = [&](CampEn camp, ObjectEn kind, CARDINAL id, CARDINAL x, CARDINAL y) {
        auto pl = std::make_unique<PlRc>();
        pl->prop.camp = camp;
        pl->prop.plType = kind;
        pl->prop.id = id;
        pl->prop.pos = PosRc{x, y};
        gArena[x][y].pl = pl.get();
        players.push_back(std::move(pl));
    };
    for (CARDINAL i = 0; i < 4; ++i) {
        add(WHITE, static_cast<ObjectEn>(EATER + i), 1, 2, 2 + i);
        add(BLACK, static_cast<ObjectEn>(EATER + i), 1, 9, 2 + i);
    }
    for (CARDINAL i = 1; i <= 10; ++i) add(i % 2 ? WHITE : BLACK, GHOST, i, 3 + i % 6, 8 + i);
    for (CARDINAL y = 1; y <= gArenaWidth; y += 3) {
        gArena[5][y].el = APPLE;
        gArena[6][y].el = BONUS;
        gArena[7][y].el = MINE;
    }
    for (auto _ : state) {
        drawArena();
        benchmark::DoNotOptimize(Screen().Pixels());
    }
    state.counters["cells"] = gArenaHeight * gArenaWidth;
}
BENCHMARK(BM_RedrawLargest)->Name("Redraw/largest")->Unit(benchmark::kMicrosecond);

// Presenting a change in the SDL2 window (skipped without a display): the whole picture, or a
// square of the given side such as the two cells a slide frame touches.
void BM_PresentSdl(benchmark::State& state) {
    InstallSdlWindow();
    WindowBackend* window = InstalledWindowBackend();
    if (std::getenv("DISPLAY") == nullptr || !window->Open(726, 544, "GLIM version 2.01") || !window->SelectColourMode()) {
        state.SkipWithError("no display");
        return;
    }
    Raster raster;
    raster.SetBackground(2);
    raster.Resize(726, 544);
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        raster.PutPixel(1, 1, raster.GetPixel(1, 1) ^ 1u);
        window->Present(raster, PixelRect{0, 0, side - 1, std::min(side, 544) - 1});
        window->PumpEvents();
    }
}
BENCHMARK(BM_PresentSdl)->Name("Present/sdl")->Arg(726)->Arg(70)->Unit(benchmark::kMicrosecond);

std::vector<double> gSlides;
void RecordSlide(double seconds) { gSlides.push_back(seconds); }
std::vector<double> gPauses;   // each pause's duration as a share of the time asked for
void RecordPause(double asked, double took) { gPauses.push_back(took / asked); }

double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Mean, median and spread of the settled durations, and how far the mean is from the interval.
void PrintPace(const char* what, std::vector<double> settled, std::size_t all, float interval, const char* unit) {
    if (settled.empty()) {
        std::printf("%s: none measured\n", what);
        return;
    }
    double sum = 0;
    std::size_t within = 0;
    for (double s : settled) {
        sum += s;
        within += s >= 0.9 * interval && s <= 1.1 * interval;
    }
    std::sort(settled.begin(), settled.end());
    const double mean = sum / static_cast<double>(settled.size());
    std::printf("%s: %zu measured (of %zu): mean %.4f%s (%+.1f %% off), median %.4f%s, "
                "10th..90th percentile %.4f..%.4f%s, %.0f %% within 10 %%\n",
                what, settled.size(), all, mean, unit, 100.0 * (mean - interval) / interval, settled[settled.size() / 2],
                unit, settled[settled.size() / 10], settled[settled.size() * 9 / 10], unit,
                100.0 * static_cast<double>(within) / static_cast<double>(settled.size()));
}

int MeasurePace(int argc, char** argv) {
    const float interval = static_cast<float>(std::atof(argv[2]));
    int white = 1, black = 7, arena = 0;
    bool window = false, statistics = false;
    std::vector<int> numbers;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) window = true;
        else if (std::strcmp(argv[i], "--statistics") == 0) statistics = true;
        else numbers.push_back(std::atoi(argv[i]));
    }
    if (numbers.size() >= 3) {
        white = numbers[0];
        black = numbers[1];
        arena = numbers[2];
    }
    frontend::InitFrontEnd();
    static RasterOnly rasterOnly;
    if (window) InstallSdlWindow();
    else InstallWindowBackend(&rasterOnly);
    if (!frontend::gTeams[white] || !frontend::gTeams[black]) {
        std::fprintf(stderr, "team %d or %d is not built\n", white, black);
        return 1;
    }
    GameModeRc mode = frontend::mode;
    mode.onlyShowStatistics = statistics;
    mode.dontShowGUI = false;
    mode.pushEnterToContinue = false;
    mode.dontPushEnterToFinish = true;
    mode.realRandom = false;
    mode.GUI_RefreshInterval = interval;
    SetKeyScript("");
    SetSlideObserver(&RecordSlide);
    SetPauseObserver(&RecordPause);
    StartConsoleCapture();
    const double cpuBefore = ProcessorSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    PlayGLIM(frontend::arenas[arena], mode, *frontend::gTeams[white], *frontend::gTeams[black]);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = ProcessorSeconds() - cpuBefore;
    (void)StopConsoleCapture();

    std::printf("interval %.3f s, %s, %s, teams %d v %d on arena %d\n", interval, window ? "SDL window" : "raster only",
                statistics ? "statistics only" : "animated", white, black, arena);
    std::printf("match: %.2f s wall clock, %.2f s processor (user + system): %.1f %% of one core\n", wall, cpu,
                100.0 * cpu / wall);
    if (statistics) {
        // The pace is kept by the pauses: one dimming pause a turn, two for each of a wall's blinks.
        PrintPace("pauses (took / asked)", gPauses, gPauses.size(), 1.0f, "");
    } else {
        constexpr std::size_t SETTLING = 20;   // the calibration's first slides
        const std::vector<double> settled(gSlides.begin() + std::min(SETTLING, gSlides.size()), gSlides.end());
        PrintPace("slides after calibration", settled, gSlides.size(), interval, " s");
        std::printf("final busyWaitingNbr %u\n", busyWaitingNbr);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--pace") == 0) return MeasurePace(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The glim program with its window open on a virtual X server, as a spectator runs it: the report
// that goes to a file while the window plays, the ways the program ends, and the window's size.
// Skipped when Xvfb (or the X library, for the tests that act as another X client) is missing, or
// when the program was built without a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ExitStatus.h"
#include "tests/fixtures/GlimProcess.h"
#include "tests/window_program/XClient.h"

namespace glim::test {
namespace {

constexpr const char* TITLE = "GLIM version 2.01";

// Team 1 against team 7 on arena 0 (8 rows of 10 cells): a drawing area of 516 x 474 pixels, shown
// at its own size on the virtual screen of 1280 x 1024.
constexpr int PICTURE_WIDTH = 516;
constexpr int PICTURE_HEIGHT = 474;

bool WindowModuleBuilt() {
    const std::string glim = GlimProgram();
    return ::access((glim.substr(0, glim.rfind('/')) + "/libglim-window.so").c_str(), R_OK) == 0;
}

#define START_DISPLAY_OR_SKIP(display)                                                  \
    if (!WindowModuleBuilt()) GTEST_SKIP() << "glim was built without a window";       \
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";         \
    ASSERT_TRUE((display).Start()) << "the virtual X server did not start"

#ifdef GLIM_TEST_HAVE_XLIB
#define CONNECT_OR_SKIP(client, display) \
    if (!(client).Connect((display).Name())) GTEST_SKIP() << "the X library (libX11.so.6) cannot be loaded"
#else
#define CONNECT_OR_SKIP(client, display) GTEST_SKIP() << "built without the X library's headers"
#endif

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file of the test's own, removed at the end.
struct TempFile {
    std::string path;
    TempFile() {
        char name[] = "/tmp/glim-window-test-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

// Waits until the file holds `text`; FALSE when it did not within `limit`.
bool FileReaches(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (FileText(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

TEST(WindowProgramReport, CtrlCOrSigtermKeepsTheReportToldSoFarInItsFile) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        VirtualDisplay display;
        START_DISPLAY_OR_SKIP(display);
        TempFile report;
        Launch launch;
        launch.args = {"1", "7", "0"};
        launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=GUI_RefreshInterval=0.2"};
        launch.outputFile = report.path;
        GlimProcess glim(launch);
        // A turn takes a fifth of a second at this pace; the third turn's score line is in the
        // file while the match goes on.
        ASSERT_TRUE(FileReaches(report.path, "TURN 3\n", std::chrono::seconds(30))) << FileText(report.path);
        ASSERT_EQ(FileText(report.path).find("TURN 30"), std::string::npos) << "the report reached its file only at the end";
        glim.Signal(sig);
        const int status = glim.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), sig);
        const std::string text = FileText(report.path);
        EXPECT_EQ(text.rfind("Start PlayGLIM\nFinished Initialisation\nvideo mode set..\n", 0), 0u) << text;
        EXPECT_NE(text.find(" (WHITE) "), std::string::npos) << text;
        EXPECT_TRUE(SameTerminalSettings(glim.SettingsBefore(), glim.SettingsNow()));
    }
}

TEST(WindowProgramReport, AFullDeviceEndsAnAnimatedMatchAtItsFirstPause) {
    VirtualDisplay display;
    START_DISPLAY_OR_SKIP(display);
    Launch launch;
    launch.args = {"1", "7", "0"};
    // Animated at a fifth of a second a step, the match would take minutes.
    launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=onlyShowStatistics=FALSE"};
    launch.outputFile = "/dev/full";
    launch.separateErrors = true;
    GlimProcess glim(launch);
    const int status = glim.Wait(std::chrono::seconds(20));
    ASSERT_TRUE(WIFEXITED(status)) << glim.Errors();
    EXPECT_EQ(WEXITSTATUS(status), OUTPUT_FAILURE_STATUS);
    EXPECT_EQ(glim.Errors(), "glim: the report could not be written to standard output: No space left on device\n");
    EXPECT_TRUE(SameTerminalSettings(glim.SettingsBefore(), glim.SettingsNow()));
}

TEST(WindowProgramEnd, AWindowDestroyedByAnotherProgramEndsItAsClosingItWithOneLine) {
    VirtualDisplay display;
    START_DISPLAY_OR_SKIP(display);
#ifdef GLIM_TEST_HAVE_XLIB
    XClient other;
#else
    int other = 0;
#endif
    CONNECT_OR_SKIP(other, display);
#ifdef GLIM_TEST_HAVE_XLIB
    Launch launch;
    launch.args = {"1", "7", "0"};
    launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=GUI_RefreshInterval=0.2,onlyShowStatistics=FALSE"};
    launch.separateErrors = true;
    GlimProcess glim(launch);
    ASSERT_TRUE(glim.ReadUntil("TURN 1")) << glim.Output();
    const Window window = other.WaitForWindow(TITLE);
    ASSERT_NE(window, 0u) << glim.Output();
    other.Destroy(window);
    const int status = glim.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << glim.Errors();
    EXPECT_EQ(WEXITSTATUS(status), QUIT_STATUS) << glim.Errors();
    EXPECT_EQ(glim.Errors(), "glim: the game window was destroyed by another program; the match ends as when it is closed\n");
    EXPECT_EQ(glim.Output().find("TURN 30"), std::string::npos) << glim.Output();
    EXPECT_TRUE(SameTerminalSettings(glim.SettingsBefore(), glim.SettingsNow()));
#endif
}

#ifdef GLIM_TEST_HAVE_XLIB
// The picture `shown` at `scale` (whole pixels) with its top left corner at (left, top) of a
// window of width x height, black around it; cut where the window is smaller.
Picture Placed(const Picture& shown, int scale, int left, int top, int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = x - left, sy = y - top;
            if (sx < 0 || sy < 0 || sx >= shown.width * scale || sy >= shown.height * scale) continue;
            p.pixels[static_cast<std::size_t>(y) * width + x] = shown.At(sx / scale, sy / scale);
        }
    }
    return p;
}

// The first pixel where two pictures of the same size differ, for the failure message.
std::string FirstDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) + "x" +
               std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "at (%d, %d): %06x against %06x", x, y, a.At(x, y), b.At(x, y));
                return text;
            }
    return "none";
}
#endif

TEST(WindowProgramSize, TheWindowKeepsAMinimumAndScalesByWholeFactors) {
    VirtualDisplay display;
    START_DISPLAY_OR_SKIP(display);
#ifdef GLIM_TEST_HAVE_XLIB
    XClient other;
#else
    int other = 0;
#endif
    CONNECT_OR_SKIP(other, display);
#ifdef GLIM_TEST_HAVE_XLIB
    Launch launch;
    launch.args = {"1", "7", "0"};
    launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=GUI_RefreshInterval=0.2,onlyShowStatistics=FALSE"};
    GlimProcess glim(launch);
    ASSERT_TRUE(glim.ReadUntil("TURN 1")) << glim.Output();
    const Window window = other.WaitForWindow(TITLE);
    ASSERT_NE(window, 0u) << glim.Output();
    // The match stands still while it is paused, so the pictures can be compared.
    glim.Type("p");
    const Picture natural = other.CaptureSteady(window);
    ASSERT_EQ(natural.width, PICTURE_WIDTH);
    ASSERT_EQ(natural.height, PICTURE_HEIGHT);
    // A window manager keeps the window from getting smaller than its picture.
    EXPECT_EQ(other.MinimumSize(window), std::make_pair(PICTURE_WIDTH, PICTURE_HEIGHT));

    struct Case {
        int width, height;   // the window, as another program makes it
        int scale, left, top;  // where the picture must then be
    };
    const Case cases[] = {
        // Smaller than the picture (no window manager kept it): the picture at its own size,
        // from its top left corner, as much as fits.
        {400, 300, 1, 0, 0},
        // 2.13 times as wide and 2.11 times as high: twice the size, centred, black around it.
        {1100, 1000, 2, 34, 26},
        // Not quite twice as high: its own size, centred.
        {1100, 900, 1, 292, 213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_TRUE(other.Resize(window, c.width, c.height));
        const Picture shown = other.CaptureSteady(window);
        const Picture expected = Placed(natural, c.scale, c.left, c.top, c.width, c.height);
        EXPECT_TRUE(shown == expected) << "first difference " << FirstDifference(shown, expected);
    }
    glim.Type("q");
    const int status = glim.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << glim.Output();
    EXPECT_EQ(WEXITSTATUS(status), QUIT_STATUS);
#endif
}

}  // namespace
}  // namespace glim::test

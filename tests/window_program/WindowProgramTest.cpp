// The glim program with its window open on a virtual X server, as a person runs it from a
// terminal: what the console shows while the window plays, and how the program ends.
// Skipped when Xvfb is not installed or the program was built without a window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "support/ExitStatus.h"
#include "tests/fixtures/GlimProcess.h"

namespace glim::test {
namespace {

using std::chrono::seconds;

#define START_DISPLAY_OR_SKIP(display)                                                  \
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";         \
    ASSERT_TRUE((display).Start()) << "the virtual X server did not start"

// The window opened: the display printed its start-up lines. A program built without a window
// plays on the console instead, and the test does not apply.
#define REQUIRE_WINDOW(glim)                                                                      \
    if ((glim).Output().find("Could not open a graphical display") != std::string::npos)          \
        GTEST_SKIP() << "glim was built without a window";                                        \
    ASSERT_NE((glim).Output().find("video mode set.."), std::string::npos) << (glim).Output()

TEST(WindowProgram, TheConsoleTellsTheMatchWhileTheWindowPlaysIt) {
    VirtualDisplay display;
    START_DISPLAY_OR_SKIP(display);
    // Half a second a turn: the match would take a quarter of a minute.
    Launch launch;
    launch.args = {"1", "7", "0"};
    launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=GUI_RefreshInterval=0.5"};
    GlimProcess glim(launch);
    ASSERT_TRUE(glim.ReadUntil(" points against ")) << glim.Output();
    REQUIRE_WINDOW(glim);
    // The first turn's score line is on the terminal while the match is still being played: the
    // quit key typed now ends it in its first turns.
    ASSERT_EQ(glim.Output().find("TURN 30"), std::string::npos) << glim.Output();
    glim.Type("q");
    const int status = glim.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << glim.Output();
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(glim.Output().find("TURN 30"), std::string::npos) << glim.Output();
}

// Every wait of this test is for an event: the first turn's line, the server's end, the
// program's end. Their deadlines only stop a program that hangs, so they lie far beyond what any
// load on the machine makes of the few seconds these events take.
constexpr seconds HANG_GUARD{300};

TEST(WindowProgram, LosingTheDisplayEndsItWithOneLineAndItsOwnStatus) {
    VirtualDisplay display;
    START_DISPLAY_OR_SKIP(display);
    Launch launch;
    launch.args = {"1", "7", "0"};
    launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=GUI_RefreshInterval=0.5"};
    launch.separateErrors = true;
    GlimProcess glim(launch);
    // The window is open and the match under way.
    ASSERT_TRUE(glim.ReadUntil("TURN 1", HANG_GUARD)) << glim.Output();
    REQUIRE_WINDOW(glim);
    display.Stop();   // returns once the server has ended
    const int status = glim.Wait(HANG_GUARD);
    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "no end") << "\n"
                                   << glim.Errors() << glim.Output();
    EXPECT_EQ(WEXITSTATUS(status), DISPLAY_LOST_STATUS) << glim.Errors();
    EXPECT_EQ(glim.Errors(),
              "glim: the connection to the display " + display.Name() + " was lost; the match cannot go on\n");
    EXPECT_TRUE(SameTerminalSettings(glim.SettingsBefore(), glim.SettingsNow()));
}

TEST(WindowProgram, WithoutADisplayTheWindowLibrarySaysNothing) {
    // No display named at all; an X display where no server listens; a Wayland display named
    // without the folder its socket would be in. Only the engine's own lines say that no window
    // opened, and the match is played on the console.
    const char* const displays[] = {nullptr, "DISPLAY=:197", "WAYLAND_DISPLAY=wayland-97"};
    for (const char* named : displays) {
        SCOPED_TRACE(named != nullptr ? named : "no display");
        Launch launch;
        launch.args = {"1", "7", "0"};
        launch.environment = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER",
                              "GLIM_MODE=dontPushEnterToFinish"};
        if (named != nullptr) launch.environment.push_back(named);
        launch.terminalInput = false;
        launch.separateErrors = true;
        GlimProcess glim(launch);
        const int status = glim.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << glim.Output();
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(glim.Output().find("Could not open a graphical display for the game :-("), std::string::npos)
            << glim.Output();
        EXPECT_NE(glim.Output().find("Time : "), std::string::npos) << glim.Output();
        EXPECT_EQ(glim.Errors(), "");
    }
}

TEST(WindowProgram, CtrlCAndSigtermEndItAsSignalsWithTheWindowOpenAndNoKeyboard) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        VirtualDisplay display;
        START_DISPLAY_OR_SKIP(display);
        Launch launch;
        launch.args = {"1", "7", "0"};
        launch.environment = {"DISPLAY=" + display.Name(), "GLIM_MODE=GUI_RefreshInterval=0.5"};
        launch.terminalInput = false;   // standard input is /dev/null
        GlimProcess glim(launch);
        ASSERT_TRUE(glim.ReadUntil("TURN 1")) << glim.Output();
        REQUIRE_WINDOW(glim);
        glim.Signal(sig);
        const int status = glim.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), sig);
    }
}

}  // namespace
}  // namespace glim::test

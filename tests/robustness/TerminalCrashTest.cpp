// A crash in team code leaves the terminal as it was found: a match runs on a pseudo-terminal (its
// keyboard in raw mode) until a team writes through a null pointer; the report is printed, the
// program ends with the team-failure status and the terminal's settings equal those before.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "tests/fixtures/ArenaFixture.h"

using namespace glim;

namespace {

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

MoveRc* Quiet(PropRc, ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    return nullptr;
}

// Crashes in the third turn, after the keyboard has been waited on at the end of two turns. The
// store is a real one (not the sanitizer's check of it), as a team built without checks would do.
__attribute__((no_sanitize("undefined"))) MoveRc* CrashesLater(PropRc prop, ViewRc* view) {
    Quiet(prop, view);
    if (prop.plType == EATER && GetNbrTurn() == 3) *static_cast<volatile int*>(nullptr) = 1;
    return nullptr;
}

TeamRc TeamOf(const char* name, BehaviourProc proc) {
    TeamRc team{};
    team.name = MakeString(name);
    for (int k = EATER; k <= EXPLORER; ++k) team.players[static_cast<ObjectEn>(k)] = proc;
    return team;
}

}  // namespace

// The match side, in a fresh process (the test program re-executed), so that the keyboard meets
// the terminal as the program's own start does, whatever tests ran before in this process.
constexpr const char* CHILD_ENV = "GLIM_TERMINAL_CRASH_CHILD";

[[noreturn]] void PlayUntilTheCrash() {
    frontend::InitFrontEnd();  // the keyboard takes the terminal here
    termios raw{};
    ::tcgetattr(0, &raw);
    const char* state = (raw.c_lflag & (ECHO | ICANON)) == 0 ? "[raw]\n" : "[cooked]\n";
    (void)!::write(1, state, std::strlen(state));
    GameModeRc mode = test::HeadlessMode();
    mode.pushEnterToContinue = true;
    PlayGLIM(frontend::arenas[1], mode, TeamOf("Crashers", CrashesLater), TeamOf("Quiet", Quiet));
    ::_exit(0);
}

TEST(Terminal, RestoredAfterACrashInTeamCode) {
    if (std::getenv(CHILD_ENV) != nullptr) PlayUntilTheCrash();
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    termios before{}, after{};
    ::tcgetattr(slave, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(master);
        ::close(slave);
        ::setenv(CHILD_ENV, "1", 1);
        ::execl("/proc/self/exe", "glim_tests_robustness", "--gtest_filter=Terminal.RestoredAfterACrashInTeamCode",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string output;
    int status = -1;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                output.append(buf, static_cast<std::size_t>(n));
                // Each turn's prompt gets a key and the line end it waits for.
                if (output.find("Any key to continue") != std::string::npos) {
                    output.replace(output.find("Any key to continue"), 3, "<answered>");
                    ASSERT_EQ(::write(master, "x\r", 2), 2);
                }
            }
        }
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the match did not end; output:\n" << output;
    }
    for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 50) > 0;) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        output.append(buf, static_cast<std::size_t>(n));
    }
    ::tcgetattr(slave, &after);
    ::close(master);
    ::close(slave);

    EXPECT_NE(output.find("[raw]"), std::string::npos) << output;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), TEAM_FAILURE_STATUS) << output;
    EXPECT_NE(output.find("TURN 3"), std::string::npos) << output;
    EXPECT_NE(output.find("The GLIMEngine has detected an error in a behaviour procedure of Crashers!"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("segmentation fault (SIGSEGV)"), std::string::npos) << output;
    EXPECT_TRUE(SameSettings(before, after));
}

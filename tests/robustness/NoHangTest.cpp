// Nothing waits forever: the glim program runs with every waiting mode switched on and no keyboard
// (standard input at end of file, closed, or a file holding the key that hands a player to the
// arrow keys), with and without a display, and each match still ends. Each run has a deadline of
// its own; a run that passes it is killed and the test fails.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/fixtures/GlimProcess.h"

namespace {

enum class Input { END_OF_FILE, CLOSED, KEYS_FROM_FILE };

struct GlimRun {
    bool ended = false;
    int status = -1;
    std::string output;
};

// Generous for a sanitizer build on a busy machine; a match takes well under a second.
constexpr auto DEADLINE = std::chrono::seconds(120);

GlimRun RunGlim(const char* mode, Input input, const char* keys = "", bool withDisplay = false) {
    GlimRun run;
    const std::string glim = glim::test::GlimProgram();
    if (::access(glim.c_str(), X_OK) != 0) {
        ADD_FAILURE() << "the glim program is not built at " << glim;
        return run;
    }
    std::string keyFile;
    if (input == Input::KEYS_FROM_FILE) {
        keyFile = ::testing::TempDir() + "glim_keys_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const int fd = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(::write(fd, keys, std::strlen(keys)), static_cast<ssize_t>(std::strlen(keys)));
        ::close(fd);
    }
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        if (input == Input::CLOSED) {
            ::close(0);
        } else {
            const int fd = ::open(input == Input::END_OF_FILE ? "/dev/null" : keyFile.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::close(fd);
        }
        if (!withDisplay) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
        }
        ::setenv("GLIM_MODE", mode, 1);
        ::execl(glim.c_str(), "glim", "1", "7", "1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + DEADLINE;
    bool open = true;
    while (open && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[8192];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) run.output.append(buf, static_cast<std::size_t>(n));
            else open = false;
        }
    }
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &run.status, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
        ::usleep(10000);
    }
    if (!run.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &run.status, 0);
    }
    ::close(out[0]);
    return run;
}

void ExpectEndedNormally(const GlimRun& run) {
    ASSERT_TRUE(run.ended) << "glim still ran after the deadline; output so far:\n" << run.output.substr(0, 3000);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output.substr(0, 3000);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output.substr(0, 3000);
    EXPECT_NE(run.output.find("\nTURN 30\n"), std::string::npos);
    EXPECT_NE(run.output.find("Time : "), std::string::npos);
}

// Every flag that waits for a key, the text arena, the details, the prompt at the end, and the
// window asked for.
constexpr const char* ALL_WAITS =
    "realRandom=FALSE,pushEnterToContinue,showPlByPl,showDetails,showArenaInTextMode,GUI_RefreshInterval=0";

}  // namespace

TEST(NoHang, EveryWaitEndsAtEndOfInputWithoutDisplay) {
    const GlimRun run = RunGlim(ALL_WAITS, Input::END_OF_FILE);
    ExpectEndedNormally(run);
    EXPECT_NE(run.output.find("Any key to finish game"), std::string::npos);
}

TEST(NoHang, EveryWaitEndsWithStandardInputClosed) {
    ExpectEndedNormally(RunGlim(ALL_WAITS, Input::CLOSED));
}

TEST(NoHang, ManuallyPlayedPlayerWithoutKeyboardEndsItsTurns) {
    // The key i hands the current player to the arrow keys; then the input ends, so every key
    // read is the line end, which ends that player's turn.
    const GlimRun run = RunGlim("dontShowGUI,realRandom=FALSE", Input::KEYS_FROM_FILE, "i");
    ExpectEndedNormally(run);
    EXPECT_NE(run.output.find("Set current player interactive"), std::string::npos);
}

TEST(NoHang, ManualPlayWithEveryWaitAndArrowKeysThenEndOfInput) {
    // Arrow keys (the escape sequences of a terminal) for the first steps, then nothing.
    const GlimRun run = RunGlim(ALL_WAITS, Input::KEYS_FROM_FILE, "i\x1b[B\x1b[B\x1b[C\r");
    ExpectEndedNormally(run);
    EXPECT_NE(run.output.find("Set current player interactive"), std::string::npos);
}

// The terminal is left as it was found: the glim program runs on a pseudo-terminal and its
// settings after the program ends (normally, by the quit key, by SIGTERM, by Ctrl-C) are compared
// with those before. While a match waits for a key, the terminal is in raw mode without echo.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/fixtures/GlimProcess.h"

namespace {

struct TerminalRun {
    int status = -1;
    std::string output;
    termios before{}, during{}, after{};
    bool prompted = false;
};

constexpr const char* PROMPT = "Any key to continue or (q)uit";

// Runs glim on a fresh pseudo-terminal with GLIM_MODE `mode`. When the program first waits at the
// end of a turn, `atPrompt` acts on it (keys written to the terminal, or a signal).
// With `outputGone` standard output is a pipe whose reader has already gone.
template <typename Action>
TerminalRun RunOnTerminal(const char* mode, Action atPrompt, bool outputGone = false) {
    TerminalRun run;
    const std::string glim = glim::test::GlimProgram();
    if (::access(glim.c_str(), X_OK) != 0) {
        ADD_FAILURE() << "the glim program is not built at " << glim;
        return run;
    }
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return run;
    }
    ::tcgetattr(slave, &run.before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        if (outputGone) {
            int out[2];
            if (::pipe(out) != 0) ::_exit(126);
            ::close(out[0]);
            ::dup2(out[1], 1);
            ::close(out[1]);
        }
        ::close(master);
        ::close(slave);
        ::setenv("GLIM_MODE", mode, 1);
        ::execl(glim.c_str(), "glim", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) run.output.append(buf, static_cast<std::size_t>(n));
        }
        if (!run.prompted && run.output.find(PROMPT) != std::string::npos) {
            run.prompted = true;
            ::tcgetattr(slave, &run.during);
            atPrompt(master, pid);
        }
        ended = ::waitpid(pid, &run.status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &run.status, 0);
        ADD_FAILURE() << "glim did not end in time; output so far:\n" << run.output;
    }
    // What the program wrote last is still in the terminal.
    for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 50) > 0;) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    ::tcgetattr(slave, &run.after);
    ::close(master);
    ::close(slave);
    return run;
}

void ExpectRawDuringMatch(const TerminalRun& run) {
    ASSERT_TRUE(run.prompted) << run.output;
    EXPECT_EQ(run.during.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(run.during.c_lflag & ISIG, 0u);  // Ctrl-C still interrupts
}

constexpr const char* HEADLESS = "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish";
constexpr const char* WAITING = "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish,pushEnterToContinue";

TEST(Terminal, RestoredAfterNormalEnd) {
    const TerminalRun run = RunOnTerminal(HEADLESS, [](int, pid_t) {});
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.output.find("Time : "), std::string::npos) << run.output;
    EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
}

TEST(Terminal, RestoredAfterQuitKey) {
    const TerminalRun run = RunOnTerminal(WAITING, [](int master, pid_t) { ASSERT_EQ(::write(master, "q", 1), 1); });
    ExpectRawDuringMatch(run);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 9);
    EXPECT_EQ(run.output.find("Time : "), std::string::npos);
    EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
}

TEST(Terminal, RestoredAfterSigterm) {
    const TerminalRun run = RunOnTerminal(WAITING, [](int, pid_t pid) { ::kill(pid, SIGTERM); });
    ExpectRawDuringMatch(run);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.output;
    EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
    EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
}

TEST(Terminal, RestoredAfterEverySignalThatEndsTheProgram) {
    // An abort, timers and resource limits that ran out, signals sent by other programs.
    for (int sig : {SIGABRT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGRTMIN + 3}) {
        SCOPED_TRACE(strsignal(sig));
        const TerminalRun run = RunOnTerminal(WAITING, [sig](int, pid_t pid) { ::kill(pid, sig); });
        ExpectRawDuringMatch(run);
        ASSERT_TRUE(WIFSIGNALED(run.status)) << run.output;
        EXPECT_EQ(WTERMSIG(run.status), sig);
        EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
    }
}

TEST(Terminal, RestoredAfterCtrlC) {
    const TerminalRun run = RunOnTerminal(WAITING, [](int master, pid_t) { ASSERT_EQ(::write(master, "\x03", 1), 1); });
    ExpectRawDuringMatch(run);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.output;
    EXPECT_EQ(WTERMSIG(run.status), SIGINT);
    EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
}

TEST(Terminal, RestoredWhenTheOutputsReaderIsGone) {
    // As in `glim | head -1` once head has ended: writing the report raises SIGPIPE.
    const TerminalRun run = RunOnTerminal(HEADLESS, [](int, pid_t) {}, true);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.output;
    EXPECT_EQ(WTERMSIG(run.status), SIGPIPE);
    EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
}

TEST(Terminal, EnterAndKeysFromTheTerminalDriveTheMatch) {
    // At each turn's prompt a key and Enter; 'e' switches the waiting off, so the match then runs
    // to its end.
    const TerminalRun run = RunOnTerminal(WAITING, [](int master, pid_t) { ASSERT_EQ(::write(master, "e\r", 2), 2); });
    ExpectRawDuringMatch(run);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.output.find("Reset pushEnterToContinue"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Time : "), std::string::npos) << run.output;
    EXPECT_TRUE(glim::test::SameTerminalSettings(run.before, run.after));
}

}  // namespace

namespace {

std::string ReadFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Waits for a process of the test with a deadline; kills it when it passes.
int WaitWithDeadline(pid_t pid, int seconds) {
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "did not end in time";
            return -1;
        }
        ::usleep(20000);
    }
    return status;
}

}  // namespace

TEST(Terminal, LeftAloneByAMatchPlayedInTheBackground) {
    // As an interactive shell runs `glim > report &`: the shell leads the terminal's session and
    // stays in its foreground; the match is a job of its own process group, its input the
    // terminal, its output a file. Touching the terminal from there would stop the job.
    const std::string glim = glim::test::GlimProgram();
    const std::string report = ::testing::TempDir() + "glim_background_report.txt";
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    termios before{};
    ::tcgetattr(slave, &before);
    const pid_t shell = ::fork();
    if (shell == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            const int out = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(slave, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::setenv("GLIM_MODE", HEADLESS, 1);
            ::execl(glim.c_str(), "glim", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(job, job);
        int status = 0;
        ::waitpid(job, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {  // "Stopped (tty output)"
            ::kill(job, SIGKILL);
            ::_exit(100 + WSTOPSIG(status));
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }
    const int status = WaitWithDeadline(shell, 60);
    termios after{};
    ::tcgetattr(slave, &after);
    ::close(master);
    ::close(slave);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 100 + SIGTTOU) << "the job was stopped for changing the terminal's settings";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(report).find("Time : "), std::string::npos) << ReadFile(report);
    EXPECT_TRUE(glim::test::SameTerminalSettings(before, after));
}

TEST(Terminal, AnotherTerminalOnTheInputIsReadButLeftAsItIs) {
    // The program's own terminal shows the match; its input is another terminal (another
    // window's, say), whose settings belong to whoever uses it there. Keys typed there still
    // drive the match, a line at a time as that terminal delivers them.
    const std::string glim = glim::test::GlimProgram();
    int master = -1, slave = -1, otherMaster = -1, otherSlave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(::openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    termios before{}, during{}, after{};
    ::tcgetattr(otherSlave, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(otherSlave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::setenv("GLIM_MODE", WAITING, 1);
        ::execl(glim.c_str(), "glim", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string output;
    bool prompted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = -1;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) output.append(buf, static_cast<std::size_t>(n));
        }
        if (!prompted && output.find(PROMPT) != std::string::npos) {
            prompted = true;
            ::tcgetattr(otherSlave, &during);
            ASSERT_EQ(::write(otherMaster, "e\r", 2), 2);  // e and Enter switch the waiting off
        }
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::tcgetattr(otherSlave, &after);
    for (int fd : {master, slave, otherMaster, otherSlave}) ::close(fd);
    ASSERT_TRUE(prompted) << output;
    EXPECT_TRUE(glim::test::SameTerminalSettings(before, during));
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Reset pushEnterToContinue"), std::string::npos) << output;
    EXPECT_TRUE(glim::test::SameTerminalSettings(before, after));
}

// The keys + and - during a match, typed ahead into a file that is the program's standard input:
// the pace goes down by steps of 0.05 s to no pause at all and never below, and every - makes it
// slower again. Without a window the engine's answers to the keys are lines of the console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fixtures/GlimProcess.h"

namespace glim::test {
namespace {

// Runs `glim 1 7 0` headless with `keys` as its standard input; returns its standard output.
std::string PlayWithKeys(const std::string& mode, const std::string& keys) {
    char keyFile[] = "/tmp/glim-keys-XXXXXX";
    const int fd = ::mkstemp(keyFile);
    if (fd < 0 || ::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        ADD_FAILURE() << "no file for the keys";
        return {};
    }
    ::lseek(fd, 0, SEEK_SET);
    int out[2];
    if (::pipe(out) != 0) return {};
    const std::string glim = GlimProgram();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 0);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::setenv("GLIM_MODE", mode.c_str(), 1);
        ::execl(glim.c_str(), "glim", "1", "7", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fd);
    ::unlink(keyFile);
    ::close(out[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
}

// The engine's answers to the keys, one letter each: F faster, S slower, and a dot for the text
// that answers any other key. The answer to + when there is no pause left is a blank line, which
// the teams' comments also print, so every key below is followed by an x: two dots in a row are
// a + that changed nothing.
std::string Answers(const std::string& output) {
    std::string answers;
    std::size_t from = 0;
    while (from < output.size()) {
        std::size_t end = output.find('\n', from);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(from, end - from);
        if (line == "Faster GUI animation") answers += 'F';
        else if (line == "Slower GUI animation") answers += 'S';
        else if (line == "(p)ause, (q)uit or e,L,d,s,+,-,i") answers += '.';
        from = end + 1;
    }
    return answers;
}

std::string Repeat(const std::string& s, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += s;
    return all;
}

TEST(PaceKeys, FasterStopsAtNoPauseAndSlowerAlwaysSlowsDown) {
    struct Case {
        const char* pace;     // the pace the match starts with
        int stepsToZero;      // the + keys that make it faster
    };
    const Case cases[] = {
        {"0.2", 4},   // the default
        {"2.5", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace);
        // One + more than the steps to no pause, then - and two +.
        const std::string keys = Repeat("+x", c.stepsToZero + 1) + "-x" + "+x+x";
        const std::string expected = Repeat("F.", c.stepsToZero) + "." + "S." + "F." + ".";
        const std::string output = PlayWithKeys(
            std::string("dontShowGUI,realRandom=FALSE,dontPushEnterToFinish,GUI_RefreshInterval=") + c.pace, keys);
        EXPECT_EQ(Answers(output), expected);
    }
}

}  // namespace
}  // namespace glim::test

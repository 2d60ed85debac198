// Whole matches with game numbers other than the arenas' own: each match runs as the program
// runs it (front end started, GLIM_MODE headless and pseudo-random), in a process of its own, with
// the arena's game number replaced. In a sanitizer build every report ends its process with a
// failure status, so the sweep fails on any report.
//
// By default the default pairing plays on the four arenas with three game numbers each. With
// GLIM_SWEEP=all in the environment every ordered pairing of the built teams plays (the sanitizer
// sweep of scripts/ci-robustness.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"

using namespace glim;

namespace {

struct SweepCase {
    int white, black;
    CARDINAL arena;
    CARDINAL gameNbr;
};

// The arena's own game number and two others.
std::vector<CARDINAL> GameNumbers(CARDINAL own) { return {own, 7, 1234}; }

std::vector<SweepCase> Cases() {
    const bool all = std::getenv("GLIM_SWEEP") != nullptr && std::string(std::getenv("GLIM_SWEEP")) == "all";
    frontend::InitFrontEnd();
    std::vector<SweepCase> cases;
    for (int w = 0; w < NBR_TEAMS; ++w)
        for (int b = 0; b < NBR_TEAMS; ++b) {
            if (!frontend::gTeams[static_cast<std::size_t>(w)] || !frontend::gTeams[static_cast<std::size_t>(b)]) continue;
            if (!all && !(w == KWS && b == VL)) continue;
            for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a)
                for (CARDINAL nbr : GameNumbers(frontend::arenas[a].gameNbr)) cases.push_back({w, b, a, nbr});
        }
    return cases;
}

// In the child: one match; 0 when it ran to its statistics.
[[noreturn]] void PlayInChild(const SweepCase& c) {
    frontend::InitFrontEnd();
    std::string error;
    if (!frontend::ApplyModeOverrides("dontShowGUI,realRandom=FALSE,dontPushEnterToFinish", frontend::mode, error))
        std::_Exit(90);
    SetKeyScript("");  // a team against itself: the warning's key is the end of input
    GameConfRc conf = frontend::arenas[c.arena];
    conf.gameNbr = c.gameNbr;
    StartConsoleCapture();
    PlayGLIM(conf, frontend::mode, *frontend::gTeams[static_cast<std::size_t>(c.white)],
             *frontend::gTeams[static_cast<std::size_t>(c.black)]);
    const std::string out = StopConsoleCapture();
    const bool ended = out.find("\nTURN 30\n") != std::string::npos &&
                       out.find("These points are scored by:") != std::string::npos && gPls == nullptr;
    std::exit(ended ? 0 : 91);  // exit, not _Exit: the leak check runs at exit
}

std::string Describe(const SweepCase& c) {
    return "white " + std::to_string(c.white) + ", black " + std::to_string(c.black) + ", arena " +
           std::to_string(c.arena) + ", game number " + std::to_string(c.gameNbr);
}

std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

TEST(SanitizerSweep, EveryMatchEndsNormallyWithEachGameNumber) {
    const std::vector<SweepCase> cases = Cases();
    ASSERT_FALSE(cases.empty());
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    const std::size_t parallel = cores > 1 ? static_cast<std::size_t>(cores) : 1;
    std::vector<std::pair<pid_t, std::size_t>> running;
    std::size_t next = 0, failures = 0;
    auto reap = [&] {
        int status = 0;
        const pid_t pid = ::wait(&status);
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->first != pid) continue;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++failures;
                ADD_FAILURE() << Describe(cases[it->second]) << ": " << DescribeStatus(status);
            }
            running.erase(it);
            return;
        }
    };
    while (next < cases.size() || !running.empty()) {
        if (next < cases.size() && running.size() < parallel) {
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) PlayInChild(cases[next]);
            running.emplace_back(pid, next++);
        } else {
            reap();
        }
    }
    std::printf("%zu matches, %zu failed\n", cases.size(), failures);
}

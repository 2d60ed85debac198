// The match process and the match runner that forks it, as the job pool sees them: the memory
// they share with the pool, the report a match runner sends after each match, and the verdict the
// pool draws from both.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/GLIMEngine.h"
#include "tools/Tournament.h"

namespace glim::tournament {

// What a match process hands back after a normal end.
struct MatchResultRc {
    CARDINAL points[2];
    CARDINAL scored[2][8];
    CARDINAL calls[2];
    CARDINAL errorLines[2];      // "ERROR for" lines of each side's code
    double medianUs[2];
    double slowestUs[2];
    double seconds;
};

// The part of a match's console that is kept: the first CONSOLE_HEAD bytes and, of the rest, the
// last CONSOLE_TAIL bytes (a ring), however much the match prints.
constexpr std::size_t CONSOLE_HEAD = 16 * 1024;
constexpr std::size_t CONSOLE_TAIL = 16 * 1024;

struct KeptConsoleRc {
    std::uint64_t headLen;
    std::uint64_t afterHead;     // bytes printed after the head
    std::uint64_t ringPos;       // where the next byte after the head goes in `ring`
    char head[CONSOLE_HEAD];
    char ring[CONSOLE_TAIL];
};

// Shared between a match runner, its match processes and the pool, one per job. The match process
// writes the values; the pool reads them once the match has ended (or its match runner died).
struct SlotRc {
    std::atomic<int> inTeamCode;   // 1 while a team's code runs: a behaviour, start, end or fill procedure
    std::atomic<int> camp;         // camp of the team code entered last (-1: none yet)
    std::atomic<int> kind;         // player kind of the behaviour entered last (0: start, end or fill)
    std::atomic<int> hasResult;    // 1 once `result` holds the match's result
    std::atomic<int> moveTime;     // 1 when the behaviour call entered last ran past the move time
    std::atomic<int> matchGroup;   // the process group of the match being played (0: none)
    std::atomic<int> hostFailure;  // how a team's host process failed (host::HostFailureEn; 0: it did not)
    MatchOutcomeRc outcome;        // the engine's outcome value, as its traps recorded it
    MatchResultRc result;
    KeptConsoleRc console;
};
static_assert(std::atomic<int>::is_always_lock_free);

// What a match runner tells the pool after each match.
struct ReportRc {
    int status = 0;          // the match process's wait status
    int timedOut = 0;        // stopped at the time limit
    int startError = 0;      // errno when the match process could not be started, else 0
    double seconds = 0;      // from the fork to the end of the match process, suspensions left out
    double suspended = 0;    // seconds the tournament stood suspended (Ctrl-Z) during the match
};

// The match runner of one job: sets up the program's state once, as `glim` does before its match,
// then plays every match the pool sends over `channel` (its index in `matches`) in a fresh,
// contained fork and reports how it ended. Ends when the pool closes the channel, or with the
// pool (`pool` is its process id).
[[noreturn]] void MatchRunner(const RunConfRc& conf, const std::vector<MatchSpec>& matches, SlotRc& slot, int channel,
                              pid_t pool);

// Fills in how the match of `r` ended from the values in its slot and the match runner's report;
// `report` is null when the match runner itself ended during the match, with `runnerStatus` its
// wait status.
void JudgeMatch(MatchRecord& r, const ReportRc* report, int runnerStatus, const SlotRc& slot, const RunConfRc& conf);

}  // namespace glim::tournament

// How the runner judges a match from what its slot and its match runner report: every way a match
// can end, whichever team's code was running at that moment, and with an allocation that was
// refused, to the outcome, the camp at fault and the winner of the record.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/ExitStatus.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentMatch.h"

namespace glim::tournament {
namespace {

constexpr int Exited(int code) { return code << 8; }   // a wait status, as waitpid gives it
constexpr int Killed(int sig) { return sig; }
static_assert(WIFEXITED(Exited(3)) && WEXITSTATUS(Exited(3)) == 3);
static_assert(WIFSIGNALED(Killed(SIGSEGV)) && WTERMSIG(Killed(SIGSEGV)) == SIGSEGV);

// Who is blamed for the end: nobody, the team whose code the slot marks as running (nobody when
// none runs), or the camp that the engine's traps recorded with the failure.
enum class BlameEn { NOBODY, RUNNING, RECORDED };

struct EndCase {
    const char* name;
    // What the slot and the report hold.
    int startError = 0;
    bool moveTime = false;
    bool timedOut = false;
    MatchEndEn end = MatchEndEn::PLAYING;
    CampEn recorded = WHITE;         // the camp the traps recorded (for an engine failure: the current player's)
    bool hasResult = false;
    CARDINAL points[2] = {0, 0};
    bool runnerDied = false;         // the match runner ended with the match: no report
    int status = 0;                  // wait status of the match process, or of the match runner when it died
    bool onlyInTeamCode = false;     // this end happens only while a team's code runs
    // The verdict.
    OutcomeEn outsideTeamCode;       // when no team's code runs
    OutcomeEn inTeamCode;            // when a team's code runs
    BlameEn blame = BlameEn::NOBODY;
    WinnerEn winner = WinnerEn::NONE;   // when no team is at fault
    bool canRunOutOfMemory = false;  // the traps may have recorded a refused allocation: MEMORY instead
};

std::vector<EndCase> Ends() {
    using O = OutcomeEn;
    std::vector<EndCase> ends;
    auto add = [&ends](EndCase c) { ends.push_back(c); };
    add({.name = "the match could not be started", .startError = EMFILE,
         .outsideTeamCode = O::NOT_STARTED, .inTeamCode = O::NOT_STARTED});
    add({.name = "a behaviour call ran past the move time", .moveTime = true, .status = Exited(TEAM_FAILURE_STATUS),
         .onlyInTeamCode = true, .outsideTeamCode = O::MOVE_TIME, .inTeamCode = O::MOVE_TIME, .blame = BlameEn::RUNNING});
    add({.name = "the time limit stopped it", .timedOut = true, .status = Killed(SIGKILL),
         .outsideTeamCode = O::TIMEOUT, .inTeamCode = O::TIMEOUT, .blame = BlameEn::RUNNING});
    add({.name = "played out, white ahead", .end = MatchEndEn::NORMAL, .hasResult = true, .points = {10, 4},
         .outsideTeamCode = O::NORMAL, .inTeamCode = O::NORMAL, .winner = WinnerEn::WHITE});
    add({.name = "played out, black ahead", .end = MatchEndEn::NORMAL, .hasResult = true, .points = {4, 10},
         .outsideTeamCode = O::NORMAL, .inTeamCode = O::NORMAL, .winner = WinnerEn::BLACK});
    add({.name = "played out, equal points", .end = MatchEndEn::NORMAL, .hasResult = true, .points = {7, 7},
         .outsideTeamCode = O::NORMAL, .inTeamCode = O::NORMAL, .winner = WinnerEn::DRAW});
    add({.name = "white's code failed", .end = MatchEndEn::TEAM_FAILURE, .recorded = WHITE,
         .status = Exited(TEAM_FAILURE_STATUS), .outsideTeamCode = O::TEAM_FAILURE, .inTeamCode = O::TEAM_FAILURE,
         .blame = BlameEn::RECORDED, .canRunOutOfMemory = true});
    add({.name = "black's code failed", .end = MatchEndEn::TEAM_FAILURE, .recorded = BLACK,
         .status = Exited(TEAM_FAILURE_STATUS), .outsideTeamCode = O::TEAM_FAILURE, .inTeamCode = O::TEAM_FAILURE,
         .blame = BlameEn::RECORDED, .canRunOutOfMemory = true});
    add({.name = "the engine failed during a black player's turn", .end = MatchEndEn::ENGINE_FAILURE, .recorded = BLACK,
         .status = Exited(ENGINE_FAILURE_STATUS), .outsideTeamCode = O::ENGINE_FAILURE,
         .inTeamCode = O::ENGINE_FAILURE, .canRunOutOfMemory = true});
    add({.name = "the engine failed during a white player's turn", .end = MatchEndEn::ENGINE_FAILURE, .recorded = WHITE,
         .status = Exited(ENGINE_FAILURE_STATUS), .outsideTeamCode = O::ENGINE_FAILURE,
         .inTeamCode = O::ENGINE_FAILURE, .canRunOutOfMemory = true});
    add({.name = "a quit key ended it", .end = MatchEndEn::QUIT, .status = Exited(QUIT_STATUS),
         .outsideTeamCode = O::QUIT, .inTeamCode = O::QUIT});
    add({.name = "the drawing was refused", .end = MatchEndEn::DRAWING_REFUSED, .status = Exited(0),
         .outsideTeamCode = O::ERROR, .inTeamCode = O::ERROR});
    add({.name = "the match runner was killed", .runnerDied = true, .status = Killed(SIGKILL),
         .outsideTeamCode = O::ERROR, .inTeamCode = O::CRASH, .blame = BlameEn::RUNNING});
    add({.name = "the match process crashed", .status = Killed(SIGSEGV),
         .outsideTeamCode = O::CRASH, .inTeamCode = O::CRASH, .blame = BlameEn::RUNNING});
    add({.name = "the match process exited with status 1", .status = Exited(1),
         .outsideTeamCode = O::ERROR, .inTeamCode = O::TEAM_FAILURE, .blame = BlameEn::RUNNING});
    add({.name = "the match process exited with status 0 and no result", .status = Exited(0),
         .outsideTeamCode = O::ERROR, .inTeamCode = O::TEAM_FAILURE, .blame = BlameEn::RUNNING});
    return ends;
}

// Who was running when the match ended: `camp` is the camp whose code was entered last (-1: no
// team's code yet), `inCode` whether it still runs.
struct RunningCase {
    const char* name;
    int camp;
    bool inCode;
};
constexpr RunningCase RUNNING[] = {
    {"before any team's code", -1, false},
    {"after white's code", WHITE, false},
    {"after black's code", BLACK, false},
    {"in white's code", WHITE, true},
    {"in black's code", BLACK, true},
};

FaultEn FaultOf(int camp) { return camp == WHITE ? FaultEn::WHITE : camp == BLACK ? FaultEn::BLACK : FaultEn::NONE; }

struct VerdictRc {
    OutcomeEn outcome;
    FaultEn fault;
    WinnerEn winner;
    std::string message;
};

VerdictRc Judge(const EndCase& c, const RunningCase& running, bool outOfMemory) {
    auto slot = std::make_unique<SlotRc>();   // value-initialised: zeros, as the runner clears it
    slot->camp.store(running.camp);
    slot->inTeamCode.store(running.inCode ? 1 : 0);
    slot->kind.store(running.camp < 0 ? 0 : HUNTER);
    slot->moveTime.store(c.moveTime ? 1 : 0);
    slot->hasResult.store(c.hasResult ? 1 : 0);
    slot->outcome.end = c.end;
    if (c.end == MatchEndEn::TEAM_FAILURE || c.end == MatchEndEn::ENGINE_FAILURE) {
        slot->outcome.camp = c.recorded;
        slot->outcome.kind = EXPLORER;
        slot->outcome.outOfMemory = outOfMemory;
        std::snprintf(slot->outcome.message, OUTCOME_MESSAGE_LEN, "%s", outOfMemory ? "std::bad_alloc" : "boom");
    }
    for (int camp = WHITE; camp <= BLACK; ++camp) slot->result.points[camp] = c.points[camp];
    slot->result.seconds = 1.5;

    ReportRc report;
    report.status = c.status;
    report.timedOut = c.timedOut ? 1 : 0;
    report.startError = c.startError;
    report.seconds = 2.0;

    RunConfRc conf;
    conf.memoryLimitMb = 64;
    conf.moveTimeMs = 50;

    MatchRecord r;
    r.side[WHITE].name = "Whites";
    r.side[BLACK].name = "Blacks";
    JudgeMatch(r, c.runnerDied ? nullptr : &report, c.runnerDied ? c.status : 0, *slot, conf);
    return {r.outcome, r.faultCamp, r.winner, r.message};
}

TEST(JudgeTable, EveryEndWhoeverRanWithAndWithoutMemory) {
    for (const EndCase& c : Ends()) {
        for (const RunningCase& running : RUNNING) {
            if (c.onlyInTeamCode && !running.inCode) continue;
            for (bool outOfMemory : {false, true}) {
                if (outOfMemory && !c.canRunOutOfMemory) continue;
                SCOPED_TRACE(std::string(c.name) + ", " + running.name + (outOfMemory ? ", out of memory" : ""));
                const VerdictRc v = Judge(c, running, outOfMemory);

                OutcomeEn outcome = running.inCode ? c.inTeamCode : c.outsideTeamCode;
                if (outOfMemory) outcome = OutcomeEn::MEMORY;
                FaultEn fault = FaultEn::NONE;
                if (c.blame == BlameEn::RUNNING && running.inCode) fault = FaultOf(running.camp);
                if (c.blame == BlameEn::RECORDED) fault = FaultOf(c.recorded);
                // A team at fault forfeits; otherwise the points decide, if the match gave any.
                const WinnerEn winner = fault == FaultEn::WHITE   ? WinnerEn::BLACK
                                        : fault == FaultEn::BLACK ? WinnerEn::WHITE
                                                                  : c.winner;

                EXPECT_EQ(OutcomeWord(v.outcome), std::string(OutcomeWord(outcome)));
                EXPECT_EQ(FaultWord(v.fault), std::string(FaultWord(fault)));
                EXPECT_EQ(WinnerWord(v.winner), std::string(WinnerWord(winner)));
                if (outOfMemory) {
                    EXPECT_NE(v.message.find("memory limit of 64 MB"), std::string::npos) << v.message;
                }
                if (c.moveTime) {
                    const std::string team = running.camp == WHITE ? "Whites' hunter" : "Blacks' hunter";
                    EXPECT_EQ(v.message.rfind(team, 0), 0u) << v.message;
                }
            }
        }
    }
}

}  // namespace
}  // namespace glim::tournament

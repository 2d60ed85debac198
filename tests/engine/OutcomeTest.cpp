// The outcome of a match as a value: every way a match ends is recorded by the trap that sees it,
// with the camp, the player and the message, and handed to the outcome listener before the
// process ends, whatever status it ends with.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/GLIMEngine.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ScriptedTeam.h"

using namespace glim;

namespace {

// Every kind of both camps, and an apple below the white eater.
const std::vector<std::string> kArena{
    "+-+-+-+-+-+-+-+-+",
    "|E X H          |",
    "+ + +-+ + + + + +",
    "|a    |         |",
    "+ + + + + +-+ + +",
    "|g h x         e|",
    "+-+-+-+-+-+-+-+-+"};

// Where the child's listener leaves the outcome, and how many times it was called.
struct SharedRc {
    MatchOutcomeRc last;
    int calls;
};
SharedRc* gShared = nullptr;

void Listen(const MatchOutcomeRc& outcome) {
    gShared->last = outcome;
    ++gShared->calls;
}

// Plays a match of the scripted teams after `prepare` in a child process; returns its wait status
// and leaves the last recorded outcome in gShared.
int PlayInChild(const std::function<void(TeamsAr&)>& prepare, bool throughInterface = false) {
    gShared->last = MatchOutcomeRc{};
    gShared->calls = 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        InitStandardLib();
        InitEngine();
        SetKeyScript("");
        glim::test::ResetScriptedTeam();
        TeamsAr teams{glim::test::ScriptedTeam("Whites", WHITE), glim::test::ScriptedTeam("Blacks", BLACK)};
        prepare(teams);
        SetOutcomeListener(&Listen);
        GameConfRc conf = glim::test::MakeConf(kArena, true, 3);
        if (throughInterface) {
            conf.arena[0][3] = ' ';  // an opening in the outer frame
            PlayGLIM(conf, glim::test::HeadlessMode(), teams[WHITE], teams[BLACK]);
        } else {
            PlayGLIM(conf, glim::test::HeadlessMode(), teams);
        }
        _exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

MoveRc* gBadLink = reinterpret_cast<MoveRc*>(0x10);

TEST(Outcome, EveryEndOfAMatchIsRecordedWithWhoFailedAndTheStatusItEndsWith) {
    gShared = static_cast<SharedRc*>(
        ::mmap(nullptr, sizeof(SharedRc), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(gShared, MAP_FAILED);
    struct Case {
        const char* name;
        std::function<void(TeamsAr&)> prepare;
        MatchEndEn end;
        TeamCodeEn where;
        CampEn camp;
        ObjectEn kind;
        bool outOfMemory;
        const char* messageStart;
    };
    const Case cases[] = {
        {"played to its end", [](TeamsAr&) {}, MatchEndEn::NORMAL, TeamCodeEn::NONE, WHITE, NO_EL, false, ""},
        {"a behaviour throws",
         [](TeamsAr&) {
             glim::test::ScriptBehaviour(BLACK, HUNTER, [](const PropRc&) -> MoveRc* {
                 throw std::runtime_error("the hunter gave up");
             });
         },
         MatchEndEn::TEAM_FAILURE, TeamCodeEn::BEHAVIOUR, BLACK, HUNTER, false, "the hunter gave up"},
        {"a behaviour crashes",
         [](TeamsAr&) {
             glim::test::ScriptBehaviour(WHITE, EXPLORER, [](const PropRc&) -> MoveRc* {
                 // The signal of an invalid memory access, without the undefined behaviour of making one.
                 std::raise(SIGSEGV);
                 return nullptr;
             });
         },
         MatchEndEn::TEAM_FAILURE, TeamCodeEn::BEHAVIOUR, WHITE, EXPLORER, false, "segmentation fault (SIGSEGV)"},
        {"a move list with a bad link",
         [](TeamsAr&) {
             glim::test::ScriptBehaviour(BLACK, GHOST, [](const PropRc&) -> MoveRc* {
                 return new MoveRc{UP, false, UP, new MoveRc{UP, false, UP, gBadLink}};
             });
         },
         MatchEndEn::TEAM_FAILURE, TeamCodeEn::MOVE_LL_CHECK, BLACK, GHOST, false, "segmentation fault (SIGSEGV)"},
        {"an allocation is refused in a behaviour",
         [](TeamsAr&) {
             glim::test::ScriptBehaviour(WHITE, EATER, [](const PropRc&) -> MoveRc* { throw std::bad_alloc(); });
         },
         MatchEndEn::TEAM_FAILURE, TeamCodeEn::BEHAVIOUR, WHITE, EATER, true, "std::bad_alloc"},
        {"a start procedure throws",
         [](TeamsAr& teams) {
             teams[BLACK].initTeam = [](CampEn, StringAr) { throw std::runtime_error("start failed"); };
         },
         MatchEndEn::TEAM_FAILURE, TeamCodeEn::INIT_TEAM, BLACK, NO_EL, false, "start failed"},
        {"an end procedure throws",
         [](TeamsAr& teams) { teams[WHITE].endTeam = [](bool) { throw std::logic_error("end failed"); }; },
         MatchEndEn::TEAM_FAILURE, TeamCodeEn::END_TEAM, WHITE, NO_EL, false, "end failed"},
        {"an engine rule fails",
         [](TeamsAr&) {
             glim::test::Script(WHITE, EATER, {"D"});
             gCollisionElPls[EATER][APPLE] = [](PlRc*, PosRc) -> bool { throw std::logic_error("broken rule"); };
         },
         MatchEndEn::ENGINE_FAILURE, TeamCodeEn::NONE, WHITE, EATER, false, "broken rule"},
        {"a quit key", [](TeamsAr&) { SetKeyScript("q"); }, MatchEndEn::QUIT, TeamCodeEn::NONE, WHITE, NO_EL, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = PlayInChild(c.prepare);
        const MatchOutcomeRc& o = gShared->last;
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), ExitStatusOf(c.end));
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(o.outOfMemory, c.outOfMemory);
        EXPECT_EQ(std::string(o.message).rfind(c.messageStart, 0), 0u) << o.message;
        if (c.end == MatchEndEn::TEAM_FAILURE || c.end == MatchEndEn::ENGINE_FAILURE) {
            EXPECT_EQ(o.where, c.where);
            EXPECT_EQ(o.camp, c.camp);
            EXPECT_EQ(o.kind, c.kind);
        }
        // PLAYING when the match starts, then the end.
        EXPECT_EQ(gShared->calls, 2);
    }
    EXPECT_EQ(ExitStatusOf(MatchEndEn::TEAM_FAILURE), TEAM_FAILURE_STATUS);
    EXPECT_EQ(ExitStatusOf(MatchEndEn::ENGINE_FAILURE), ENGINE_FAILURE_STATUS);
    EXPECT_EQ(ExitStatusOf(MatchEndEn::QUIT), QUIT_STATUS);

    // A drawing the checks refuse plays nothing: the one value recorded says so.
    const int status = PlayInChild([](TeamsAr&) {}, true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(gShared->last.end, MatchEndEn::DRAWING_REFUSED);
    EXPECT_EQ(gShared->calls, 1);
    ::munmap(gShared, sizeof(SharedRc));
}

}  // namespace

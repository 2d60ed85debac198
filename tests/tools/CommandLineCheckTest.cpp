// What glim-tournament checks and tells around the matches, as the user types it: options
// checked without playing (what the cluster scripts ask before they submit), progress lines for a
// log, a merge that refuses the options of a tournament, and a replay that starts animated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sys/wait.h>

#include "tests/tools/TournamentTestSupport.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {
namespace {

using namespace glim::tournament::test;

struct RunRc {
    int status;
    std::string out, err;
};

// The built program with `args` (shell words), standard output and error apart.
RunRc Program(const std::string& args) {
    const std::string out = TempPath("out"), err = TempPath("err");
    const std::string command = ShellWord(GLIM_TOURNAMENT_PROGRAM) + " " + args + " >" + ShellWord(out) + " 2>" +
                                ShellWord(err) + " </dev/null";
    const int status = std::system(command.c_str());
    RunRc run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// --check-only runs every check of a run (teams, arenas, the file to resume) and plays nothing:
// a fault is the run's own line and status, a good command line says how many matches it chooses.
TEST(CheckOnly, ChecksWhatARunChecksAndPlaysNothing) {
    const std::string json = TempPath("check.json");
    std::remove(json.c_str());
    const struct {
        std::string args;
        int status;
        std::string out, err;
    } cases[] = {
        {"--teams KWS,VL --arenas 0,2 --seeds 3 --check-only", STATUS_DONE,
         "The options hold: 24 matches; nothing was played\n", ""},
        // A shard is checked without the records it will be given.
        {"--teams KWS,VL --arenas 0,2 --seeds 3 --shard 2/5 --check-only", STATUS_DONE,
         "The options hold: 24 matches, shard 2/5 plays 5; nothing was played\n", ""},
        {"--teams KWS,XX --check-only", STATUS_REFUSED, "",
         "glim-tournament: unknown team 'XX'; known: KWR (The KW Randoms), KWS (The KW Simples), KWM (KWMoveInDirs), RV "
         "(The Rovalders), TP (Zid EV Ovozazo), FZ (Fenzola), NQ (The Nequin's Hackers), VL (Valdor Team), DH (De "
         "Dolvarikken)\n"},
        {"--teams KWS --arena-file /nonexistent/maze.txt --check-only", STATUS_REFUSED, "",
         "glim-tournament: arena file '/nonexistent/maze.txt': cannot be read (No such file or directory); the tournament "
         "does not start\n"},
        {"--teams KWS,VL --gauntlet RV --check-only", STATUS_REFUSED, "",
         "glim-tournament: --gauntlet: team 'RV' is not among the chosen teams\n"},
        {"sprt --new VL --base KWS --arenas 1,2 --check-only", STATUS_DONE,
         "The options hold: at most 1000 pairs on 2 arenas; nothing was played\n", ""},
    };
    for (const auto& c : cases) {
        const RunRc run = Program(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
    }
    // A file to resume is read and held against the run, and left as it was.
    ASSERT_EQ(Program("--teams KWS,VL --arenas 0 --no-progress --json " + json).status, STATUS_DONE);
    const std::string before = ReadFile(json);
    const RunRc same = Program("--teams KWS,VL --arenas 0 --check-only --resume " + json);
    EXPECT_EQ(same.out, "The options hold: 4 matches, 4 of them in '" + json + "' already; nothing was played\n");
    const RunRc other = Program("--teams KWS,VL --arenas 1 --check-only --resume " + json);
    EXPECT_EQ(other.status, STATUS_REFUSED);
    EXPECT_NE(other.err.find("holds the records of another run"), std::string::npos) << other.err;
    EXPECT_EQ(ReadFile(json), before);
    std::remove(json.c_str());
}

// --log-progress writes whole lines into a file: one as the run starts, then as matches end.
TEST(LogProgress, ALogGetsProgressLinesOfItsOwn) {
    const RunRc run = Program("--teams KWS,VL --arenas 0 --no-self -j 1 --log-progress 0");
    ASSERT_EQ(run.status, STATUS_DONE) << run.err;
    EXPECT_TRUE(std::regex_match(run.err, std::regex(R"(progress: 0/2 matches, \d+\.\d s elapsed
progress: 1/2 matches, \d+\.\d s elapsed, about \d+\.\d s to go
progress: 2/2 matches, \d+\.\d s elapsed
)"))) << run.err;
    EXPECT_EQ(run.out.find("progress"), std::string::npos);
    EXPECT_NE(run.out.find("2 matches"), std::string::npos) << run.out;
    // A long interval: the first line and the last.
    const RunRc quiet = Program("--teams KWS,VL --arenas 0 --no-self -j 1 --log-progress 3600");
    EXPECT_TRUE(std::regex_match(quiet.err, std::regex(R"(progress: 0/2 matches, \d+\.\d s elapsed
progress: 2/2 matches, \d+\.\d s elapsed
)"))) << quiet.err;
}

// merge plays nothing: an option that chooses or plays matches is refused, not ignored.
TEST(MergeOptions, TheOptionsOfATournamentAreRefused) {
    const std::string json = TempPath("merge.json");
    ASSERT_EQ(Program("--teams KWS,VL --arenas 0 --no-progress --json " + json).status, STATUS_DONE);
    for (const std::string option : {"--seeds 4", "--teams KWS", "-j 2", "--plugin x.so", "--check-only"}) {
        const RunRc run = Program(option + " merge " + json);
        EXPECT_EQ(run.status, STATUS_REFUSED) << option;
        const std::string name = option.substr(0, option.find(' '));
        EXPECT_EQ(run.err, "glim-tournament: merge: " + std::string(name == "-j" ? "--jobs" : name) +
                               " does not apply: merge reads the records of matches already played (it takes the record "
                               "files, --csv, --json, --svg and --allow-partial)\n")
            << option;
        EXPECT_EQ(run.out, "") << option;
    }
    // The outputs may come before the word merge.
    const std::string again = TempPath("again.json");
    const RunRc outputs = Program("--json " + again + " --no-progress merge " + json);
    EXPECT_EQ(outputs.status, STATUS_DONE) << outputs.err;
    EXPECT_NE(ReadFile(again).find("\"records\""), std::string::npos);
    std::remove(json.c_str());
    std::remove(again.c_str());
}

// A replay starts with the arena animated; GLIM_MODE still turns the statistics alone on.
bool gSeenStatisticsOnly = false;  // at the first behaviour call
int gCalls = 0;

MoveRc* ReadsTheMode(PropRc, ViewRc* view) {
    DisposeView(view);
    if (gCalls++ == 0) gSeenStatisticsOnly = GetGameMode().onlyShowStatistics;
    return nullptr;
}

void InitModeReader(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Mode Reader");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &ReadsTheMode;
}

TEST(ReplayCommand, TheWindowStartsAnimated) {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"MODE", "Mode Reader", -1, &InitModeReader});
    const struct {
        const char* glimMode;
        bool statisticsOnly;
    } cases[] = {{"dontShowGUI,dontPushEnterToFinish", false},
                 {"dontShowGUI,dontPushEnterToFinish,onlyShowStatistics", true}};
    for (const auto& c : cases) {
        ::setenv("GLIM_MODE", c.glimMode, 1);
        gCalls = 0;
        gSeenStatisticsOnly = !c.statisticsOnly;
        std::string out;
        ASSERT_EQ(RunMain({"replay", "--white", "MODE", "--black", "KWS", "--arena", "1"}, out, teams), STATUS_DONE) << out;
        ASSERT_GT(gCalls, 0) << out;
        EXPECT_EQ(gSeenStatisticsOnly, c.statisticsOnly) << c.glimMode;
    }
    ::unsetenv("GLIM_MODE");
}

}  // namespace
}  // namespace glim::tournament

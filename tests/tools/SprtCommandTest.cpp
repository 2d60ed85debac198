// `glim-tournament sprt` as the user types it: verdicts and their statuses, the same lines
// whatever the number of jobs, the records of the deciding pairs, refused command lines; and the
// runner's stop that ends a test early.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Console.h"
#include "tests/tools/TournamentTestSupport.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {
namespace {

using namespace glim::tournament::test;

// Runs the built program with `args` (shell words); its status, and standard output and error
// together in `output`.
int RunProgram(const std::string& args, std::string& output) {
    const std::string out = TempPath("out");
    const std::string command = ShellWord(GLIM_TOURNAMENT_PROGRAM) + " " + args + " >" + ShellWord(out) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    output = ReadFile(out);
    std::remove(out.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Each verdict with its status; the lines are the same with one job and with several (pairs
// count in their order, and matches played beyond the deciding pair do not count).
TEST(SprtCommand, VerdictsAndTheirLinesDoNotDependOnTheJobs) {
    const struct {
        const char* args;
        int status;
        const char* verdict;
    } cases[] = {
        // The strongest team against the random one: H1 within a dozen pairs.
        {"sprt --new VL --base KWR --elo1 100 --arenas 1,2", STATUS_DONE,
         "H1 accepted after 12 pairs: LLR +2.96 reached the upper bound +2.94: VL against KWR, Elo difference +100.0 "
         "rather than +0.0"},
        // The other way round: H0.
        {"sprt --new KWR --base VL --elo1 100 --arenas 1,2", STATUS_H0_ACCEPTED,
         "H0 accepted after 9 pairs: LLR -2.96 reached the lower bound -2.94: KWR against VL, Elo difference +0.0 rather "
         "than +100.0"},
        // Too few pairs for either.
        {"sprt --new VL --base KWS --elo0 -20 --elo1 20 --arenas 2 --max-pairs 13", STATUS_NO_VERDICT,
         "No verdict after 13 pairs (--max-pairs 13): LLR +1.50 lies between -2.94 and +2.94"},
    };
    for (const auto& c : cases) {
        std::string one, three;
        EXPECT_EQ(RunProgram(std::string(c.args) + " -j 1", one), c.status) << c.args << "\n" << one;
        EXPECT_EQ(LastLine(one), c.verdict) << c.args;
        EXPECT_EQ(RunProgram(std::string(c.args) + " -j 3", three), c.status) << c.args;
        EXPECT_EQ(three, one) << c.args;
    }
}

// The records are those of the counted pairs, in pair order: each pair one game (arena and seed)
// with the colours swapped, the arenas (a built-in one, a file and a generated one) cycling and
// every pass over them a further seed.
TEST(SprtCommand, RecordsHoldThePairsUpToTheVerdict) {
    const std::string json = TempPath("pairs.json");
    const std::string file = std::string(GLIM_SOURCE_DIR) + "/arenas/cross.txt";
    std::string output;
    ASSERT_EQ(RunProgram("sprt --new VL --base KWR --elo1 100 --arenas 1 --arena-file '" + file + "' --generated 1 -j 4 --json '" + json + "'",
                         output),
              STATUS_DONE)
        << output;
    const nlohmann::json records = nlohmann::json::parse(ReadFile(json)).at("records");
    std::remove(json.c_str());
    ASSERT_EQ(records.size(), 24u);  // 12 pairs, none of the matches in flight at the verdict
    const std::vector<ArenaEntry> arenas = BuiltInArenas();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const nlohmann::json& r = records[i];
        const std::size_t pair = i / 2;
        EXPECT_EQ(r.at("index"), i);
        const std::string ids[] = {"1", file, "gen:1"};
        EXPECT_EQ(r.at("arena"), ids[pair % 3]);
        // The first seed of a drawing from a file is 1, that of gen:1 its number.
        EXPECT_EQ(r.at("seed"), DeriveSeed(pair % 3 == 0 ? arenas[1].conf.gameNbr : 1, static_cast<CARDINAL>(pair / 3)));
        EXPECT_EQ(r.at("white").at("code"), i % 2 == 0 ? "VL" : "KWR");
        EXPECT_EQ(r.at("black").at("code"), i % 2 == 0 ? "KWR" : "VL");
    }
}

// A refused command line: one line, status 2, before any match.
TEST(SprtCommand, RefusesWhatATestCannotDo) {
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"sprt --new VL --base VL", "glim-tournament: sprt: --new and --base name the same team, VL; the test needs two"},
        {"sprt --new VL --base 7", "glim-tournament: sprt: --new and --base name the same team, VL; the test needs two"},
        {"sprt --new VL --base XX", "glim-tournament: sprt: --base: unknown team 'XX'; known: KWR (The KW Randoms), KWS (The KW "
                                    "Simples), KWM (KWMoveInDirs), RV (The Rovalders), TP (Zid EV Ovozazo), FZ (Fenzola), NQ "
                                    "(The Nequin's Hackers), VL (Valdor Team), DH (De Dolvarikken)"},
        {"sprt --new VL --base KWR --teams VL,KWR", "glim-tournament: sprt: --teams does not apply: the teams are --new and --base"},
        {"--one-colour sprt --new VL --base KWR",
         "glim-tournament: sprt: --one-colour does not apply: every pair plays its game with both colours"},
        {"sprt --new VL --base KWR --shard 1/2 --json x.json",
         "glim-tournament: sprt: --shard does not apply: a test stops at its verdict, it is not split into slices"},
        {"sprt --new VL --base KWR --resume x.json", "glim-tournament: sprt: --resume does not apply: a test stops at its verdict, it is not resumed"},
        {"sprt --new VL --base KWR --no-self", "glim-tournament: sprt: --no-self does not apply: the teams are --new and --base"},
        {"sprt --new VL --base KWR --repeat 2", "glim-tournament: sprt: --repeat does not apply: every pair plays a game of its own"},
        {"sprt --new VL --base KWR --seeds 2", "glim-tournament: sprt: --seeds does not apply: every pair plays a seed of its own"},
        {"sprt --new VL --base KWR --seed-list 5", "glim-tournament: sprt: --seed-list does not apply: every pair plays a seed of its own"},
        {"sprt --new VL --base KWR --real-random", "glim-tournament: sprt: --real-random does not apply: the two matches of a pair play the same game"},
        {"sprt --new VL --base KWR --svg x.svg", "glim-tournament: sprt: --svg does not apply: the test has no score matrix"},
        {"sprt --new VL --base KWR --elo0 10 --elo1 10",
         "glim-tournament: sprt: --elo0 must be below --elo1 (H0 says the new team is no better than elo0, H1 that it is elo1 better)"},
        {"sprt --new VL --base KWR --elo1 nan", "glim-tournament: sprt: --elo1: expected an Elo difference from -1000 to 1000, got 'nan'"},
        {"sprt --new VL --base KWR --elo0 -inf", "glim-tournament: sprt: --elo0: expected an Elo difference from -1000 to 1000, got '-inf'"},
        {"sprt --new VL --base KWR --alpha 0.5", "glim-tournament: sprt: --alpha: expected a chance above 0 and below 0.5, got '0.5'"},
        {"sprt --new VL --base KWR --beta 0", "glim-tournament: sprt: --beta: expected a chance above 0 and below 0.5, got '0'"},
        {"sprt --new VL --base KWR --alpha nan", "glim-tournament: sprt: --alpha: expected a chance above 0 and below 0.5, got 'nan'"},
        {"sprt --new VL --base KWR --arenas 3 --max-pairs 1014",
         "glim-tournament: sprt: --max-pairs: 1 arena gives at most 1013 different pairs (1013 seeds an arena), got 1014"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunProgram(c.args, output), STATUS_REFUSED) << c.args;
        EXPECT_EQ(output, std::string(c.line) + "\n") << c.args;
    }
    std::string help;
    ASSERT_EQ(RunProgram("sprt --help", help), STATUS_DONE);
    EXPECT_NE(help.find("Exit status: 0 H1 accepted, 4 H0 accepted, 5 no verdict within --max-pairs; 1 an output could not "
                        "be written, 2 a refused command line, 3 matches could not be started."),
              std::string::npos)
        << help;
}

// A failure counts as the standings count it: a base team whose code throws loses every match
// by forfeit, and the new team wins the pairs.
MoveRc* Throws(PropRc, ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    throw std::runtime_error("thrown on purpose");
}

void InitThrower(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Thrower");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &Throws;
}

TEST(SprtCommand, AForfeitIsALossOfTheSideAtFault) {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"THROW", "Thrower", -1, &InitThrower});
    const std::string json = TempPath("forfeits.json");
    const std::vector<std::string> args = {PROGRAM, "sprt",     "--new", "KWR", "--base", "THROW", "--elo1",
                                           "200",   "--arenas", "0",     "-j",  "2",      "--json", json};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    StartConsoleCapture();
    const int status = Main(static_cast<int>(argv.size()), argv.data(), teams);
    const std::string output = StopConsoleCapture();
    EXPECT_EQ(status, STATUS_DONE) << output;
    EXPECT_NE(output.find("LL/LD/DD/WD/WW 0/0/0/0/"), std::string::npos) << output;
    EXPECT_NE(output.find("H1 accepted after "), std::string::npos) << output;
    const nlohmann::json records = nlohmann::json::parse(ReadFile(json)).at("records");
    std::remove(json.c_str());
    ASSERT_FALSE(records.empty());
    for (const nlohmann::json& r : records) {
        EXPECT_EQ(r.at("outcome"), "team-failure");
        EXPECT_EQ(r.at("faultTeam"), "THROW");
    }
}

// The runner's stop: asked before each match is handed out; once it holds, the matches left are
// not played, not passed on, and NOT_STARTED in the records.
TEST(SprtCommand, TheRunnerStartsNoMatchOnceStopped) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.arenas = BuiltInArenas();
    conf.jobs = 1;
    std::vector<MatchSpec> matches;
    for (int i = 0; i < 8; ++i) matches.push_back(MatchSpec{i, 1, 2, i % 4, 1 + static_cast<CARDINAL>(i), 0});
    std::vector<int> finished;
    const std::vector<MatchRecord> records =
        RunMatches(conf, matches, [&](const MatchRecord& r) { finished.push_back(r.index); }, [&] { return finished.size() >= 3; });
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(records.size(), matches.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].outcome == OutcomeEn::NOT_STARTED, i >= 3) << i << " " << records[i].message;
}

}  // namespace
}  // namespace glim::tournament

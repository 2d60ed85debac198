// `glim-tournament sprt` as the user types it: verdicts and their statuses, the same lines
// whatever the number of jobs, the records of the deciding pairs, refused command lines; and the
// runner's stop that ends a test early.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Console.h"
#include "tests/tools/TableTimingMask.h"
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
         "H1 accepted after 12 pairs: LLR +2.96 reached the upper bound +2.94: VL against KWR: H1 (Elo difference "
         "+100.0) rather than H0 (+0.0); estimated Elo difference +1472.5 [+853.9, +inf]"},
        // The other way round: H0.
        {"sprt --new KWR --base VL --elo1 100 --arenas 1,2", STATUS_H0_ACCEPTED,
         "H0 accepted after 9 pairs: LLR -2.96 reached the lower bound -2.94: KWR against VL: H0 (Elo difference +0.0) "
         "rather than H1 (+100.0); estimated Elo difference -1422.5 [-inf, -803.6]"},
        // Too few pairs for either.
        {"sprt --new VL --base KWS --elo0 -20 --elo1 20 --arenas 2 --max-pairs 13", STATUS_NO_VERDICT,
         "No verdict after 13 pairs (--max-pairs 13): LLR +1.50 lies between -2.94 and +2.94; estimated Elo difference "
         "+296.0 [+164.5, +613.4]"},
        // An LLR of +2.717 under the bound +2.718 is no "+2.72" beside "+2.72": it gets the digit that
        // tells them apart, on the last pair line and in the verdict.
        {"sprt --new VL --base KWR --elo1 100 --arenas 1,2 --alpha 0.0619 --beta 0.0619 --max-pairs 11", STATUS_NO_VERDICT,
         "No verdict after 11 pairs (--max-pairs 11): LLR +2.717 lies between -2.718 and +2.718; estimated Elo difference "
         "+1457.4 [+838.7, +inf]"},
    };
    for (const auto& c : cases) {
        std::string one, three;
        EXPECT_EQ(RunProgram(std::string(c.args) + " -j 1", one), c.status) << c.args << "\n" << one;
        EXPECT_EQ(LastLine(one), c.verdict) << c.args;
        // The line before the verdict: the matches played (those beyond the deciding pair too),
        // the time and the pace.
        const std::string timing = LastLine(one.substr(0, one.size() - LastLine(one).size() - 1));
        EXPECT_TRUE(std::regex_match(timing, std::regex(R"(Played \d+ matches in \d+\.\d s, \d+\.\d matches a second)"))) << timing;
        EXPECT_EQ(RunProgram(std::string(c.args) + " -j 3", three), c.status) << c.args;
        EXPECT_EQ(MaskCallTimes(three), MaskCallTimes(one)) << c.args;
    }
    std::string digit;
    RunProgram("sprt --new VL --base KWR --elo1 100 --arenas 1,2 --alpha 0.0619 --beta 0.0619 --max-pairs 11", digit);
    EXPECT_NE(digit.find("\npairs 11  LLR +2.717 (-2.718, +2.718)  Elo +1457.4"), std::string::npos) << digit;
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
                                    "(The Nequin's Hackers), VL (Valdor Team), DH (De Dolvarikken); a team built as a plugin is known once its library is given "
                                    "with --plugin FILE[=CODE]"},
        {"sprt --new pf_new --base KWR", "glim-tournament: sprt: --new: unknown team 'pf_new'; known: KWR (The KW Randoms), KWS "
                                         "(The KW Simples), KWM (KWMoveInDirs), RV (The Rovalders), TP (Zid EV Ovozazo), FZ "
                                         "(Fenzola), NQ (The Nequin's Hackers), VL (Valdor Team), DH (De Dolvarikken); a team "
                                         "built as a plugin is known once its library is given with --plugin FILE[=CODE]"},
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
    EXPECT_NE(help.find("Exit status: 0 H1 accepted, 4 H0 accepted, 5 no verdict within --max-pairs, 6 most matches were "
                        "forfeits of one team (a broken build); 1 an output could not be written, 2 a refused command line, 3 "
                        "matches could not be started."),
              std::string::npos)
        << help;
}

// A failure counts as the standings count it (the side at fault loses), and the test says how
// many matches failed, of which team and how, and the first of them (with its replay command when
// the replay can load its teams). When most
// matches are forfeits of one team, its build is broken: the test says so and ends with a status
// of its own, whichever side the broken team is on; a few failures leave the verdict's status.
MoveRc* Throws(PropRc, ViewRc* view) {
    DisposeView(view);
    throw std::runtime_error("thrown on purpose");
}

// Throws in the matches of every third game number only.
MoveRc* ThrowsNowAndThen(PropRc, ViewRc* view) {
    DisposeView(view);
    if (GetGameConf().gameNbr % 3 == 0) throw std::runtime_error("thrown now and then");
    return nullptr;
}

void InitThrower(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Thrower");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &Throws;
}

void InitSometimes(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Sometimes");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &ThrowsNowAndThen;
}

TEST(SprtCommand, FailuresAreToldByTeamAndKindAndMostlyForfeitsIsABrokenBuild) {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"THROW", "Thrower", -1, &InitThrower});
    teams.push_back(TeamEntry{"SOME", "Sometimes", -1, &InitSometimes});
    const std::string json = TempPath("forfeits.json");
    struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;  // lines of the output, in this order
        bool broken;
    } cases[] = {
        // The base team is broken: the new one "wins", which tells nothing.
        {{"sprt", "--new", "KWR", "--base", "THROW", "--elo1", "200", "--arenas", "0", "-j", "2", "--json", json},
         STATUS_FORFEITS,
         {"pairs 8  LLR +3.35 (-2.94, +2.94)  Elo +1402.1 [+782.9, +inf]  LOS 100.0%  LL/LD/DD/WD/WW 0/0/0/0/8  failed 16",
          "Failed matches: 16 of 16: THROW 16 (team-failure 16)",
          "  first: match 0, KWR (white) against THROW (black), arena 0, seed 34: team-failure of Thrower (black): thrown on "
          "purpose",
          "Most matches were forfeits of THROW (16 of 16): its build is broken, not weaker; the verdict below says nothing "
          "of the teams' strength",
          "H1 accepted after 8 pairs"},
         true},
        // The new team is broken: no "weaker" either.
        {{"sprt", "--new", "THROW", "--base", "KWR", "--elo1", "200", "--arenas", "0", "-j", "2"},
         STATUS_FORFEITS,
         {"Failed matches: 10 of 10: THROW 10 (team-failure 10)", "Most matches were forfeits of THROW (10 of 10)",
          "H0 accepted after 5 pairs"},
         true},
        // Failures in half the matches are counted and shown, and the verdict's status stands.
        {{"sprt", "--new", "SOME", "--base", "KWR", "--arenas", "0,1,2", "--max-pairs", "6", "-j", "2"},
         STATUS_NO_VERDICT,
         {"Failed matches: 6 of 12: SOME 6 (team-failure 6)",
          "  first: match 4, SOME (white) against KWR (black), arena 2, seed 27: team-failure of Sometimes (white): thrown "
          "now and then",
          "No verdict after 6 pairs"},
         false},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunMain(c.args, output, teams), c.status) << output;
        std::size_t at = 0;
        for (const std::string& line : c.said) {
            const std::size_t found = output.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << output;
            if (found != std::string::npos) at = found;
        }
        EXPECT_EQ(output.find("its build is broken") != std::string::npos, c.broken) << output;
        // The verdict is the last line all the same.
        EXPECT_TRUE(LastLine(output).rfind("H1 accepted", 0) == 0 || LastLine(output).rfind("H0 accepted", 0) == 0 ||
                    LastLine(output).rfind("No verdict", 0) == 0)
            << output;
    }
    const nlohmann::json records = nlohmann::json::parse(ReadFile(json)).at("records");
    std::remove(json.c_str());
    ASSERT_EQ(records.size(), 16u);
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

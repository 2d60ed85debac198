// A gauntlet: only one team's matches against every other chosen team, the table as usual and,
// under it, the team's result against each opponent; the same from the merged shards of the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tests/tools/TableTimingMask.h"
#include "tests/tools/TournamentTestSupport.h"

namespace {

using namespace glim;
using namespace glim::tournament;
using namespace glim::tournament::test;

// Runs the program in this process: what it prints into `output`, its error lines into `errors`.
int RunWithErrors(std::vector<std::string> args, std::string& output, std::optional<std::vector<TeamEntry>> teams = std::nullopt,
            std::string* errors = nullptr) {
    args.insert(args.begin(), PROGRAM);
    if (args[1] != "merge") args.push_back("--no-progress");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    ::testing::internal::CaptureStderr();
    StartConsoleCapture();
    const int status = Main(static_cast<int>(argv.size()), argv.data(), std::move(teams));
    output = StopConsoleCapture();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (errors != nullptr) *errors = err;
    return status;
}

// The gauntlet section of a printed table: from its title to the end.
std::string Section(const std::string& output) {
    const std::size_t at = output.find("\nGauntlet of ");
    return at == std::string::npos ? "" : output.substr(at);
}

TEST(TournamentGauntlet, OnlyTheTeamsMatchesArePlayedAndItsResultAgainstEachOpponentIsShown) {
    struct Case {
        std::vector<std::string> extra;
        std::size_t matches;   // 3 opponents, 2 arenas, 2 seeds: 12 pairings a colour
    };
    const Case cases[] = {{{}, 24}, {{"--one-colour"}, 12}, {{"--repeat", "2"}, 48}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--teams", "KWS,KWM,VL,DH", "--arenas", "1,2", "--seeds", "2",
                                         "--gauntlet", "valdor team", "--json", TempPath("g.json")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(args.back());
        std::string out;
        ASSERT_EQ(RunWithErrors(args, out), 0) << out;
        const nlohmann::json file = nlohmann::json::parse(ReadFile(TempPath("g.json")));
        EXPECT_NE(file.at("run").at("options").get<std::string>().find(" --gauntlet VL"), std::string::npos);
        const nlohmann::json& records = file.at("records");
        ASSERT_EQ(records.size(), c.matches);
        // The opponent's games as the records tell them: wins, draws, losses of VL.
        std::map<std::string, std::vector<int>> against;
        std::map<std::string, std::set<std::string>> colours;
        for (const auto& r : records) {
            const std::string white = r.at("white").at("code"), black = r.at("black").at("code");
            ASSERT_TRUE((white == "VL") != (black == "VL")) << r.dump();
            const std::string opponent = white == "VL" ? black : white;
            colours[opponent].insert(white == "VL" ? "white" : "black");
            if (r.at("repetition") != 0) continue;
            std::vector<int>& wdl = against.emplace(opponent, std::vector<int>(3, 0)).first->second;
            const std::string winner = r.at("winner");
            ++wdl[winner == "draw" ? 1 : (winner == "white") == (white == "VL") ? 0 : 2];
        }
        ASSERT_EQ(against.size(), 3u);
        for (const auto& [opponent, sides] : colours) EXPECT_EQ(sides.size(), c.extra == std::vector<std::string>{"--one-colour"} ? 1u : 2u);
        const std::string section = Section(out);
        ASSERT_EQ(section.rfind("\nGauntlet of Valdor Team (VL): its result against each opponent\n", 0), 0u) << out;
        EXPECT_LT(out.find("Score matrix"), out.find("\nGauntlet of ")) << "the section follows the table";
        for (const auto& [opponent, wdl] : against) {
            const int games = wdl[0] + wdl[1] + wdl[2];
            char row[128];
            std::snprintf(row, sizeof row, "  %-4s%7d%5d%5d%5d%6.0f%%", opponent.c_str(), games, wdl[0], wdl[1], wdl[2],
                          100.0 * (wdl[0] + wdl[1] / 2.0) / games);
            EXPECT_NE(section.find(row), std::string::npos) << row << "\n" << section;
        }
    }
    std::remove(TempPath("g.json").c_str());
}

TEST(TournamentGauntlet, ATeamThatIsNotChosenOrHasNoOpponentIsRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {{"--teams", "KWS,KWM", "--gauntlet", "VL"}, "glim-tournament: --gauntlet: team 'VL' is not among the chosen teams\n"},
        {{"--teams", "VL", "--gauntlet", "vl"}, "glim-tournament: --gauntlet: team 'vl' has no opponent among the chosen teams\n"},
        {{"--gauntlet", "XX"}, "glim-tournament: --gauntlet: unknown team 'XX'; known: "},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunWithErrors(c.args, out, std::nullopt, &err), 2) << c.expected;
        EXPECT_EQ(err.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_EQ(out, "");
    }
}

// The Elo difference of a pair: with many games the virtual draws hardly count, and the estimate
// and its margin are those of the score and its standard error (the delta method).
TEST(TournamentGauntlet, TheEloDifferenceOfAPairAndItsMarginFollowTheScore) {
    std::vector<MatchRecord> records;
    for (int i = 0; i < 400; ++i) {
        MatchRecord r;
        r.index = i;
        r.arena = std::to_string(i % 4);
        r.seed = static_cast<CARDINAL>(i);
        const bool gauntletWins = i % 10 < 7;
        SideRc& white = r.side[0];
        SideRc& black = r.side[1];
        // Strings built before they are moved in: GCC 12 warns wrongly (-Wrestrict) on a
        // literal assigned to a member of this loop's record.
        white.code = std::string("G");
        black.code = std::string("O");
        white.name = std::string("Gauntlet");
        black.name = std::string("Opponent");
        white.score = gauntletWins ? 2 : 1;
        black.score = gauntletWins ? 1 : 2;
        r.winner = gauntletWins ? WinnerEn::WHITE : WinnerEn::BLACK;
        records.push_back(r);
    }
    const std::vector<GauntletRowRc> rows = GauntletRows(ComputeResults(records), "G");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, "O");
    EXPECT_EQ(rows[0].games, 400);
    EXPECT_EQ(rows[0].won, 280);
    EXPECT_EQ(rows[0].lost, 120);
    EXPECT_DOUBLE_EQ(rows[0].score, 70.0);
    auto elo = [](double p) { return -400.0 * std::log10(1.0 / p - 1.0); };
    const double se = std::sqrt(0.7 * 0.3 / 400);
    EXPECT_NEAR(rows[0].eloDiff, elo(0.7), 1.0);
    EXPECT_NEAR(rows[0].eloMargin, (elo(0.7 + 1.96 * se) - elo(0.7 - 1.96 * se)) / 2, 0.5);
    // Everything won: still a finite difference, with a wide margin.
    for (MatchRecord& r : records) r.winner = WinnerEn::WHITE;
    const std::vector<GauntletRowRc> all = GauntletRows(ComputeResults(records), "G");
    EXPECT_TRUE(std::isfinite(all[0].eloDiff) && all[0].eloDiff > elo(0.99)) << all[0].eloDiff;
    EXPECT_TRUE(std::isfinite(all[0].eloMargin)) << all[0].eloMargin;
}

// A team of the test program whose code needs quoting for the shell: the run's identity names it,
// and merge reads it back to show the same section as the whole run.
void InitStill(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Still");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &StandStill;
}

TEST(TournamentGauntlet, TheMergedShardsShowTheWholeRunsSection) {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"it's", "Still", -1, &InitStill});
    const std::vector<std::string> options = {"--teams", "KWS,KWM,it's", "--arenas", "1,2", "--gauntlet", "it's"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = options;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    std::string whole;
    ASSERT_EQ(RunWithErrors(options, whole, teams), 0) << whole;
    ASSERT_NE(Section(whole).find("Gauntlet of Still (it's): its result against each opponent\n"), std::string::npos) << whole;
    const std::string s1 = TempPath("s1.json"), s2 = TempPath("s2.csv");
    std::string out;
    ASSERT_EQ(RunWithErrors(with({"--shard", "1/2", "--json", s1}), out, teams), 0) << out;
    ASSERT_EQ(RunWithErrors(with({"--shard", "2/2", "--csv", s2}), out, teams), 0) << out;
    std::string merged;
    ASSERT_EQ(RunWithErrors({"merge", s1, s2}, merged), 0) << merged;
    EXPECT_EQ(MaskCallTimes(merged), MaskCallTimes(whole));

    // The same options without the gauntlet are another run.
    std::string err;
    ASSERT_EQ(RunWithErrors({"--teams", "KWS,KWM,it's", "--arenas", "1,2", "--shard", "1/2", "--resume", s1}, out, teams, &err), 2);
    EXPECT_NE(err.find("holds the records of another run"), std::string::npos) << err;
    std::remove(s1.c_str());
    std::remove(s2.c_str());
}

}  // namespace

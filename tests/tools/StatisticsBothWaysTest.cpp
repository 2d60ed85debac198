// The statistics both ways round: a sequential test whose two error chances differ (a swap of
// alpha and beta anywhere between the command line and the verdict moves the bounds and the
// deciding pair), and the gauntlet's Elo difference and margin against a computation of their own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/tools/TournamentTestSupport.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentSprt.h"

namespace glim::tournament {
namespace {

using namespace glim::tournament::test;

// The built program with `args` (shell words): its status, and standard output and error together.
int RunProgram(const std::string& args, std::string& output) {
    const std::string out = TempPath("out");
    const std::string command = ShellWord(GLIM_TOURNAMENT_PROGRAM) + " " + args + " >" + ShellWord(out) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    output = ReadFile(out);
    std::remove(out.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The new team's points in a match of its records (it plays white in a pair's first match).
double PointsOfNew(const nlohmann::json& r, bool newIsWhite) {
    const std::string winner = r.at("winner");
    if (winner == "draw") return 0.5;
    return (winner == "white") == newIsWhite ? 1.0 : 0.0;
}

// With alpha 0.01 and beta 0.2 the bounds are log(0.2 / 0.99) and log(0.8 / 0.01), -1.60 and
// +4.38 (swapped, -4.38 and +1.60). The test stops at the first pair whose ratio reaches one: the
// records, as values, say which pair that is.
TEST(SprtBothWaysRound, UnevenErrorChancesGiveTheirOwnBoundsAndVerdicts) {
    const double alpha = 0.01, beta = 0.2;
    const double lower = std::log(beta / (1 - alpha)), upper = std::log((1 - beta) / alpha);
    const struct {
        const char* teams;
        int status;
    } cases[] = {{"--new VL --base KWR", STATUS_DONE}, {"--new KWR --base VL", STATUS_H0_ACCEPTED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.teams);
        const std::string json = TempPath("uneven.json");
        std::string output;
        const int status = RunProgram(std::string("sprt ") + c.teams + " --elo1 100 --arenas 1,2 --alpha 0.01 --beta 0.2 -j 2 --json " +
                                          ShellWord(json),
                                      output);
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find("alpha 0.010, beta 0.200, LLR bounds -1.60 and +4.38"), std::string::npos) << output;
        const nlohmann::json records = nlohmann::json::parse(ReadFile(json)).at("records");
        std::remove(json.c_str());
        ASSERT_EQ(records.size() % 2, 0u);
        // The deciding pair, from the pairs as the records give them.
        PentanomialAr counts{};
        std::size_t decided = 0;
        SprtVerdictEn verdict = SprtVerdictEn::NONE;
        for (std::size_t pair = 0; pair < records.size() / 2 && verdict == SprtVerdictEn::NONE; ++pair) {
            ++counts[static_cast<std::size_t>(
                PairOutcome(PointsOfNew(records[2 * pair], true), PointsOfNew(records[2 * pair + 1], false)))];
            const double llr = PentanomialLlr(counts, 0, 100);
            if (llr >= upper) verdict = SprtVerdictEn::H1;
            else if (llr <= lower) verdict = SprtVerdictEn::H0;
            decided = pair + 1;
        }
        EXPECT_EQ(verdict, c.status == STATUS_DONE ? SprtVerdictEn::H1 : SprtVerdictEn::H0);
        EXPECT_EQ(records.size(), 2 * decided) << "the test went on past its deciding pair, or stopped before it";
    }
}

// The gauntlet's pair: the maximum of the likelihood of the games and of two virtual draws of
// each team against rating 0, found by plain gradient ascent; the margin of the difference d from
// the curvature of that likelihood by finite differences, Var(d) = (1, -1) H^-1 (1, -1)'.
void IndependentPair(int won, int drawn, int lost, double& diff, double& margin) {
    const double c = std::log(10.0) / 400.0;
    auto logE = [](double xa, double xb) { return -std::log1p(std::exp(xb - xa)); };
    auto likelihood = [&](double x0, double x1) {
        double sum = logE(x0, 0) + logE(0, x0) + logE(x1, 0) + logE(0, x1);   // two draws each: 2 x 1/2 x (win + loss)
        sum += won * logE(x0, x1) + lost * logE(x1, x0) + drawn * 0.5 * (logE(x0, x1) + logE(x1, x0));
        return sum;
    };
    double x0 = 0, x1 = 0;
    const double h = 1e-4;
    for (int iter = 0; iter < 400000; ++iter) {
        const double g0 = (likelihood(x0 + h, x1) - likelihood(x0 - h, x1)) / (2 * h);
        const double g1 = (likelihood(x0, x1 + h) - likelihood(x0, x1 - h)) / (2 * h);
        x0 += 0.02 * g0;
        x1 += 0.02 * g1;
    }
    const double k = 1e-3;
    const double h00 = -(likelihood(x0 + k, x1) - 2 * likelihood(x0, x1) + likelihood(x0 - k, x1)) / (k * k);
    const double h11 = -(likelihood(x0, x1 + k) - 2 * likelihood(x0, x1) + likelihood(x0, x1 - k)) / (k * k);
    const double h01 = -(likelihood(x0 + k, x1 + k) - likelihood(x0 + k, x1 - k) - likelihood(x0 - k, x1 + k) +
                         likelihood(x0 - k, x1 - k)) / (4 * k * k);
    const double det = h00 * h11 - h01 * h01;
    const double variance = (h11 + h00 + 2 * h01) / det;   // (1, -1) H^-1 (1, -1)'
    diff = (x0 - x1) / c;
    margin = 1.96 * std::sqrt(variance) / c;
}

TEST(GauntletBothWaysRound, TheEloDifferenceAndItsMarginEqualAnIndependentComputation) {
    const struct {
        int won, drawn, lost;
    } pairs[] = {{1, 0, 1}, {3, 1, 2}, {2, 0, 0}, {0, 1, 5}, {12, 3, 1}, {40, 20, 0}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p.won) + "/" + std::to_string(p.drawn) + "/" + std::to_string(p.lost));
        std::vector<MatchRecord> records;
        auto add = [&](WinnerEn winner, int n) {
            for (int i = 0; i < n; ++i) {
                MatchRecord r;
                r.index = static_cast<int>(records.size());
                r.seed = static_cast<CARDINAL>(records.size() + 1);   // each a game of its own
                r.arena = std::string("1");
                r.side[0].code = std::string("G");
                r.side[1].code = std::string("O");
                r.side[0].score = winner == WinnerEn::BLACK ? 1 : 2;
                r.side[1].score = winner == WinnerEn::WHITE ? 1 : 2;
                r.winner = winner;
                records.push_back(r);
            }
        };
        add(WinnerEn::WHITE, p.won);
        add(WinnerEn::DRAW, p.drawn);
        add(WinnerEn::BLACK, p.lost);
        const std::vector<GauntletRowRc> rows = GauntletRows(ComputeResults(records), "G");
        ASSERT_EQ(rows.size(), 1u);
        double diff = 0, margin = 0;
        IndependentPair(p.won, p.drawn, p.lost, diff, margin);
        EXPECT_NEAR(rows[0].eloDiff, diff, 1e-3);
        EXPECT_NEAR(rows[0].eloMargin, margin, 1e-3);
    }
}

}  // namespace
}  // namespace glim::tournament

// The statistics of `glim-tournament sprt`: the log-likelihood ratio against values computed
// another way, the Elo estimate, and the error rates of whole tests on simulated pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "tools/TournamentSprt.h"

namespace glim::tournament {
namespace {

// Reference values worked out apart from this program's method, by tests/tools/sprt_reference.py:
// it maximizes the log-likelihood over the distributions with the hypothesis' mean directly
// (Newton's method in coordinates of that plane, in 50-digit arithmetic, no Lagrange
// multiplier) and takes the difference of the two maxima; an unseen outcome counts as 1e-3 pairs
// there too. (The first two agree to 15 digits with a slower derivative-free search as well.)
TEST(SprtStatistics, LogLikelihoodRatioMatchesValuesComputedByDirectMaximization) {
    struct CaseRc {
        PentanomialAr counts;
        double elo0, elo1, llr;
    };
    const CaseRc cases[] = {
        {{10, 20, 40, 20, 10}, 0, 10, -0.137899221754641},         // symmetric: against H1
        {{5, 30, 60, 40, 15}, 0, 10, 1.51463706190988},            // leaning to the new team
        {{20, 35, 50, 25, 8}, 0, 20, -3.83011155259721},           // leaning to the base team
        {{120, 450, 900, 520, 160}, -5, 5, 8.87560446202154},      // hypotheses about 0
        {{40, 1000, 3000, 1100, 60}, 0, 5, 3.90748572982834},      // many draws
        {{0, 3, 10, 7, 0}, 0, 10, 0.398046672555788},              // extremes never seen
        {{2, 1, 0, 0, 0}, 0, 10, -0.0876123706554658},             // the first pairs, all lost
        {{0, 0, 0, 0, 12}, 0, 10, 0.340473807218652},              // every pair won
        {{0, 0, 500, 0, 0}, 0, 10, -14.5881526030294},             // every pair even
        {{1000000, 0, 0, 0, 1}, -10, 10, -57564.5699329172},       // lopsided and large
    };
    for (const CaseRc& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.counts[0] << "," << c.counts[1] << "," << c.counts[2] << ","
                                          << c.counts[3] << "," << c.counts[4] << " " << c.elo0 << ".." << c.elo1);
        EXPECT_NEAR(PentanomialLlr(c.counts, c.elo0, c.elo1), c.llr, 1e-9 * std::max(1.0, std::fabs(c.llr)));
        // The ratio of H0 against H1 is the same number with the other sign.
        EXPECT_NEAR(PentanomialLlr(c.counts, c.elo1, c.elo0), -c.llr, 1e-9 * std::max(1.0, std::fabs(c.llr)));
    }
    EXPECT_EQ(PentanomialLlr({0, 0, 0, 0, 0}, 0, 10), 0.0);
}

// With many pairs and hypotheses close together, the generalized ratio and the normal
// approximation, N (s1 - s0) (2m - s0 - s1) / (2v) with m and v the mean and the variance of a
// pair's score per game, must agree.
TEST(SprtStatistics, LargeCountsAgreeWithTheNormalApproximation) {
    const PentanomialAr tables[] = {{400, 10000, 30000, 11000, 600}, {3000, 9000, 15000, 8000, 2500}, {60, 900, 9000, 950, 70}};
    for (const PentanomialAr& n : tables) {
        double pairs = 0, sum = 0, squares = 0;
        for (int k = 0; k < PAIR_OUTCOMES; ++k) {
            pairs += n[k];
            sum += n[k] * k / 4.0;
            squares += n[k] * (k / 4.0) * (k / 4.0);
        }
        const double m = sum / pairs, v = squares / pairs - m * m;
        const double s0 = ScoreOfElo(0), s1 = ScoreOfElo(5);
        const double normal = pairs * (s1 - s0) * (2 * m - s0 - s1) / (2 * v);
        const double llr = PentanomialLlr(n, 0, 5);
        EXPECT_NEAR(llr, normal, 0.01 * std::fabs(normal) + 0.01) << n[0] << "," << n[1] << "," << n[2];
    }
}

TEST(SprtStatistics, EloIntervalAndLikelihoodOfSuperiority) {
    // Symmetric pairs: no difference, an even chance, an interval symmetric about 0.
    const PairEstimateRc even = EstimateOfPairs({30, 50, 100, 50, 30});
    EXPECT_EQ(even.pairs, 260);
    EXPECT_NEAR(even.score, 0.5, 1e-12);
    EXPECT_NEAR(even.elo, 0, 1e-9);
    EXPECT_NEAR(even.los, 0.5, 1e-12);
    EXPECT_GT(even.eloHigh, 10);
    EXPECT_NEAR(even.eloLow, -even.eloHigh, 1e-9);
    // 100 pairs leaning to the new team, worked out apart: m = 0.5375, v = 0.05796875,
    // se = sqrt(v / 100), Elo = -400 log10(1/m - 1), the interval at m -/+ 1.96 se, LOS =
    // Phi((m - 0.5) / se).
    const PairEstimateRc ahead = EstimateOfPairs({5, 15, 50, 20, 10});
    EXPECT_NEAR(ahead.score, 0.5375, 1e-12);
    EXPECT_NEAR(ahead.stdError, 0.024076700355322778, 1e-12);
    EXPECT_NEAR(ahead.elo, 26.10669260503662, 1e-9);
    EXPECT_NEAR(ahead.eloLow, -6.734376079820277, 1e-9);
    EXPECT_NEAR(ahead.eloHigh, 59.421549119866135, 1e-9);
    EXPECT_NEAR(ahead.los, 0.9403267461223381, 1e-9);
    // The same pairs seen from the base team: everything mirrored.
    const PairEstimateRc behind = EstimateOfPairs({10, 20, 50, 15, 5});
    EXPECT_NEAR(behind.elo, -ahead.elo, 1e-9);
    EXPECT_NEAR(behind.eloLow, -ahead.eloHigh, 1e-9);
    EXPECT_NEAR(behind.los, 1 - ahead.los, 1e-12);
    // Pairs all won: finite figures (an unseen outcome counts as 1e-3 pairs), far ahead.
    const PairEstimateRc swept = EstimateOfPairs({0, 0, 0, 0, 12});
    EXPECT_TRUE(std::isfinite(swept.elo));
    EXPECT_GT(swept.elo, 800);
    EXPECT_GT(swept.los, 0.999);
    EXPECT_EQ(EstimateOfPairs({0, 0, 0, 0, 0}).pairs, 0);
}

TEST(SprtStatistics, ModelBoundsAndVerdicts) {
    EXPECT_NEAR(ScoreOfElo(0), 0.5, 1e-15);
    EXPECT_NEAR(ScoreOfElo(400), 10.0 / 11.0, 1e-15);
    EXPECT_NEAR(EloOfScore(ScoreOfElo(-123.4)), -123.4, 1e-9);
    EXPECT_EQ(EloOfScore(1.0), INFINITY);
    EXPECT_EQ(EloOfScore(0.0), -INFINITY);
    const SprtBoundsRc b = SprtBounds(0.05, 0.05);
    EXPECT_NEAR(b.lower, std::log(0.05 / 0.95), 1e-15);
    EXPECT_NEAR(b.upper, std::log(0.95 / 0.05), 1e-15);
    const SprtBoundsRc uneven = SprtBounds(0.01, 0.2);
    EXPECT_NEAR(uneven.lower, std::log(0.2 / 0.99), 1e-15);
    EXPECT_NEAR(uneven.upper, std::log(0.8 / 0.01), 1e-15);
    EXPECT_EQ(SprtVerdict(b.upper, b), SprtVerdictEn::H1);
    EXPECT_EQ(SprtVerdict(b.lower, b), SprtVerdictEn::H0);
    EXPECT_EQ(SprtVerdict(0.0, b), SprtVerdictEn::NONE);
    // Points of the new team in the two matches of a pair.
    const struct {
        double first, second;
        int outcome;
    } pairs[] = {{0, 0, 0}, {0.5, 0, 1}, {0, 0.5, 1}, {0.5, 0.5, 2}, {1, 0, 2}, {0, 1, 2}, {1, 0.5, 3}, {0.5, 1, 3}, {1, 1, 4}};
    for (const auto& p : pairs) EXPECT_EQ(PairOutcome(p.first, p.second), p.outcome) << p.first << " " << p.second;
}

// Whole tests on simulated pairs: a pair's outcome is drawn from a fixed pentanomial distribution
// with a seeded generator, the test runs until a verdict (or 20000 pairs).
SprtVerdictEn SimulatedTest(const double (&probability)[PAIR_OUTCOMES], double elo0, double elo1, std::mt19937_64& rng) {
    const SprtBoundsRc bounds = SprtBounds(0.05, 0.05);
    PentanomialAr counts{};
    for (int pair = 0; pair < 20000; ++pair) {
        double u = static_cast<double>(rng() >> 11) * 0x1.0p-53;
        int k = 0;
        while (k < PAIR_OUTCOMES - 1 && u >= probability[k]) u -= probability[k++];
        ++counts[k];
        const SprtVerdictEn verdict = SprtVerdict(PentanomialLlr(counts, elo0, elo1), bounds);
        if (verdict != SprtVerdictEn::NONE) return verdict;
    }
    return SprtVerdictEn::NONE;
}

TEST(SprtStatistics, SimulatedTestsKeepTheirErrorRates) {
    // Equal teams (mean score 1/2, Elo difference 0 = elo0): H1 is a false positive, which alpha
    // = 0.05 bounds. 2000 tests: the rate's standard error is about 0.005.
    const double equal[PAIR_OUTCOMES] = {0.1, 0.2, 0.4, 0.2, 0.1};
    // A team 52 Elo ahead (mean 0.575) and one 52 Elo behind, against elo1 = 30.
    const double ahead[PAIR_OUTCOMES] = {0.05, 0.15, 0.4, 0.25, 0.15};
    const double behind[PAIR_OUTCOMES] = {0.15, 0.25, 0.4, 0.15, 0.05};
    std::mt19937_64 rng(20261216);
    constexpr int RUNS = 2000;
    int equalH1 = 0, equalNone = 0, aheadH1 = 0, behindH0 = 0;
    for (int run = 0; run < RUNS; ++run) {
        const SprtVerdictEn verdict = SimulatedTest(equal, 0, 30, rng);
        equalH1 += verdict == SprtVerdictEn::H1;
        equalNone += verdict == SprtVerdictEn::NONE;
    }
    for (int run = 0; run < RUNS / 4; ++run) {
        aheadH1 += SimulatedTest(ahead, 0, 30, rng) == SprtVerdictEn::H1;
        behindH0 += SimulatedTest(behind, 0, 30, rng) == SprtVerdictEn::H0;
    }
    const double falsePositives = static_cast<double>(equalH1) / RUNS;
    EXPECT_LT(falsePositives, 1.5 * 0.05);
    EXPECT_GT(falsePositives, 0.02);
    EXPECT_EQ(equalNone, 0);
    EXPECT_GT(aheadH1, 0.95 * RUNS / 4);
    EXPECT_GT(behindH0, 0.99 * RUNS / 4);
}

}  // namespace
}  // namespace glim::tournament

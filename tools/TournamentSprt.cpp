// The statistics of paired matches: the pentanomial model, the generalized SPRT and the Elo
// estimate.
//
// Notation. A pair's outcome k = 0..4 gives the new team the score a_k = k/4 per game (0, 1/4,
// 1/2, 3/4, 1). After N pairs with n_k of outcome k, p_k = n_k / N are the observed frequencies.
//
// The test. H0 says the Elo difference is elo0, H1 that it is elo1; under the logistic model these
// are the expected scores per game s0 = S(elo0) and s1 = S(elo1), S(e) = 1 / (1 + 10^(-e/400)).
// A hypothesis "the mean score is s" does not fix a distribution of the five outcomes, so each is
// represented by the distribution q that makes the observed pairs most likely among those with
// mean s (the generalized SPRT). Maximizing sum_k n_k log q_k under sum_k q_k = 1 and
// sum_k q_k a_k = s with Lagrange multipliers gives
//
//     q_k = p_k / (1 + lambda (a_k - s)),   where lambda solves   sum_k p_k (a_k - s) / (1 + lambda (a_k - s)) = 0.
//
// The left side falls strictly with lambda on the interval where every 1 + lambda (a_k - s) > 0,
// from +inf to -inf when both the lowest and the highest outcome were seen, so the root is unique
// and a bracketing search finds it safely (Newton's steps inside a shrinking bracket, to 1e-15:
// the LLR is flat in lambda at the root, so the error that leaves in it is far smaller still). The log-likelihood ratio is then
//
//     LLR = sum_k n_k log(q1_k / q0_k) = sum_k n_k [log(1 + lambda0 (a_k - s0)) - log(1 + lambda1 (a_k - s1))].
//
// An outcome never seen has p_k = 0: then the root may not exist (no distribution on the seen
// outcomes has mean s) and the likelihoods are degenerate. Such an outcome is counted as 1e-3
// pairs instead, in the test and in the estimate alike; seen outcomes keep their counts. The
// change is far below what one pair moves.
//
// The test stops at the first pair where the LLR reaches log(beta / (1 - alpha)) (H0 accepted) or
// log((1 - beta) / alpha) (H1 accepted).
//
// The estimate. The mean score per game is m = sum_k p_k a_k, the variance of a pair's score per
// game is v = sum_k p_k (a_k - m)^2, so m has the standard error se = sqrt(v / N) (the normal
// approximation). The Elo difference is E(m), E the inverse of S: E(m) = -400 log10(1/m - 1), with
// the 95 % interval [E(m - 1.96 se), E(m + 1.96 se)]; the likelihood of superiority, the chance
// that the new team is the stronger given the pairs, is LOS = Phi((m - 1/2) / se).
#include "tools/TournamentSprt.h"

#include <cmath>
#include <limits>

namespace glim::tournament {

namespace {

// An outcome never seen counts as this many pairs (see above).
constexpr double UNSEEN_PAIRS = 1e-3;

double ScoreOfOutcome(int k) { return k / 4.0; }

std::array<double, PAIR_OUTCOMES> Regularized(const PentanomialAr& counts) {
    std::array<double, PAIR_OUTCOMES> n{};
    for (int k = 0; k < PAIR_OUTCOMES; ++k) n[k] = counts[k] > 0 ? static_cast<double>(counts[k]) : UNSEEN_PAIRS;
    return n;
}

// The multiplier lambda of the most likely distribution with mean `s` (0 < s < 1) for the
// frequencies `n` (all positive): Newton's method on the falling slope, kept inside a bracket of
// the root that every step narrows, and bisection wherever Newton would leave the bracket.
double Multiplier(const std::array<double, PAIR_OUTCOMES>& n, double s) {
    // Every 1 + lambda (a_k - s) > 0 for a_k from 0 to 1: -1 / (1 - s) < lambda < 1 / s.
    double lo = -1.0 / (1.0 - s);
    double hi = 1.0 / s;
    double lambda = 0;
    for (int step = 0; step < 200; ++step) {
        double slope = 0, curvature = 0;
        for (int k = 0; k < PAIR_OUTCOMES; ++k) {
            const double d = ScoreOfOutcome(k) - s;
            const double t = d / (1 + lambda * d);
            slope += n[k] * t;
            curvature += n[k] * t * t;
        }
        if (slope > 0) lo = lambda;
        else hi = lambda;
        double next = lambda + slope / curvature;
        if (!(next > lo && next < hi)) next = lo + (hi - lo) / 2;
        if (std::fabs(next - lambda) < 1e-15 || next <= lo || next >= hi) return next;
        lambda = next;
    }
    return lambda;
}

}  // namespace

int PairOutcome(double first, double second) {
    return static_cast<int>(std::lround(2 * (first + second)));
}

double ScoreOfElo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

double EloOfScore(double score) {
    if (score <= 0) return -std::numeric_limits<double>::infinity();
    if (score >= 1) return std::numeric_limits<double>::infinity();
    return -400.0 * std::log10(1.0 / score - 1.0);
}

SprtBoundsRc SprtBounds(double alpha, double beta) {
    return SprtBoundsRc{std::log(beta / (1 - alpha)), std::log((1 - beta) / alpha)};
}

double PentanomialLlr(const PentanomialAr& counts, double elo0, double elo1) {
    long pairs = 0;
    for (long c : counts) pairs += c;
    if (pairs == 0) return 0;
    const std::array<double, PAIR_OUTCOMES> n = Regularized(counts);
    const double s0 = ScoreOfElo(elo0), s1 = ScoreOfElo(elo1);
    const double lambda0 = Multiplier(n, s0), lambda1 = Multiplier(n, s1);
    double llr = 0;
    for (int k = 0; k < PAIR_OUTCOMES; ++k) {
        const double a = ScoreOfOutcome(k);
        llr += n[k] * (std::log1p(lambda0 * (a - s0)) - std::log1p(lambda1 * (a - s1)));
    }
    return llr;
}

PairEstimateRc EstimateOfPairs(const PentanomialAr& counts) {
    PairEstimateRc e;
    for (long c : counts) e.pairs += c;
    if (e.pairs == 0) return e;
    const std::array<double, PAIR_OUTCOMES> n = Regularized(counts);
    double total = 0, sum = 0;
    for (int k = 0; k < PAIR_OUTCOMES; ++k) {
        total += n[k];
        sum += n[k] * ScoreOfOutcome(k);
    }
    e.score = sum / total;
    double variance = 0;
    for (int k = 0; k < PAIR_OUTCOMES; ++k) variance += n[k] * std::pow(ScoreOfOutcome(k) - e.score, 2);
    variance /= total;
    e.stdError = std::sqrt(variance / total);
    e.elo = EloOfScore(e.score);
    e.eloLow = EloOfScore(e.score - 1.96 * e.stdError);
    e.eloHigh = EloOfScore(e.score + 1.96 * e.stdError);
    e.los = 0.5 * std::erfc(-(e.score - 0.5) / e.stdError / std::sqrt(2.0));
    return e;
}

SprtVerdictEn SprtVerdict(double llr, const SprtBoundsRc& bounds) {
    if (llr >= bounds.upper) return SprtVerdictEn::H1;
    if (llr <= bounds.lower) return SprtVerdictEn::H0;
    return SprtVerdictEn::NONE;
}

}  // namespace glim::tournament

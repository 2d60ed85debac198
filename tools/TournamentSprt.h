// The statistics of `glim-tournament sprt`: paired matches of a new team against a base team, a
// sequential probability ratio test over the outcomes of the pairs, and the Elo difference they
// show. Pure computation: nothing here plays or prints.
//
// A pair is two matches on the same arena with the same seed, colours swapped. Its outcome is
// the new team's points over both (win 1, draw 1/2, loss 0): 0, 1/2, 1, 3/2 or 2, that is LL,
// LD+DL, DD+WL+LW, WD+DW or WW. Counting pairs rather than matches (the pentanomial model) keeps
// what the two colours of one game share out of the variance: a pair's two matches are not
// independent, the pairs are.
#pragma once

#include <array>

namespace glim::tournament {

// Pairs by outcome: LL, LD+DL, DD+WL+LW, WD+DW, WW.
constexpr int PAIR_OUTCOMES = 5;
using PentanomialAr = std::array<long, PAIR_OUTCOMES>;

// The outcome (0..4) of a pair from the new team's points in its two matches (each 0, 0.5 or 1).
int PairOutcome(double first, double second);

// The logistic Elo model: a difference of `elo` points gives the stronger side the expected score
// 1 / (1 + 10^(-elo/400)) per game, and back. EloOfScore is -inf at 0 and +inf at 1 and beyond.
double ScoreOfElo(double elo);
double EloOfScore(double score);

// The bounds of the log-likelihood ratio: H0 is accepted at or below log(beta / (1 - alpha)), H1
// at or above log((1 - beta) / alpha); alpha is the chance to accept H1 when H0 holds, beta the
// chance to accept H0 when H1 holds.
struct SprtBoundsRc {
    double lower = 0;
    double upper = 0;
};
SprtBoundsRc SprtBounds(double alpha, double beta);

// The log-likelihood ratio of H1 (Elo difference elo1) against H0 (elo0) after the pairs counted
// in `counts` (the generalized SPRT: each hypothesis by its most likely pentanomial distribution).
// 0 before the first pair.
double PentanomialLlr(const PentanomialAr& counts, double elo0, double elo1);

// What the pairs show of the difference: the mean score per game, its standard error, the Elo
// difference with its 95 % interval and the likelihood that the new team is the stronger.
struct PairEstimateRc {
    long pairs = 0;
    double score = 0.5;
    double stdError = 0;
    double elo = 0;
    double eloLow = 0;
    double eloHigh = 0;
    double los = 0.5;
};
PairEstimateRc EstimateOfPairs(const PentanomialAr& counts);

enum class SprtVerdictEn { NONE, H0, H1 };
SprtVerdictEn SprtVerdict(double llr, const SprtBoundsRc& bounds);

}  // namespace glim::tournament

// The standings of a tournament from its match records: results, points by source, the score
// matrix and the Elo estimates. Pure computation: nothing here reads or writes a file.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

// ---------------------------------------------------------------------------------------------
// Elo: the ratings that make the results most likely under the logistic model, with two virtual
// draws of every team against a player of rating 0 so that a team that won (or lost) everything
// still gets a finite rating. The ratings are shown with the mean of the field at 0, and the
// margin is that of the shown rating: 1.96 standard errors of r_i - mean(r), from the covariance
// of all ratings at once, the inverse of the likelihood's curvature H at the estimate (where the
// virtual opponent really is at 0):
//
//     H_ii = c^2 (p e0_i (1 - e0_i) + sum over i's games of e (1 - e)),  H_ij = -c^2 sum over their games of e (1 - e),
//     Var(r_i - mean) = V_ii - 2/n sum_j V_ij + 1/n^2 sum_jk V_jk,   V = H^-1,  c = ln 10 / 400.
//
// A team's own curvature alone (the others held fixed) would leave out how much its opponents'
// ratings are uncertain too, and the shift by the mean, which makes the margins of a small field
// far too wide (twice as wide with two teams).

namespace {
constexpr double PRIOR_DRAWS = 2.0;
double Expected(double ra, double rb) { return 1.0 / (1.0 + std::pow(10.0, (rb - ra) / 400.0)); }

// The inverse of a symmetric positive definite matrix (Gauss-Jordan elimination with partial
// pivoting; the virtual draws keep every pivot positive).
std::vector<std::vector<double>> Inverse(std::vector<std::vector<double>> a) {
    const std::size_t n = a.size();
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        const double d = a[col][col];
        for (std::size_t k = 0; k < n; ++k) {
            a[col][k] /= d;
            inv[col][k] /= d;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col || a[r][col] == 0) continue;
            const double f = a[r][col];
            for (std::size_t k = 0; k < n; ++k) {
                a[r][k] -= f * a[col][k];
                inv[r][k] -= f * inv[col][k];
            }
        }
    }
    return inv;
}
}  // namespace

void EstimateElo(int n, const std::vector<GameResult>& games, std::vector<double>& elo, std::vector<double>& margin) {
    const double c = std::log(10.0) / 400.0;
    const std::size_t count = static_cast<std::size_t>(std::max(0, n));
    elo.assign(count, 0.0);
    margin.assign(count, 0.0);
    if (count == 0) return;
    std::vector<std::vector<const GameResult*>> of(count);
    for (const GameResult& g : games) {
        of[static_cast<std::size_t>(g.a)].push_back(&g);
        of[static_cast<std::size_t>(g.b)].push_back(&g);
    }
    // The slope and the curvature of team i's log-likelihood at the current ratings.
    auto slopeAndCurvature = [&](std::size_t i, double& slope, double& curvature) {
        const double ri = elo[i];
        const double e0 = Expected(ri, 0.0);
        slope = PRIOR_DRAWS * (0.5 - e0);
        curvature = PRIOR_DRAWS * e0 * (1 - e0);
        for (const GameResult* g : of[i]) {
            const bool isA = static_cast<std::size_t>(g->a) == i;
            const double s = isA ? g->scoreA : 1.0 - g->scoreA;
            const double e = Expected(ri, elo[static_cast<std::size_t>(isA ? g->b : g->a)]);
            slope += s - e;
            curvature += e * (1 - e);
        }
    };
    for (int iter = 0; iter < 500; ++iter) {
        double change = 0;
        for (std::size_t i = 0; i < count; ++i) {
            double slope = 0, curvature = 0;
            slopeAndCurvature(i, slope, curvature);
            const double step = slope / (c * curvature);
            elo[i] += step;
            change = std::max(change, std::fabs(step));
        }
        if (change < 1e-9) break;
    }
    // The curvature in all ratings at once, and its inverse.
    std::vector<std::vector<double>> h(count, std::vector<double>(count, 0.0));
    for (std::size_t i = 0; i < count; ++i) {
        const double e0 = Expected(elo[i], 0.0);
        h[i][i] += c * c * PRIOR_DRAWS * e0 * (1 - e0);
    }
    for (const GameResult& g : games) {
        const std::size_t a = static_cast<std::size_t>(g.a), b = static_cast<std::size_t>(g.b);
        if (a == b) continue;
        const double e = Expected(elo[a], elo[b]);
        const double w = c * c * e * (1 - e);
        h[a][a] += w;
        h[b][b] += w;
        h[a][b] -= w;
        h[b][a] -= w;
    }
    const std::vector<std::vector<double>> v = Inverse(h);
    const double k = static_cast<double>(count);
    double total = 0;
    std::vector<double> rowSum(count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) rowSum[i] += v[i][j];
        total += rowSum[i];
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double variance = v[i][i] - 2.0 / k * rowSum[i] + total / (k * k);
        margin[i] = 1.96 * std::sqrt(std::max(0.0, variance));
    }
    double mean = 0;
    for (double r : elo) mean += r;
    mean /= k;
    for (double& r : elo) r -= mean;
}

// ---------------------------------------------------------------------------------------------
// Standings.

namespace {

// A repetition replays its match when everything the match decided is the same; the times of the
// calls and of the match are the machine's, not the match's.
bool SameMatch(const MatchRecord& a, const MatchRecord& b) {
    if (a.outcome != b.outcome || a.winner != b.winner || a.faultCamp != b.faultCamp || a.message != b.message) return false;
    for (int c = 0; c < 2; ++c) {
        const SideRc& x = a.side[c];
        const SideRc& y = b.side[c];
        if (x.score != y.score || x.apples != y.apples || x.bonuses != y.bonuses || x.kills != y.kills ||
            x.mines != y.mines || x.calls != y.calls)
            return false;
    }
    return true;
}

}  // namespace

ResultsRc ComputeResults(std::vector<MatchRecord> records) {
    std::sort(records.begin(), records.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    ResultsRc res;
    std::map<std::string, std::size_t> slot;
    std::vector<StandingRc> teams;
    auto teamOf = [&](const SideRc& s) {
        auto it = slot.find(s.code);
        if (it != slot.end()) return it->second;
        StandingRc t;
        t.code = s.code;
        t.name = s.name;
        teams.push_back(t);
        return slot[s.code] = teams.size() - 1;
    };
    // The first record of every pseudo-random match: the one its repetitions are held against.
    using MatchKey = std::tuple<std::string, CARDINAL, std::string, std::string>;
    std::map<MatchKey, std::size_t> firstOf;
    std::vector<GameResult> games;
    std::vector<std::vector<double>> medians;   // per team: the median call of each timed match
    for (std::size_t k = 0; k < records.size(); ++k) {
        const MatchRecord& r = records[k];
        ++res.matches;
        const std::size_t w = teamOf(r.side[0]), b = teamOf(r.side[1]);
        medians.resize(teams.size());
        if (!r.realRandom) {
            const auto [first, isNew] = firstOf.emplace(MatchKey{r.arena, r.seed, r.side[0].code, r.side[1].code}, k);
            if (!isNew) {
                const MatchRecord& original = records[first->second];
                if (SameMatch(original, r)) ++res.repeated;
                else res.notReproduced.emplace_back(original, r);
                continue;
            }
        }
        if (r.outcome != OutcomeEn::NORMAL) {
            ++res.failures;
            res.failed.push_back(r);
        }
        // Misuse is the team's own, whoever it played (itself included).
        teams[w].errorLines += r.side[0].errorLines;
        teams[b].errorLines += r.side[1].errorLines;
        // So are the times of its calls, from the matches played to their end.
        if (r.outcome == OutcomeEn::NORMAL) {
            for (int c = 0; c < 2; ++c) {
                if (r.side[c].calls == 0) continue;
                const std::size_t t = c == 0 ? w : b;
                medians[t].push_back(r.side[c].medianUs);
                teams[t].slowestCallUs = std::max(teams[t].slowestCallUs, r.side[c].slowestUs);
            }
        }
        // A team against itself tells nothing about its strength.
        if (w == b) {
            ++res.selfMatches;
            continue;
        }
        if (r.winner == WinnerEn::NONE) continue;
        const std::size_t idx[2] = {w, b};
        const WinnerEn mine[2] = {WinnerEn::WHITE, WinnerEn::BLACK};
        for (int c = 0; c < 2; ++c) {
            StandingRc& t = teams[idx[c]];
            const SideRc& me = r.side[c];
            const SideRc& them = r.side[1 - c];
            ++t.played;
            if (r.outcome == OutcomeEn::NORMAL) {
                t.pointsFor += me.score;
                t.pointsAgainst += them.score;
                t.apples += me.apples;
                t.bonuses += me.bonuses;
                t.kills += me.kills;
                t.mines += me.mines;
            }
            if (r.winner == WinnerEn::DRAW) ++t.drawn;
            else if (r.winner == mine[c]) ++t.won;
            else {
                ++t.lost;
                if (r.outcome != OutcomeEn::NORMAL) ++t.forfeits;
            }
        }
        const double sw = r.winner == WinnerEn::WHITE ? 1.0 : r.winner == WinnerEn::BLACK ? 0.0 : 0.5;
        games.push_back(GameResult{static_cast<int>(w), static_cast<int>(b), sw});
    }
    std::vector<double> elo, margin;
    EstimateElo(static_cast<int>(teams.size()), games, elo, margin);
    for (std::size_t i = 0; i < teams.size(); ++i) {
        teams[i].score = teams[i].won + teams[i].drawn / 2.0;
        teams[i].elo = elo[i];
        teams[i].eloMargin = margin[i];
        std::vector<double>& m = medians[i];
        teams[i].timedMatches = static_cast<int>(m.size());
        if (!m.empty()) {
            std::sort(m.begin(), m.end());
            const std::size_t n = m.size();
            teams[i].medianCallUs = n % 2 == 1 ? m[n / 2] : (m[n / 2 - 1] + m[n / 2]) / 2.0;
        }
    }
    std::vector<std::size_t> order(teams.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Ranked by score per game (the Elo order), never by the total: in a gauntlet or a partial merge
    // the teams play different numbers of games. Then the points difference and the points for,
    // per game too; a team without a game with a result comes last. Compared as cross products,
    // exactly.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const StandingRc& x = teams[a];
        const StandingRc& y = teams[b];
        if ((x.played > 0) != (y.played > 0)) return x.played > 0;
        const double px = x.played, py = y.played;
        if (x.score * py != y.score * px) return x.score * py > y.score * px;
        const double dx = static_cast<double>(x.pointsFor - x.pointsAgainst), dy = static_cast<double>(y.pointsFor - y.pointsAgainst);
        if (dx * py != dy * px) return dx * py > dy * px;
        const double fx = static_cast<double>(x.pointsFor), fy = static_cast<double>(y.pointsFor);
        if (fx * py != fy * px) return fx * py > fy * px;
        return x.code < y.code;
    });
    std::vector<std::size_t> rank(teams.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        res.table.push_back(teams[order[i]]);
        rank[order[i]] = i;
    }
    const std::size_t n = teams.size();
    std::vector<std::vector<double>> sum(n, std::vector<double>(n, 0.0));
    res.games.assign(n, std::vector<int>(n, 0));
    res.wins.assign(n, std::vector<int>(n, 0));
    res.draws.assign(n, std::vector<int>(n, 0));
    for (const GameResult& g : games) {
        const std::size_t a = rank[static_cast<std::size_t>(g.a)], b = rank[static_cast<std::size_t>(g.b)];
        sum[a][b] += g.scoreA;
        sum[b][a] += 1.0 - g.scoreA;
        ++res.games[a][b];
        ++res.games[b][a];
        if (g.scoreA == 0.5) {
            ++res.draws[a][b];
            ++res.draws[b][a];
        } else {
            ++res.wins[g.scoreA == 1.0 ? a : b][g.scoreA == 1.0 ? b : a];
        }
    }
    res.matrix.assign(n, std::vector<double>(n, -1.0));
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            if (res.games[a][b] > 0) res.matrix[a][b] = 100.0 * sum[a][b] / res.games[a][b];
    return res;
}

// ---------------------------------------------------------------------------------------------
// A gauntlet: one team against each opponent. The Elo difference of a pair is estimated from
// their games alone, as the table's ratings are (two virtual draws of each against rating 0), so
// that a pair where one won everything still gets a finite difference. The two ratings then lie
// at +d/2 and -d/2; the margin is 1.96 standard errors of the difference from the curvature of
// the likelihood in both ratings at once: 1 / (c^2 (I + p/2)), with I the information of the
// games and p that of one team's virtual draws.

std::vector<GauntletRowRc> GauntletRows(const ResultsRc& res, const std::string& code) {
    std::vector<GauntletRowRc> rows;
    std::size_t g = res.table.size();
    for (std::size_t i = 0; i < res.table.size(); ++i)
        if (res.table[i].code == code) g = i;
    if (g == res.table.size()) return rows;
    const double c = std::log(10.0) / 400.0;
    for (std::size_t o = 0; o < res.table.size(); ++o) {
        if (o == g) continue;
        GauntletRowRc row;
        row.code = res.table[o].code;
        row.name = res.table[o].name;
        row.games = res.games[g][o];
        row.won = res.wins[g][o];
        row.drawn = res.draws[g][o];
        row.lost = row.games - row.won - row.drawn;
        if (row.games > 0) {
            row.score = res.matrix[g][o];
            std::vector<GameResult> games;
            for (int k = 0; k < row.won; ++k) games.push_back(GameResult{0, 1, 1.0});
            for (int k = 0; k < row.drawn; ++k) games.push_back(GameResult{0, 1, 0.5});
            for (int k = 0; k < row.lost; ++k) games.push_back(GameResult{0, 1, 0.0});
            std::vector<double> elo, margin;
            EstimateElo(2, games, elo, margin);
            row.eloDiff = elo[0] - elo[1];
            const double e = Expected(elo[0], elo[1]);
            const double e0 = Expected(elo[0], 0.0);
            const double information = row.games * e * (1 - e) + PRIOR_DRAWS * e0 * (1 - e0) / 2;
            row.eloMargin = 1.96 / (c * std::sqrt(information));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace glim::tournament

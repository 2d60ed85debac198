// The results of a tournament: standings, score matrix, Elo estimates, and the match records as
// CSV, JSON and an SVG picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

// Quotes a word for a POSIX shell. A non-empty word made only of letters, digits and the listed
// marks passes unchanged; an empty word becomes '' because it would otherwise vanish from the
// command line. Inside single quotes a quote cannot be escaped, so each one closes the string,
// adds \' and opens it again: it's becomes 'it'\''s'.
std::string ShellWord(const std::string& word) {
    bool plain = !word.empty();
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-' || c == ',' ||
              c == ':' || c == '+' || c == '='))
            plain = false;
    if (plain) return word;
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {

using nlohmann::json;

// Text longer than the buffer would be cut by snprintf, not overrun it.
std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A rating with its sign, "+12" or "-7".
std::string Signed(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.0f", v);
    return buf;
}

// `right` means right-aligned, so the spaces go in front. Text already as wide as the column is
// returned whole, never cut, which is why FormatResults measures names and codes first. Width is
// counted in bytes.
std::string Pad(const std::string& s, std::size_t width, bool right) {
    if (s.size() >= width) return s;
    return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

}  // namespace

// Builds the command line that plays this match again, or "" when there is none; FormatResults
// leaves the line out for an empty one. side[0] is white and side[1] black, as everywhere in these
// records.
std::string ReplayCommand(const MatchRecord& r, bool letters, bool builtInTeams) {
    // A match of real random play cannot be replayed, nor one of a team outside the registry.
    if (r.realRandom || !builtInTeams) return "";
    // Only the arena goes through ShellWord, since it may be a path with spaces; the codes
    // reaching this line belong to built-in teams. A generated arena such as gen:7 contains only
    // plain characters and stays unquoted.
    std::string cmd = std::string(PROGRAM) + " replay --white " + r.side[0].code + " --black " + r.side[1].code +
                      " --arena " + ShellWord(r.arena) + " --seed " + std::to_string(r.seed);
    if (letters) cmd += " --letters";
    return cmd;
}

// ---------------------------------------------------------------------------------------------
// Elo: the ratings that make the results most likely under the logistic model, with two virtual
// draws of every team against a player of rating 0 so that a team that won (or lost) everything
// still gets a finite rating. The margin is 1.96 standard errors from the curvature of the
// likelihood at the estimate (each team's rating with the others held fixed).

void EstimateElo(int n, const std::vector<GameResult>& games, std::vector<double>& elo, std::vector<double>& margin) {
    constexpr double PRIOR_DRAWS = 2.0;
    // The slope of the expected score e with respect to the rating is c * e * (1 - e); this
    // constant converts between rating points and the natural logistic scale.
    const double c = std::log(10.0) / 400.0;
    // Expected score of a player rated ra against one rated rb: equal ratings give 0.5, and a lead
    // of 400 points gives 1 / (1 + 0.1), about 0.91.
    auto expected = [](double ra, double rb) { return 1.0 / (1.0 + std::pow(10.0, (rb - ra) / 400.0)); };
    elo.assign(static_cast<std::size_t>(n), 0.0);
    margin.assign(static_cast<std::size_t>(n), 0.0);
    // For each team, pointers to its games, so that a sweep does not search the whole list per
    // team. They point into `games`, which must stay unchanged during the call.
    std::vector<std::vector<const GameResult*>> of(static_cast<std::size_t>(n));
    for (const GameResult& g : games) {
        of[static_cast<std::size_t>(g.a)].push_back(&g);
        of[static_cast<std::size_t>(g.b)].push_back(&g);
    }
    for (int iter = 0; iter < 500; ++iter) {
        double change = 0;
        for (int i = 0; i < n; ++i) {
            const double ri = elo[static_cast<std::size_t>(i)];
            double grad = 0, curv = 0;
            const double e0 = expected(ri, 0.0);
            // The virtual draws pull the rating towards 0. They also keep curv above zero for a
            // team without any counted game, where the division for the step would otherwise be 0
            // / 0.
            grad += PRIOR_DRAWS * (0.5 - e0);
            curv += PRIOR_DRAWS * e0 * (1 - e0);
            for (const GameResult* g : of[static_cast<std::size_t>(i)]) {
                const bool isA = g->a == i;
                // The game stores only a's score, so b's view is the complement: a win for a (1.0)
                // counts as 0.0 for b.
                const double s = isA ? g->scoreA : 1.0 - g->scoreA;
                const double e = expected(ri, elo[static_cast<std::size_t>(isA ? g->b : g->a)]);
                grad += s - e;
                curv += e * (1 - e);
            }
            // The true gradient is c * grad and the true curvature c * c * curv, so one c remains
            // in the quotient. Example: all ratings at 0 and one game, won: grad = 0.5, curv = 2 *
            // 0.25 + 0.25 = 0.75, and the step is 0.5 / (0.005756 * 0.75), about +116 points.
            const double step = grad / (c * curv);
            elo[static_cast<std::size_t>(i)] += step;
            change = std::max(change, std::fabs(step));
        }
        // A sweep in which no rating moved by a billionth of a point ends the search; the limit of
        // 500 sweeps bounds the time if that is not reached.
        if (change < 1e-9) break;
    }
    // Ratings are reported relative to the average of the field, so they sum to about zero. The
    // test of n avoids 0 / 0 when there are no teams.
    double mean = 0;
    for (double r : elo) mean += r;
    if (n > 0) mean /= n;
    for (int i = 0; i < n; ++i) {
        elo[static_cast<std::size_t>(i)] -= mean;
        double info = 0;
        // The virtual opponent sits at 0 on the scale before the shift, so the mean is added back
        // before comparing with it.
        const double ri = elo[static_cast<std::size_t>(i)] + mean;
        const double e0 = expected(ri, 0.0);
        info += PRIOR_DRAWS * e0 * (1 - e0);
        for (const GameResult* g : of[static_cast<std::size_t>(i)]) {
            const bool isA = g->a == i;
            const double e = expected(ri, elo[static_cast<std::size_t>(isA ? g->b : g->a)] + mean);
            info += e * (1 - e);
        }
        // Dividing by c turns the logistic scale back into rating points. Example: a single team
        // without counted games has info = 2 * 0.25 = 0.5, which gives 1.96 / (0.005756 * 0.7071),
        // about 482 points.
        margin[static_cast<std::size_t>(i)] = 1.96 / (c * std::sqrt(info));
    }
}

// ---------------------------------------------------------------------------------------------
// Standings.

ResultsRc ComputeResults(std::vector<MatchRecord> records) {
    // The records are a copy, so sorting leaves the caller's list alone. Going by match index
    // makes the team numbering and the failure list independent of the order in which the records
    // arrive.
    std::sort(records.begin(), records.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    ResultsRc res;
    std::map<std::string, std::size_t> slot;
    std::vector<StandingRc> teams;
    // Returns the number of a side's team, adding the team on first sight. Teams are told apart by
    // code alone, and the name from the first record is kept. It hands out an index, not a
    // reference, because a later push_back may move the elements of `teams`.
    auto teamOf = [&](const SideRc& s) {
        auto it = slot.find(s.code);
        if (it != slot.end()) return it->second;
        StandingRc t;
        t.code = s.code;
        t.name = s.name;
        teams.push_back(t);
        return slot[s.code] = teams.size() - 1;
    };
    std::vector<GameResult> games;
    for (const MatchRecord& r : records) {
        ++res.matches;
        // Both sides are registered before any result is looked at, so a team whose matches all
        // failed or were self-play still gets a row in the table.
        const std::size_t w = teamOf(r.side[0]), b = teamOf(r.side[1]);
        // Failures are counted before the self-play test, so a failed match of a team against
        // itself adds to both counters.
        if (r.outcome != "normal") {
            ++res.failures;
            res.failed.push_back(r);
        }
        // A team against itself tells nothing about its strength.
        if (w == b) {
            ++res.selfMatches;
            continue;
        }
        // An empty winner means the match has no result: it counts in `matches`, but not as played
        // for either team, nor for the matrix or the Elo estimate.
        if (r.winner.empty()) continue;
        const std::size_t idx[2] = {w, b};
        for (int c = 0; c < 2; ++c) {
            StandingRc& t = teams[idx[c]];
            const SideRc& me = r.side[c];
            const SideRc& them = r.side[1 - c];
            ++t.played;
            // Points, apples and the other tallies are summed only from matches that ended
            // normally. A match decided by a failure still counts below as a win or a loss.
            if (r.outcome == "normal") {
                t.pointsFor += me.score;
                t.pointsAgainst += them.score;
                t.apples += me.apples;
                t.bonuses += me.bonuses;
                t.kills += me.kills;
                t.mines += me.mines;
            }
            const std::string mine = c == 0 ? "white" : "black";
            if (r.winner == "draw") ++t.drawn;
            else if (r.winner == mine) ++t.won;
            else {
                ++t.lost;
                // A loss in a match that did not end normally is a forfeit; it is included in
                // `lost`, not added beside it.
                if (r.outcome != "normal") ++t.forfeits;
            }
        }
        // The score is white's, because white is passed as team a. At this point the winner is
        // white, black or, for anything else, a draw worth 0.5.
        const double sw = r.winner == "white" ? 1.0 : r.winner == "black" ? 0.0 : 0.5;
        games.push_back(GameResult{static_cast<int>(w), static_cast<int>(b), sw});
    }
    std::vector<double> elo, margin;
    EstimateElo(static_cast<int>(teams.size()), games, elo, margin);
    for (std::size_t i = 0; i < teams.size(); ++i) {
        // A win is worth 1 and a draw 1/2; this is the first key of the ranking. Three wins and
        // one draw make 3.5.
        teams[i].score = teams[i].won + teams[i].drawn / 2.0;
        teams[i].elo = elo[i];
        teams[i].eloMargin = margin[i];
    }
    std::vector<std::size_t> order(teams.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Ranks by score, then point difference, then points made, then code. Codes are unique here,
    // so the last key settles every remaining tie and the order does not depend on how std::sort
    // treats equal elements. The Elo estimate plays no part.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const StandingRc& x = teams[a];
        const StandingRc& y = teams[b];
        if (x.score != y.score) return x.score > y.score;
        if (x.pointsFor - x.pointsAgainst != y.pointsFor - y.pointsAgainst)
            return x.pointsFor - x.pointsAgainst > y.pointsFor - y.pointsAgainst;
        if (x.pointsFor != y.pointsFor) return x.pointsFor > y.pointsFor;
        return x.code < y.code;
    });
    // The inverse of `order`: order maps a place to a team number, rank a team number to its
    // place. With order = {2, 0, 1}, team 2 has rank 0, team 0 rank 1 and team 1 rank 2.
    std::vector<std::size_t> rank(teams.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        res.table.push_back(teams[order[i]]);
        rank[order[i]] = i;
    }
    const std::size_t n = teams.size();
    std::vector<std::vector<double>> sum(n, std::vector<double>(n, 0.0));
    res.games.assign(n, std::vector<int>(n, 0));
    for (const GameResult& g : games) {
        const std::size_t a = rank[static_cast<std::size_t>(g.a)], b = rank[static_cast<std::size_t>(g.b)];
        // Each game is entered from both sides, so for a pair that met, the two cells of the
        // matrix add up to 100.
        sum[a][b] += g.scoreA;
        sum[b][a] += 1.0 - g.scoreA;
        ++res.games[a][b];
        ++res.games[b][a];
    }
    // -1 marks a pair that never met, the diagonal included, and keeps it apart from a true score
    // of 0 %. FormatResults and ResultsToSvg test for a negative value. A win and a draw in two
    // games give 100 * 1.5 / 2 = 75 for one team and 25 for the other.
    res.matrix.assign(n, std::vector<double>(n, -1.0));
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            if (res.games[a][b] > 0) res.matrix[a][b] = 100.0 * sum[a][b] / res.games[a][b];
    return res;
}

// Writes the results as plain text: the counts, the table, the matrix and the failed matches, the
// last two only if there is something to show. The rows of `table` and the indices of `matrix`
// must be in the same order, as ComputeResults leaves them.
std::string FormatResults(const ResultsRc& res) {
    std::ostringstream out;
    out << res.matches << " matches";
    if (res.selfMatches > 0) out << " (" << res.selfMatches << " of a team against itself, not counted)";
    if (res.failures > 0) out << ", " << res.failures << " failed";
    out << "\n\n";
    // Starts at the length of the heading "Team", so the column never becomes narrower than its
    // title.
    std::size_t nameWidth = 4;
    // Built-in codes fit in four characters; a plugin's code (its file name) may be longer, and
    // the columns widen with it so that the table and the matrix stay aligned.
    std::size_t codeWidth = 4;
    for (const StandingRc& t : res.table) {
        nameWidth = std::max(nameWidth, t.name.size());
        codeWidth = std::max(codeWidth, t.code.size());
    }
    // A matrix column is as wide as its own code needs: one long code widens only its column.
    auto cellWidth = [](const StandingRc& t) { return std::max<std::size_t>(6, t.code.size() + 2); };
    // One more than the longest code, to leave a gap between the row labels and the first column
    // of the matrix.
    const std::size_t labelWidth = codeWidth + 1;
    // The spaces in the headings match the Pad widths of the row below: 5 for Pld, W, D and L, 7
    // for For, 9 for Against, 8 for Apples and 7 for the rest. A changed width has to be changed
    // in both places.
    out << " # " << Pad("Team", nameWidth, false) << "  " << Pad("Code", codeWidth, false) << "  Pld    W    D    L    For  Against  Apples  Bonus  Kills  Mines    Elo\n";
    int place = 0;
    for (const StandingRc& t : res.table) {
        ++place;
        out << Pad(std::to_string(place), 2, true) << " " << Pad(t.name, nameWidth, false) << "  " << Pad(t.code, codeWidth, false)
            << Pad(std::to_string(t.played), 5, true) << Pad(std::to_string(t.won), 5, true)
            << Pad(std::to_string(t.drawn), 5, true) << Pad(std::to_string(t.lost), 5, true)
            << Pad(std::to_string(t.pointsFor), 7, true) << Pad(std::to_string(t.pointsAgainst), 9, true)
            << Pad(std::to_string(t.apples), 8, true) << Pad(std::to_string(t.bonuses), 7, true)
            << Pad(std::to_string(t.kills), 7, true) << Pad(std::to_string(t.mines), 7, true)
            << Pad(Signed(t.elo), 7, true) << " +/- " << Fixed(t.eloMargin, 0);
        if (t.forfeits > 0) out << "  (" << t.forfeits << " forfeited)";
        out << "\n";
    }
    // With a single team the matrix would hold only its empty diagonal.
    if (res.table.size() > 1) {
        out << "\nScore matrix: the row team's score in % against the column team (win 1, draw 1/2), both colours\n";
        out << std::string(labelWidth, ' ');
        for (const StandingRc& t : res.table) out << Pad(t.code, cellWidth(t), true);
        out << "\n";
        for (std::size_t a = 0; a < res.table.size(); ++a) {
            out << Pad(res.table[a].code, labelWidth, false);
            for (std::size_t b = 0; b < res.table.size(); ++b)
                out << Pad(res.matrix[a][b] < 0 ? "." : Fixed(res.matrix[a][b], 0), cellWidth(res.table[b]), true);
            out << "\n";
        }
    }
    if (!res.failed.empty()) {
        out << "\nFailed matches\n";
        for (const MatchRecord& r : res.failed) {
            out << "  match " << r.index << ": " << r.side[0].code << " (white) against " << r.side[1].code
                << " (black), arena " << r.arena << ", seed " << r.seed << ": " << r.outcome;
            if (!r.faultCamp.empty())
                out << " of " << (r.faultCamp == "white" ? r.side[0].name : r.side[1].name) << " (" << r.faultCamp << ")";
            if (!r.message.empty()) out << ": " << r.message;
            out << "\n";
            if (!r.replay.empty()) out << "    " << r.replay << "\n";
        }
    }
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// CSV and JSON.

namespace {

// Quotes a field only if it holds a comma, a quote or a line end, and doubles the quotes inside:
// say "hi" is written as "say ""hi""". SplitCsv undoes this, so the two must agree on which
// characters need quoting.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// SideFromJson reads these same keys, so a key renamed here must be renamed there too.
json SideToJson(const SideRc& s) {
    return json{{"code", s.code},       {"name", s.name},       {"score", s.score},   {"apples", s.apples},
                {"bonuses", s.bonuses}, {"kills", s.kills},     {"mines", s.mines},   {"calls", s.calls},
                {"medianUs", s.medianUs}, {"slowestUs", s.slowestUs}};
}

// at() throws on a missing key, which RecordsFromJson turns into an error message. The timing
// fields use value() with a default, so a record without them is still accepted.
void SideFromJson(const json& j, SideRc& s) {
    s.code = j.at("code").get<std::string>();
    s.name = j.at("name").get<std::string>();
    s.score = j.at("score").get<CARDINAL>();
    s.apples = j.at("apples").get<CARDINAL>();
    s.bonuses = j.at("bonuses").get<CARDINAL>();
    s.kills = j.at("kills").get<CARDINAL>();
    s.mines = j.at("mines").get<CARDINAL>();
    s.calls = j.value("calls", 0u);
    s.medianUs = j.value("medianUs", 0.0);
    s.slowestUs = j.value("slowestUs", 0.0);
}

}  // namespace

// Writes one row per record under a fixed header. A new column must be added at the same position
// in the header and in the row. RecordsFromCsv finds columns by name, but `index` has to stay
// first, because RecordsFromText recognises CSV by that word.
std::string RecordsToCsv(const std::vector<MatchRecord>& records) {
    std::ostringstream out;
    out << "index,arena,seed,repetition,white,black,white_name,black_name,white_score,black_score,"
           "white_apples,white_bonuses,white_kills,white_mines,black_apples,black_bonuses,black_kills,black_mines,"
           "winner,outcome,fault_camp,fault_team,message,seconds,white_calls,white_median_us,white_slowest_us,"
           "black_calls,black_median_us,black_slowest_us,replay,real_random\n";
    for (const MatchRecord& r : records) {
        const SideRc& w = r.side[0];
        const SideRc& b = r.side[1];
        // The team at fault is derived from the camp for the reader's convenience; RecordsFromCsv
        // and RecordsFromJson do not read it back.
        const std::string faultTeam = r.faultCamp == "white" ? w.code : r.faultCamp == "black" ? b.code : "";
        // Texts that may hold commas or quotes go through CsvField. Times are rounded, seconds to
        // 4 decimals and microseconds to 1, so they come back from CSV less exactly than from
        // JSON.
        out << r.index << ',' << CsvField(r.arena) << ',' << r.seed << ',' << r.repetition << ',' << CsvField(w.code) << ','
            << CsvField(b.code) << ',' << CsvField(w.name) << ',' << CsvField(b.name) << ',' << w.score << ',' << b.score
            << ',' << w.apples << ',' << w.bonuses << ',' << w.kills << ',' << w.mines << ',' << b.apples << ','
            << b.bonuses << ',' << b.kills << ',' << b.mines << ',' << r.winner << ',' << r.outcome << ',' << r.faultCamp
            << ',' << CsvField(faultTeam) << ',' << CsvField(r.message) << ',' << Fixed(r.seconds, 4) << ',' << w.calls
            << ',' << Fixed(w.medianUs, 1) << ',' << Fixed(w.slowestUs, 1) << ',' << b.calls << ','
            << Fixed(b.medianUs, 1) << ',' << Fixed(b.slowestUs, 1) << ',' << CsvField(r.replay) << ','
            << (r.realRandom ? 1 : 0) << '\n';
    }
    return out.str();
}

std::string RecordsToJson(const std::vector<MatchRecord>& records) {
    // Made an array explicitly: a default json value is null, and with no records the output would
    // then fail the is_array test in RecordsFromJson.
    json list = json::array();
    for (const MatchRecord& r : records) {
        const std::string faultTeam = r.faultCamp == "white" ? r.side[0].code : r.faultCamp == "black" ? r.side[1].code : "";
        list.push_back(json{{"index", r.index},
                            {"arena", r.arena},
                            {"seed", r.seed},
                            {"repetition", r.repetition},
                            {"realRandom", r.realRandom},
                            {"white", SideToJson(r.side[0])},
                            {"black", SideToJson(r.side[1])},
                            {"winner", r.winner},
                            {"outcome", r.outcome},
                            {"faultCamp", r.faultCamp},
                            {"faultTeam", faultTeam},
                            {"message", r.message},
                            {"seconds", r.seconds},
                            {"replay", r.replay}});
    }
    // Invalid UTF-8 in a message (a team's own text) is replaced rather than refused.
    return json{{"program", PROGRAM}, {"records", list}}.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Reads what RecordsToJson writes and appends it to `records`. Exceptions of the JSON library,
// from broken syntax, a missing key or a value of the wrong type, are caught here and become the
// text in `error`.
bool RecordsFromJson(const std::string& text, std::vector<MatchRecord>& records, std::string& error) {
    try {
        const json doc = json::parse(text);
        // The order of the tests matters: value() throws on anything but an object, and operator[]
        // on a const object requires the key to exist.
        if (!doc.is_object() || doc.value("program", std::string()) != PROGRAM || !doc.contains("records") ||
            !doc["records"].is_array()) {
            error = std::string("not a record file of ") + PROGRAM;
            return false;
        }
        for (const json& j : doc["records"]) {
            MatchRecord r;
            r.index = j.at("index").get<int>();
            r.arena = j.at("arena").get<std::string>();
            r.seed = j.at("seed").get<CARDINAL>();
            // Fields read with value() may be missing and then take the default given; those read
            // with at() are required.
            r.repetition = j.value("repetition", 0);
            r.realRandom = j.value("realRandom", false);
            SideFromJson(j.at("white"), r.side[0]);
            SideFromJson(j.at("black"), r.side[1]);
            r.winner = j.at("winner").get<std::string>();
            r.outcome = j.at("outcome").get<std::string>();
            r.faultCamp = j.value("faultCamp", std::string());
            r.message = j.value("message", std::string());
            r.seconds = j.value("seconds", 0.0);
            r.replay = j.value("replay", std::string());
            // An empty winner is accepted, since it stands for a match without a result. Any other
            // unknown word has to be refused, because ComputeResults would score it 0.5 and count
            // it as a loss for both sides.
            if (r.winner != "white" && r.winner != "black" && r.winner != "draw" && !r.winner.empty()) {
                error = "record " + std::to_string(r.index) + ": unknown winner '" + r.winner + "'";
                return false;
            }
            records.push_back(r);
        }
    } catch (const std::exception& e) {
        error = std::string("not valid JSON records: ") + e.what();
        return false;
    }
    return true;
}

namespace {

// Splits CSV text into rows of fields: fields in double quotes may hold commas, line ends and
// doubled quotes; lines may end in CR LF. `lines[i]` is the file's line on which row i starts.
bool SplitCsv(const std::string& text, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines,
              std::string& error) {
    rows.clear();
    lines.clear();
    // Counts lines of the file, not rows: a quoted field may span several lines, and the error
    // messages should point to where the user will look.
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        // A row starts with one empty field, so a blank line yields a row with a single empty
        // field, which RecordsFromCsv skips. A line end at the very end of the text adds no
        // further row, as the outer loop then stops.
        std::vector<std::string> row(1);
        lines.push_back(line);
        bool endOfRow = false;
        while (!endOfRow) {
            // Taken anew on each pass, because emplace_back below may move the fields and leave an
            // older reference dangling.
            std::string& field = row.back();
            if (i < text.size() && text[i] == '"') {
                // Remembered because `line` moves on inside the field: a quote that is never
                // closed is reported where it was opened, not at the end of the file.
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        error = "line " + std::to_string(opened) + ": a quoted field is not closed";
                        return false;
                    }
                    if (text[i] == '"') {
                        // Two quotes in a row stand for one quote in the text; a single one closes
                        // the field.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
                // After the closing quote only a comma, a line end or the end of the text may
                // follow, so "ab"c is refused instead of being joined to abc.
                if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    error = "line " + std::to_string(line) + ": text after the closing quote of a field";
                    return false;
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    if (text[i] == '"') {
                        error = "line " + std::to_string(line) + ": a quote inside a field that is not quoted";
                        return false;
                    }
                    field += text[i++];
                }
            }
            if (i < text.size() && text[i] == ',') {
                ++i;
                // The comma promises another field, even if nothing follows: a, gives two fields,
                // the second empty.
                row.emplace_back();
                continue;
            }
            // Takes CR LF, a lone LF or a lone CR as one line end. At the end of the text neither
            // matches, and the last row closes without one.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            endOfRow = true;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Accepts plain decimal digits only: no sign, no spaces, no empty field. `max` is tested after
// each digit, so with the 32-bit limit used here the 64-bit value cannot overflow: 4294967296
// fails on its last digit, being one above 4294967295.
bool CsvNumber(const std::string& field, unsigned long long max, unsigned long long& value) {
    if (field.empty() || field.size() > 20) return false;
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
        if (value > max) return false;
    }
    return true;
}

// The whole field must be consumed, so 1.5x is refused; isfinite refuses the inf and nan that
// strtod accepts, and negative values are refused as well.
bool CsvReal(const std::string& field, double& value) {
    if (field.empty()) return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size() && std::isfinite(value) && value >= 0;
}

}  // namespace

// Reads CSV by column name, so columns may come in another order and unknown ones are ignored. It
// works on all rows or none: records are collected in `read` and appended only after the last row
// has passed, so `records` is unchanged on failure.
bool RecordsFromCsv(const std::string& text, std::vector<MatchRecord>& records, std::string& error) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    if (!SplitCsv(text, rows, lines, error)) return false;
    if (rows.empty()) {
        error = "no header line";
        return false;
    }
    const std::vector<std::string>& header = rows[0];
    std::map<std::string, std::size_t> column;
    // emplace keeps the first of two columns with the same name.
    for (std::size_t c = 0; c < header.size(); ++c) column.emplace(header[c], c);
    // The columns the standings need; the others may be missing (files of an older program).
    const char* const required[] = {"index",        "arena",         "seed",          "white",        "black",
                                    "white_name",   "black_name",    "white_score",   "black_score",  "white_apples",
                                    "white_bonuses", "white_kills",  "white_mines",   "black_apples", "black_bonuses",
                                    "black_kills",  "black_mines",   "winner",        "outcome"};
    for (const char* name : required) {
        if (column.count(name) == 0) {
            error = std::string("line 1: not a record file of ") + PROGRAM + " (no column '" + name + "')";
            return false;
        }
    }
    std::vector<MatchRecord> read;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        const std::string where = "line " + std::to_string(lines[r]) + ": ";
        if (row.size() == 1 && row[0].empty()) continue;  // a blank line
        // This test also guards the lookup below: column indices come from the header, so a
        // shorter row would be read past its end.
        if (row.size() != header.size()) {
            error = where + "expected " + std::to_string(header.size()) + " fields, found " + std::to_string(row.size());
            return false;
        }
        // Returns the row's field under that name, or an empty string if the file lacks the
        // column. The empty string is static because the result is a reference that outlives the
        // call.
        auto field = [&](const char* name) -> const std::string& {
            static const std::string none;
            const auto it = column.find(name);
            return it == column.end() ? none : row[it->second];
        };
        std::string bad;
        // Reads a whole number into `into`. An empty optional field leaves the default; on a bad
        // value only the first field's name is kept in `bad`, and the row is refused once all
        // fields are read.
        auto card = [&](const char* name, CARDINAL& into, bool optional = false) {
            unsigned long long v = 0;
            if (optional && field(name).empty()) return;
            if (!CsvNumber(field(name), 0xffffffffULL, v)) {
                if (bad.empty()) bad = name;
                return;
            }
            into = static_cast<CARDINAL>(v);
        };
        // An empty or missing time leaves the default, so these columns are optional.
        auto real = [&](const char* name, double& into) {
            if (field(name).empty()) return;
            if (!CsvReal(field(name), into) && bad.empty()) bad = name;
        };
        MatchRecord m;
        CARDINAL index = 0, repetition = 0;
        card("index", index);
        card("seed", m.seed);
        card("repetition", repetition, true);
        // index and repetition are stored as int, while card accepts the full 32-bit unsigned
        // range, so the upper half is refused before the casts.
        if (index > 0x7fffffffU && bad.empty()) bad = "index";
        if (repetition > 0x7fffffffU && bad.empty()) bad = "repetition";
        m.index = static_cast<int>(index);
        m.repetition = static_cast<int>(repetition);
        m.arena = field("arena");
        const char* camps[2] = {"white", "black"};
        for (int c = 0; c < 2; ++c) {
            const std::string p = camps[c];
            SideRc& s = m.side[c];
            s.code = field(camps[c]);
            s.name = field((p + "_name").c_str());
            card((p + "_score").c_str(), s.score);
            card((p + "_apples").c_str(), s.apples);
            card((p + "_bonuses").c_str(), s.bonuses);
            card((p + "_kills").c_str(), s.kills);
            card((p + "_mines").c_str(), s.mines);
            card((p + "_calls").c_str(), s.calls, true);
            real((p + "_median_us").c_str(), s.medianUs);
            real((p + "_slowest_us").c_str(), s.slowestUs);
        }
        m.winner = field("winner");
        m.outcome = field("outcome");
        m.faultCamp = field("fault_camp");
        m.message = field("message");
        real("seconds", m.seconds);
        m.replay = field("replay");
        const std::string& random = field("real_random");
        // Only 0, 1 or an empty field is valid; an empty or missing one leaves the member's
        // default.
        if (random == "1") m.realRandom = true;
        else if (!random.empty() && random != "0" && bad.empty()) bad = "real_random";
        if (!bad.empty()) {
            error = where + "the field '" + bad + "' is not a valid number: '" + field(bad.c_str()) + "'";
            return false;
        }
        if (m.winner != "white" && m.winner != "black" && m.winner != "draw" && !m.winner.empty()) {
            error = where + "unknown winner '" + m.winner + "'";
            return false;
        }
        if (m.faultCamp != "white" && m.faultCamp != "black" && !m.faultCamp.empty()) {
            error = where + "unknown fault camp '" + m.faultCamp + "'";
            return false;
        }
        // The code is the identity of a team in ComputeResults, so records with empty codes would
        // merge into one nameless team.
        if (m.side[0].code.empty() || m.side[1].code.empty() || m.outcome.empty()) {
            error = where + "a team code or the outcome is empty";
            return false;
        }
        read.push_back(std::move(m));
    }
    records.insert(records.end(), read.begin(), read.end());
    return true;
}

// Picks the reader by how the text begins. JSON may follow white space, while CSV must start with
// its header at the very first character. A text starting with [ also goes to the JSON reader,
// which refuses it with its own message because the outermost value has to be an object.
bool RecordsFromText(const std::string& text, std::vector<MatchRecord>& records, std::string& error) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) return RecordsFromJson(text, records, error);
    if (text.rfind("index,", 0) == 0) return RecordsFromCsv(text, records, error);
    error = std::string("neither JSON nor CSV records of ") + PROGRAM;
    return false;
}

// ---------------------------------------------------------------------------------------------
// The picture: the score matrix as a heat map (red: the row team lost, green: it won), and the
// Elo estimates as points with their error bars.

namespace {

// Escapes text for element content and for attributes in double quotes, which are the ones used
// here; an apostrophe therefore needs no escape.
std::string Xml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Blends linearly between three fixed colours. Example: 25 % gives t = 0.25 and u = 0.5, so r =
// 215 + 20 = 235, g = 48 + 103 = 151, b = 39 + 76 = 115, written #eb9773. Both halves meet at
// #ffffbf for 50 %.
std::string HeatColour(double pct) {
    // 0 % red, 50 % pale yellow, 100 % green.
    const double t = std::clamp(pct / 100.0, 0.0, 1.0);
    int r, g, b;
    if (t < 0.5) {
        const double u = t / 0.5;
        r = 215 + static_cast<int>((255 - 215) * u);
        g = 48 + static_cast<int>((255 - 48) * u);
        b = 39 + static_cast<int>((191 - 39) * u);
    } else {
        const double u = (t - 0.5) / 0.5;
        r = 255 - static_cast<int>((255 - 26) * u);
        g = 255 - static_cast<int>((255 - 152) * u);
        b = 191 - static_cast<int>((191 - 80) * u);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
    return buf;
}

}  // namespace

// Draws the matrix on the left and the Elo chart to its right, both in table order. It needs
// `matrix` to have as many rows and columns as `table`, as ComputeResults builds it.
std::string ResultsToSvg(const ResultsRc& res) {
    const int n = static_cast<int>(res.table.size());
    const int cell = 44, left = 70, top = 70;
    // The chart starts where the matrix ends, so everything shifts with the number of teams. For 4
    // teams: matrixW = 70 + 176 + 20 = 266, eloLeft = 326 and width = 326 + 360 + 40 = 726.
    const int matrixW = left + n * cell + 20;
    const int eloLeft = matrixW + 60, eloW = 360, rowH = 26;
    const int width = eloLeft + eloW + 40;
    // The taller part decides. For 4 teams that is the matrix, 70 + 176 + 40 = 286 against 70 +
    // 104 + 60 = 234; with one team or none the chart's extra room for its scale wins.
    const int height = std::max(top + n * cell + 40, top + n * rowH + 60);
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\">Score of the row team against the column team (%)</text>\n";
    for (int j = 0; j < n; ++j)
        s << "<text x=\"" << left + j * cell + cell / 2 << "\" y=\"" << top - 8 << "\" text-anchor=\"middle\">"
          << Xml(res.table[static_cast<std::size_t>(j)].code) << "</text>\n";
    for (int i = 0; i < n; ++i) {
        s << "<text x=\"" << left - 8 << "\" y=\"" << top + i * cell + cell / 2 + 4 << "\" text-anchor=\"end\">"
          << Xml(res.table[static_cast<std::size_t>(i)].code) << "</text>\n";
        for (int j = 0; j < n; ++j) {
            const double v = res.matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const int x = left + j * cell, y = top + i * cell;
            s << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << cell << "\" height=\"" << cell << "\" fill=\""
              << (v < 0 ? std::string("#dddddd") : HeatColour(v)) << "\" stroke=\"white\"><title>"
              << Xml(res.table[static_cast<std::size_t>(i)].name) << " against "
              << Xml(res.table[static_cast<std::size_t>(j)].name) << "</title></rect>\n";
            // A pair that never met keeps its grey cell without a number.
            if (v >= 0)
                s << "<text x=\"" << x + cell / 2 << "\" y=\"" << y + cell / 2 + 4 << "\" text-anchor=\"middle\">"
                  << Fixed(v, 0) << "</text>\n";
        }
    }
    // Elo with error bars, on a common scale.
    double lo = 0, hi = 0;
    for (const StandingRc& t : res.table) {
        lo = std::min(lo, t.elo - t.eloMargin);
        hi = std::max(hi, t.elo + t.eloMargin);
    }
    // Without teams both ends stay at 0, and xOf would divide by zero.
    if (hi - lo < 1) hi = lo + 1;
    // Maps a rating to a horizontal position: lo falls on eloLeft and hi on eloLeft + eloW. With
    // lo = -100 and hi = 300, a rating of 0 lies 100 / 400 * 360 = 90 units from the left edge.
    auto xOf = [&](double v) { return eloLeft + (v - lo) / (hi - lo) * eloW; };
    s << "<text x=\"" << eloLeft << "\" y=\"24\" font-size=\"15\">Elo estimate with its 95% margin</text>\n";
    s << "<line x1=\"" << Fixed(xOf(0), 1) << "\" y1=\"" << top - 10 << "\" x2=\"" << Fixed(xOf(0), 1) << "\" y2=\""
      << top + n * rowH << "\" stroke=\"#999999\" stroke-dasharray=\"4 3\"/>\n";
    for (int i = 0; i < n; ++i) {
        const StandingRc& t = res.table[static_cast<std::size_t>(i)];
        // The middle of the team's row; the error bar and the dot are centred on it, and the
        // label's baseline sits 4 units lower so that the text looks centred too.
        const int y = top + i * rowH + rowH / 2;
        s << "<text x=\"" << eloLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << Xml(t.code) << "</text>\n";
        s << "<line x1=\"" << Fixed(xOf(t.elo - t.eloMargin), 1) << "\" y1=\"" << y << "\" x2=\""
          << Fixed(xOf(t.elo + t.eloMargin), 1) << "\" y2=\"" << y << "\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
        // The title inside the group is what a viewer shows as a tooltip over the dot, giving the
        // figures that the chart itself does not print.
        s << "<g><title>" << Xml(t.name) << ": " << Fixed(t.elo, 0) << " +/- " << Fixed(t.eloMargin, 0)
          << "</title><circle cx=\"" << Fixed(xOf(t.elo), 1) << "\" cy=\"" << y << "\" r=\"5\" fill=\"#1f77b4\"/></g>\n";
    }
    // The scale is labelled only at its two ends, below the last row.
    s << "<text x=\"" << eloLeft << "\" y=\"" << top + n * rowH + 24 << "\">" << Fixed(lo, 0) << "</text>\n";
    s << "<text x=\"" << eloLeft + eloW << "\" y=\"" << top + n * rowH + 24 << "\" text-anchor=\"end\">+" << Fixed(hi, 0)
      << "</text>\n";
    s << "</svg>\n";
    return s.str();
}

}  // namespace glim::tournament

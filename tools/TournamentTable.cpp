// The standings as text: the table, the score matrix, and the matches that failed or did not
// replay identically.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {

// A rating with its sign, "+12" or "-7".
std::string Signed(double v) {
    // A rating that rounds to 0 is "+0", never "-0".
    double rounded = std::round(v);
    // Negative zero compares equal to 0, so this assignment swaps it for plain zero: -0.3 rounds
    // to -0.0, which "%+.0f" would print as "-0". Rounding before printing also sends halves away
    // from zero, so -2.5 becomes "-3", where printf alone would normally give "-2".
    if (rounded == 0) rounded = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.0f", rounded);
    return buf;
}

}  // namespace

// Gives code outside the unnamed namespace the same sign and rounding as the tables below.
std::string SignedRating(double value) { return Signed(value); }

namespace {

// Width counts bytes. A text already that long comes back whole rather than cut, so an oversized
// number pushes its row to the right but loses no digit.
std::string Pad(const std::string& s, std::size_t width, bool right) {
    if (s.size() >= width) return s;
    return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// One match as the lists below the table name it.
std::string MatchLine(const MatchRecord& r) {
    std::string line = "match " + std::to_string(r.index) + ": " + Printable(r.side[0].code) + " (white) against " +
                       Printable(r.side[1].code) + " (black), arena " + Printable(r.arena) + ", seed " +
                       std::to_string(r.seed);
    if (r.repetition > 0) line += ", repetition " + std::to_string(r.repetition);
    return line;
}

// How a match ended, as the lists below the table tell it.
std::string EndOf(const MatchRecord& r) {
    std::string text = OutcomeWord(r.outcome);
    // side[0] is White's and side[1] Black's, so the camp at fault picks the name to blame.
    if (r.faultCamp != FaultEn::NONE) {
        const int c = r.faultCamp == FaultEn::WHITE ? 0 : 1;
        text += " of " + Printable(r.side[c].name) + " (" + FaultWord(r.faultCamp) + ")";
    }
    if (!r.message.empty()) text += ": " + Printable(r.message);
    // The score is told only for a match played to its end; ComputeResults likewise adds up points
    // from normal matches alone.
    if (r.outcome == OutcomeEn::NORMAL)
        text.append(" ").append(std::to_string(r.side[0].score)).append(" to ").append(std::to_string(r.side[1].score));
    return text;
}

}  // namespace

// Expects the result as ComputeResults leaves it: the table already ranked, and the matrix indexed
// by that same ranking, with a negative cell for a pair without a game.
std::string FormatResults(const ResultsRc& res) {
    std::ostringstream out;
    out << res.matches << (res.matches == 1 ? " match" : " matches");
    // The counts in this line can overlap: a team's match against itself that failed is in both
    // selfMatches and failures, and the total includes every record, repetitions too.
    if (res.selfMatches > 0) out << " (" << res.selfMatches << " of a team against itself, not counted)";
    if (res.repeated > 0)
        out << ", " << res.repeated << (res.repeated == 1 ? " repetition" : " repetitions") << " of a match counted once";
    if (!res.notReproduced.empty())
        out << ", " << res.notReproduced.size() << (res.notReproduced.size() == 1 ? " repetition" : " repetitions")
            << " that ended otherwise";
    if (res.failures > 0) out << ", " << res.failures << " failed";
    out << "\n\n";
    // Names and codes come from team code (a plugin's name, a file name): what the terminal would
    // take as a command is shown as '?'.
    std::vector<std::string> names, codes;
    // Both lists follow the table's order, so one index serves table, names, codes and matrix.
    // Widths are measured on the printable text, since that is what gets padded.
    for (const StandingRc& t : res.table) {
        names.push_back(Printable(t.name));
        codes.push_back(Printable(t.code));
    }
    std::size_t nameWidth = 4;
    // Built-in codes fit in four characters; a plugin's code (its file name) may be longer, and
    // the columns widen with it so that the table and the matrix stay aligned.
    std::size_t codeWidth = 4;
    for (std::size_t i = 0; i < res.table.size(); ++i) {
        nameWidth = std::max(nameWidth, names[i].size());
        codeWidth = std::max(codeWidth, codes[i].size());
    }
    // A matrix column is as wide as its own code needs: one long code widens only its column.
    auto cellWidth = [&](std::size_t i) { return std::max<std::size_t>(6, codes[i].size() + 2); };
    const std::size_t labelWidth = codeWidth + 1;
    // Each heading's literal width must equal the Pad width of its column in the rows below: "
    // Pld" is 5 wide, "  Against" 9, "  Slowest us" 12. Change both together.
    out << " # " << Pad("Team", nameWidth, false) << "  " << Pad("Code", codeWidth, false)
        << "  Pld    W    D    L    For  Against  Apples  Bonus  Kills  Mines  Median us  Slowest us    Elo\n";
    for (std::size_t i = 0; i < res.table.size(); ++i) {
        const StandingRc& t = res.table[i];
        out << Pad(std::to_string(i + 1), 2, true) << " " << Pad(names[i], nameWidth, false) << "  "
            << Pad(codes[i], codeWidth, false) << Pad(std::to_string(t.played), 5, true)
            << Pad(std::to_string(t.won), 5, true) << Pad(std::to_string(t.drawn), 5, true)
            << Pad(std::to_string(t.lost), 5, true) << Pad(std::to_string(t.pointsFor), 7, true)
            << Pad(std::to_string(t.pointsAgainst), 9, true) << Pad(std::to_string(t.apples), 8, true)
            << Pad(std::to_string(t.bonuses), 7, true) << Pad(std::to_string(t.kills), 7, true)
            << Pad(std::to_string(t.mines), 7, true)
            << Pad(t.timedMatches > 0 ? Fixed(t.medianCallUs, 1) : ".", 11, true)
            << Pad(t.timedMatches > 0 ? Fixed(t.slowestCallUs, 0) : ".", 12, true) << Pad(Signed(t.elo), 7, true) << " +/- " << Fixed(t.eloMargin, 0);
        // Forfeits are losses in matches that did not end normally, and are already included in
        // the L column.
        if (t.forfeits > 0) out << "  (" << t.forfeits << " forfeited)";
        out << "\n";
    }
    // With a single team the matrix would hold only its empty diagonal.
    if (res.table.size() > 1) {
        out << "\nScore matrix: the row team's score in % against the column team (win 1, draw 1/2), both colours\n";
        out << std::string(labelWidth, ' ');
        for (std::size_t i = 0; i < res.table.size(); ++i) out << Pad(codes[i], cellWidth(i), true);
        out << "\n";
        // Row a, column b is a's share of the points from their games in either colour. Three wins
        // and two draws in five games give 4 / 5, so 80 here and 20 in the mirrored cell. The
        // diagonal shows "." because matches of a team against itself never enter the matrix.
        for (std::size_t a = 0; a < res.table.size(); ++a) {
            out << Pad(codes[a], labelWidth, false);
            for (std::size_t b = 0; b < res.table.size(); ++b)
                out << Pad(res.matrix[a][b] < 0 ? "." : Fixed(res.matrix[a][b], 0), cellWidth(b), true);
            out << "\n";
        }
    }
    std::string misuse;
    for (const StandingRc& t : res.table)
        if (t.errorLines > 0) misuse += (misuse.empty() ? " " : ", ") + Printable(t.code) + " " + std::to_string(t.errorLines);
    if (!misuse.empty())
        out << "\n\"ERROR for\" lines (faulty move lists, services called with unusable arguments):" << misuse << "\n";
    // A repetition of a pseudo-random match is set aside before its outcome is looked at, so a
    // failure that replays identically is listed once.
    if (!res.failed.empty()) {
        out << "\nFailed matches\n";
        for (const MatchRecord& r : res.failed) {
            out << "  " << MatchLine(r) << ": " << EndOf(r) << "\n";
            if (!r.replay.empty()) out << "    " << Printable(r.replay) << "\n";
        }
    }
    if (!res.notReproduced.empty()) {
        out << "\nRepetitions that did not replay their match (only the first counts)\n";
        // The pair is the counted match, then the repetition that differed. Their two lines may
        // read alike, because SameMatch also compares apples, bonuses, kills, mines and calls,
        // which EndOf does not print.
        for (const auto& [first, again] : res.notReproduced) {
            out << "  " << MatchLine(first) << ": " << EndOf(first) << "\n";
            out << "  " << MatchLine(again) << ": " << EndOf(again) << "\n";
            if (!first.replay.empty()) out << "    " << Printable(first.replay) << "\n";
        }
    }
    return out.str();
}

std::string FormatGauntlet(const ResultsRc& res, const std::string& code) {
    std::string name = code;
    for (const StandingRc& t : res.table)
        if (t.code == code) name = t.name;
    std::ostringstream out;
    // A plugin given a code of its own is named after it already ("The Pathfinders (pf_new)").
    const std::string codeShown = "(" + code + ")";
    // The length test must come first: the sizes are unsigned, so for a name shorter than the
    // suffix the subtraction would wrap and compare would throw std::out_of_range.
    const bool named = name.size() >= codeShown.size() && name.compare(name.size() - codeShown.size(), codeShown.size(), codeShown) == 0;
    out << "\nGauntlet of " << Printable(name);
    if (!named) out << " " << Printable(codeShown);
    out << ": its result against each opponent\n";
    const std::vector<GauntletRowRc> rows = GauntletRows(res, code);
    // GauntletRows returns nothing when the code is not in the table or has no other team beside
    // it. An opponent it never met still gets a row, with zero games.
    if (rows.empty()) {
        out << "  no match with a result\n";
        return out.str();
    }
    std::size_t nameWidth = 8, codeWidth = 4;
    for (const GauntletRowRc& r : rows) {
        nameWidth = std::max(nameWidth, Printable(r.name).size());
        codeWidth = std::max(codeWidth, Printable(r.code).size());
    }
    out << "   " << Pad("Opponent", nameWidth, false) << "  " << Pad("Code", codeWidth, false)
        << "  Games    W    D    L  Score  Elo difference\n";
    for (const GauntletRowRc& r : rows) {
        out << "   " << Pad(Printable(r.name), nameWidth, false) << "  " << Pad(Printable(r.code), codeWidth, false)
            << Pad(std::to_string(r.games), 7, true) << Pad(std::to_string(r.won), 5, true)
            << Pad(std::to_string(r.drawn), 5, true) << Pad(std::to_string(r.lost), 5, true);
        // Score, difference and margin are filled in only when the pair has games, hence the dots.
        // A positive difference favours the gauntlet's team, not the opponent named in the row.
        if (r.games == 0) out << Pad(".", 7, true) << Pad(".", 10, true) << "\n";
        else out << Pad(Fixed(r.score, 0) + "%", 7, true) << Pad(Signed(r.eloDiff), 10, true) << " +/- " << Fixed(r.eloMargin, 0) << "\n";
    }
    return out.str();
}

}  // namespace glim::tournament

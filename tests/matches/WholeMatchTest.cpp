// Whole matches: every ordered pairing of the built teams (a team against itself included) on
// the four arenas, headless and pseudo-random, through the program's own entry. Each match is a
// test of its own, so each runs in a fresh process as the program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"

using namespace glim;

namespace {

// The two team numbers index both TEAM_CODES and the team registry; the arena counts from 0.
struct MatchCase {
    int white, black;
    CARDINAL arena;
};

const auto& CODES = TEAM_CODES;

// Teams join as soon as they are in the registry.
std::vector<MatchCase> AllMatches() {
    // Builds the parameter list, so it runs before any match does. Empty registry slots are
    // skipped; with two teams built, each arena gets 4 matches.
    const auto teams = InitTeams();
    std::vector<MatchCase> matches;
    for (int w = 0; w < NBR_TEAMS; ++w)
        for (int b = 0; b < NBR_TEAMS; ++b)
            for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a)
                if (teams[static_cast<std::size_t>(w)] && teams[static_cast<std::size_t>(b)]) matches.push_back({w, b, a});
    return matches;
}

// Splits at line ends and drops them; a closing line end adds no empty line, so "a\nb\n" gives two
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A name that fills its whole array has no closing zero, so the length is bounded by STRING_LEN.
// The team's slot in gTeams must be filled, hence the calls after RunGLIM.
std::string Name(int code) {
    const StringAr& n = frontend::gTeams[static_cast<std::size_t>(code)]->name;
    return std::string(n.data(), strnlen(n.data(), STRING_LEN));
}

// Compares whole lines, starting at from itself. The result lines.size() means not found, so
// callers check it before using it as an index.
std::size_t Find(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

std::string Format(const char* fmt, CARDINAL a, CARDINAL b, CARDINAL c, CARDINAL d, CARDINAL e, CARDINAL f, CARDINAL g) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f, g);
    return buf;
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of MatchCase.
void PrintTo(const MatchCase& m, std::ostream* os) {
    *os << CODES[m.white] << " (white) against " << CODES[m.black] << " (black) on arena " << m.arena;
}

class WholeMatch : public testing::TestWithParam<MatchCase> {};
// Without a single built team the list of matches is empty, which GoogleTest would otherwise
// report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WholeMatch);

TEST_P(WholeMatch, EndsNormallyAndStatisticsAddUp) {
    const MatchCase& m = GetParam();
    ASSERT_EQ(setenv("GLIM_MODE", "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish", 1), 0);
    SetKeyScript("");  // a team against itself: the warning's key is the end of input
    // These strings own the characters argv points to, so they must live until RunGLIM returns.
    std::string w = std::to_string(m.white), b = std::to_string(m.black), a = std::to_string(m.arena);
    char prog[] = "glim";
    char* argv[] = {prog, w.data(), b.data(), a.data()};
    StartConsoleCapture();
    const int status = RunGLIM(4, argv);
    // Capture ends before the first check on the result, so a failing assertion can't leave it
    // running and can show the output.
    const std::string out = StopConsoleCapture();
    ASSERT_EQ(status, NORMAL_STATUS) << out;
    const std::vector<std::string> lines = Lines(out);
    ASSERT_FALSE(lines.empty());

    // The match ran its 30 turns, each ending with its score line.
    const std::string white = Name(m.white), black = Name(m.black);
    // From here on, at only moves forward, so the checks also prove the order of the output.
    std::size_t at = Find(lines, "Start PlayGLIM");
    ASSERT_LT(at, lines.size()) << out;
    at = Find(lines, "Finished Initialisation", at);
    ASSERT_LT(at, lines.size()) << out;
    // A team may leave its own text without a line end, so a score line is found at the end of a line.
    const std::regex score(std::regex_replace(white, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"( \(WHITE\) (\d+) points against )" +
                           std::regex_replace(black, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                           R"( \(BLACK\) (\d+) !!$)");
    // Holds iterators into lines, which therefore must stay unchanged while the groups are read.
    // After the loop it has the last turn's score: group 1 is White's, group 2 Black's.
    std::smatch lastScore;
    for (CARDINAL turn = 1; turn <= NBR_TURNS; ++turn) {
        // Since whole lines are compared, "TURN 3" can't be mistaken for "TURN 30".
        at = Find(lines, "TURN " + std::to_string(turn), at);
        ASSERT_LT(at, lines.size()) << "turn " << turn << "\n" << out;
        std::size_t s = at + 1;
        while (s < lines.size() && !std::regex_search(lines[s], lastScore, score)) ++s;
        ASSERT_LT(s, lines.size()) << "score line of turn " << turn << "\n" << out;
        at = s;
    }
    EXPECT_EQ(std::stoul(lastScore[1]), gPoints[WHITE]);
    EXPECT_EQ(std::stoul(lastScore[2]), gPoints[BLACK]);
    // Not found is the wanted result here: no further turn follows the last score line.
    EXPECT_EQ(Find(lines, "TURN 31", at), lines.size());

    // Every point comes from one source.
    for (int camp = WHITE; camp <= BLACK; ++camp) {
        CARDINAL sum = 0;
        // NO_EL and HUNTER are summed too, though they must be zero, so points booked there by
        // mistake show up.
        for (int k = NO_EL; k <= EXPLORER; ++k) sum += gStatistics.pointsScored[camp][k];
        EXPECT_EQ(sum, gPoints[camp]) << "camp " << camp;
        EXPECT_EQ(gStatistics.pointsScored[camp][NO_EL], 0u);
        EXPECT_EQ(gStatistics.pointsScored[camp][HUNTER], 0u);
    }
    // A draw goes to Black: at 50 against 50 Black wins with a difference of 0. The winner thus
    // never has fewer points, and the unsigned subtraction for the total below can't wrap.
    const CampEn winner = gPoints[WHITE] > gPoints[BLACK] ? WHITE : BLACK;
    const CampEn loser = winner == WHITE ? BLACK : WHITE;
    EXPECT_EQ(gStatistics.winnerCamp, winner);

    // The final report.
    const std::string winnerName = winner == WHITE ? white : black, loserName = winner == WHITE ? black : white;
    const char* campWord[] = {"White ", "Black "};
    const std::string result = winnerName + " (" + campWord[winner] + ") wins with " + std::to_string(gPoints[winner]) +
                               " points against " + loserName + " (" + campWord[loser] + ") (only " +
                               std::to_string(gPoints[loser]) + " points)!!";
    at = Find(lines, result, at);
    ASSERT_LT(at, lines.size()) << out;
    at = Find(lines, "       #APPLES #EATERS #EXPL #GHOSTS #BONUS #BY MINE  TOTAL", at);
    // Three lines must follow the heading: the dashes, White's row and Black's row.
    ASSERT_LT(at + 3, lines.size()) << out;
    EXPECT_EQ(lines[at + 1], "       ------- ------ -------- ------- ----- -------  -----");
    for (int camp = WHITE; camp <= BLACK; ++camp) {
        const auto& p = gStatistics.pointsScored[camp];
        // The camp's value serves as row offset and as index into campWord, so White's row comes
        // first.
        EXPECT_EQ(lines[at + 2 + static_cast<std::size_t>(camp)],
                  campWord[camp] + Format("%8u%8u%6u%8u%7u%9u%7u", p[APPLE], p[EATER], p[EXPLORER], p[GHOST], p[BONUS],
                                          p[MINE], gPoints[camp]));
    }
    at = Find(lines, "TOTAL POINTS for " + winnerName + ": " + std::to_string(gPoints[winner] - gPoints[loser]), at);
    ASSERT_LT(at, lines.size()) << out;
    at = Find(lines, "These points are scored by:", at);
    ASSERT_LT(at + 6, lines.size()) << out;
    EXPECT_EQ(lines[at + 1], std::string(32, '-'));
    const auto& pw = gStatistics.pointsScored[winner];
    const auto& pl = gStatistics.pointsScored[loser];
    // Signed, because the loser may have scored more from one source: 3 against 5 must give -2,
    // not a huge unsigned number.
    auto diff = [](CARDINAL x, CARDINAL y) { return std::to_string(static_cast<long long>(x) - static_cast<long long>(y)); };
    // Each difference is listed under the player credited with it, not under what was caught:
    // apples count for the eater, ghosts for the hunter.
    EXPECT_EQ(lines[at + 2], "Eater:    " + diff(pw[APPLE], pl[APPLE]));
    EXPECT_EQ(lines[at + 3], "Explorer: " + diff(pw[BONUS], pl[BONUS]));
    EXPECT_EQ(lines[at + 4], "Hunter:   " + diff(pw[GHOST], pl[GHOST]));
    // The ghost's line joins two sources: 10 + 5 for the winner against 8 + 0 for the loser gives
    // 7.
    EXPECT_EQ(lines[at + 5], "Ghost:    " + diff(pw[EATER] + pw[EXPLORER], pl[EATER] + pl[EXPLORER]));
    EXPECT_EQ(lines[at + 6], "Mines:    " + diff(pw[MINE], pl[MINE]));

    // The engine released its players, and the last line is the time of the whole match.
    EXPECT_EQ(gPls, nullptr);
    // The whole line must match, with exactly two decimals, as in "Time : 1.05seconds."
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(R"(Time : \d+\.\d\dseconds\.)"))) << lines.back();
    EXPECT_EQ(out.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(AllPairings, WholeMatch, testing::ValuesIn(AllMatches()),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             // Test names must be unique, and the two codes with the arena number
                             // tell all pairings apart.
                             return std::string(CODES[info.param.white]) + "_vs_" + CODES[info.param.black] +
                                    "_arena" + std::to_string(info.param.arena);
                         });

}  // namespace

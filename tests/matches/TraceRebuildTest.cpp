// Match traces rebuild the match: every ordered pairing of the built teams on the four arenas,
// played through the program's own entry with GLIM_TRACE set. The board rebuilt from the trace
// equals the engine's own board at the start of every turn and of every player's part of a turn,
// and the trace's final scores and statistics are the report's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "trace/TraceReader.h"

using namespace glim;

namespace {

// Team numbers and an arena index, handed to RunGLIM as its text arguments.
struct MatchCase {
    int white, black;
    CARDINAL arena;
};

// Ordered pairs, so two teams meet twice with the colours swapped, and a team also meets itself.
// Without built teams the list is empty.
std::vector<MatchCase> AllMatches() {
    const auto teams = InitTeams();
    std::vector<MatchCase> matches;
    for (int w = 0; w < NBR_TEAMS; ++w)
        for (int b = 0; b < NBR_TEAMS; ++b)
            for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a)
                if (teams[static_cast<std::size_t>(w)] && teams[static_cast<std::size_t>(b)]) matches.push_back({w, b, a});
    return matches;
}

void PrintTo(const MatchCase& m, std::ostream* os) {
    *os << TEAM_CODES[m.white] << " (white) against " << TEAM_CODES[m.black] << " (black) on arena " << m.arena;
}

// The engine's own board, read from its state.
trace::Board EngineBoard() {
    trace::Board b;
    b.height = gArenaHeight;
    b.width = gArenaWidth;
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        const PropRc& p = pl->prop;
        b.players.push_back({p.camp, p.plType, p.id, p.pos, p.nbrMoves, p.nbrApples, p.nbrWalls});
    }
    // Sorting by camp, kind and id makes the comparison independent of the order in gPls; the id
    // is needed to tell ghosts of one camp apart.
    std::sort(b.players.begin(), b.players.end(), [](const trace::PlayerState& a, const trace::PlayerState& c) {
        return std::tuple(a.camp, a.kind, a.id) < std::tuple(c.camp, c.kind, c.id);
    });
    // Cells are counted from 1, so row 0 and column 0 are not filled in.
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            const CellRc& c = gArena[x][y];
            b.el[x][y] = c.el;
            // One bit per side: up 1, right 2, down 4, left 8. A cell with walls above and to the
            // left gives 1 + 8 = 9.
            b.walls[x][y] = static_cast<std::uint8_t>((c.walls[UP] ? 1 : 0) | (c.walls[RIGHT] ? 2 : 0) |
                                                      (c.walls[DOWN] ? 4 : 0) | (c.walls[LEFT] ? 8 : 0));
        }
    }
    b.points = gPoints;
    b.scored = gStatistics.pointsScored;
    b.turn = gTurnCtr;
    return b;
}

// Keeps the engine's board at every moment a trace marks with a "turn" or "play" record.
class BoardKeeper final : public MatchObserver {
public:
    // Full copies in the order of the match, since the engine's state moves on after each call;
    // the index is the moment compared with the trace.
    std::vector<trace::Board> boards;
    // Kept apart from the moments, for comparison with the trace's summary.
    trace::Board last;
    void TurnStart(CARDINAL) override { boards.push_back(EngineBoard()); }
    void PlayerTurn(const PlRc&) override { boards.push_back(EngineBoard()); }
    void MatchEnd(const MatchOutcomeRc&) override { last = EngineBoard(); }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class TraceRebuild : public testing::TestWithParam<MatchCase> {};
// An empty list of matches would otherwise be reported by gtest as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TraceRebuild);

// Plays the match once with two recorders, the keeper inside the engine and the trace file, then
// reads the file back and compares the two moment by moment. The keeper must be added before
// RunGLIM, or the first boards would be missing and all later ones would be compared with the
// wrong moment.
TEST_P(TraceRebuild, BoardAfterEveryTurnAndPlayerIsTheEngines) {
    const MatchCase& m = GetParam();
    // A writable array, because mkstemp replaces the X's in place.
    char path[] = "/tmp/glim-trace-rebuild-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; the trace is written through the path.
    close(fd);
    ASSERT_EQ(setenv("GLIM_MODE", "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish", 1), 0);
    ASSERT_EQ(setenv("GLIM_TRACE", path, 1), 0);
    SetKeyScript("");
    BoardKeeper keeper;
    AddObserver(&keeper);
    std::string w = std::to_string(m.white), b = std::to_string(m.black), a = std::to_string(m.arena);
    char prog[] = "glim";
    char* argv[] = {prog, w.data(), b.data(), a.data()};
    StartConsoleCapture();
    const int status = RunGLIM(4, argv);
    const std::string out = StopConsoleCapture();
    // The keeper is a local that was registered by address, so it is taken out before the first
    // ASSERT that could leave the test.
    RemoveObserver(&keeper);
    unsetenv("GLIM_TRACE");
    ASSERT_EQ(status, NORMAL_STATUS) << out;

    std::ifstream in(path);
    trace::TraceSummary summary;
    std::size_t next = 0;
    std::string firstDifference;
    const std::string broken = trace::ReadTrace(in, summary, [&](const std::string& type, const trace::Board& board) {
        // Other records also change the rebuilt board, but the keeper has no copy to hold against
        // them.
        if (type != "turn" && type != "play") return;
        // Protects the index when the trace has too many moments. Too few show up below, where
        // next stays under the number of boards.
        if (next >= keeper.boards.size()) {
            if (firstDifference.empty()) firstDifference = "more turns and players in the trace than in the match";
            return;
        }
        const std::string diff = trace::BoardDifference(keeper.boards[next], board);
        // Only the first difference is kept, as one wrong change usually spoils the boards after
        // it.
        if (!diff.empty() && firstDifference.empty()) {
            firstDifference = "at moment " + std::to_string(next) + " (" + type + ", turn " + std::to_string(board.turn) + "): " + diff;
        }
        ++next;
    });
    // Removed ahead of the checks below, so a failing one does not leave the file behind.
    std::remove(path);
    ASSERT_EQ(broken, "");
    EXPECT_EQ(firstDifference, "");
    EXPECT_EQ(next, keeper.boards.size());
    EXPECT_EQ(summary.end, "NORMAL");
    EXPECT_EQ(summary.board.turn, NBR_TURNS);

    // The end: what stays on the board (players have left it) and the report's result and table.
    trace::Board final = summary.board;
    final.players.clear();
    EXPECT_EQ(trace::BoardDifference(keeper.last, final), "");
    const trace::Board& t = summary.board;
    // Equal points make black the winner, so 40 against 40 expects BLACK.
    const CampEn winner = t.points[WHITE] > t.points[BLACK] ? WHITE : BLACK;
    EXPECT_EQ(summary.winner, winner == WHITE ? "WHITE" : "BLACK");
    const std::vector<std::string> lines = Lines(out);
    const char* campWord[] = {"White ", "Black "};
    for (CampEn camp : {WHITE, BLACK}) {
        const auto& p = t.scored[camp];
        char row[128];
        // The widths must match the report's table exactly, because the row is searched for as a
        // whole line. The six counts are points per kind, followed by the total.
        std::snprintf(row, sizeof row, "%s%8u%8u%6u%8u%7u%9u%7u", campWord[camp], p[APPLE], p[EATER], p[EXPLORER],
                      p[GHOST], p[BONUS], p[MINE], t.points[camp]);
        EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row << "\n" << out;
    }
}

INSTANTIATE_TEST_SUITE_P(AllPairings, TraceRebuild, testing::ValuesIn(AllMatches()),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             // Joined with underscores, since gtest allows only letters, digits
                             // and underscores in these names, and each name must be unique.
                             return std::string(TEAM_CODES[info.param.white]) + "_" + TEAM_CODES[info.param.black] +
                                    "_arena" + std::to_string(info.param.arena);
                         });

}  // namespace

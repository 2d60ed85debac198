// The drawing checks of the interface's PlayGLIM: every fault reported in drawing order with its
// exact text, a faulty drawing never reaching the engine, a sound one always reaching it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "interface/GLIMInterface.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"

using namespace glim;

namespace {

using Rows = std::vector<std::string>;

// Puts `c` on the cell (x, y) of the drawing.
Rows& Put(Rows& rows, int x, int y, char c) {
    // Cells count from 1, with x the row and y the column, and sit on the odd indices between the
    // wall rows and columns: cell (2, 3) is rows[3][5]. A coordinate of 0 would index outside the
    // drawing.
    rows[2 * x - 1][2 * y - 1] = c;
    return rows;
}

// Unlike the shared fixture's configuration, the rest of the array stays NUL, so that short and
// missing rows show as they would in a drawing read from a file.
GameConfRc Conf(const Rows& rows, bool plElFromInput, std::optional<CARDINAL> h = {}, std::optional<CARDINAL> w = {}) {
    GameConfRc conf{};
    // Whatever does not fit is cut off silently, and the last column is never written, so that
    // each row keeps a closing NUL.
    for (std::size_t r = 0; r < rows.size() && r < DRAWING_ROWS; ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < DRAWING_COLS - 1; ++c) conf.arena[r][c] = rows[r][c];
    // Without an explicit size, the drawing gives it: 5 rows of 7 characters make 5 / 2 = 2 by 7 /
    // 2 = 3 cells. Only the first row's length counts, so a short row further down does not shrink
    // the arena. The fallback is evaluated even when a size is passed, so `rows` must not be
    // empty.
    conf.arenaHeight = h.value_or(static_cast<CARDINAL>(rows.size() / 2));
    conf.arenaWidth = w.value_or(static_cast<CARDINAL>(rows[0].size() / 2));
    conf.plElFromInput = plElFromInput;
    conf.gameNbr = 5;
    return conf;
}

// A behaviour procedure that makes no move. It takes over the view list and frees it node by node,
// reading `next` before the node is deleted.
MoveRc* StandStill(PropRc, ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    return nullptr;
}
// Counts the initTeam calls of both teams together, as the sign that a match was started: 0 after
// a refused drawing, 2 after a sound one.
int gInitCalls = 0;
void CountInit(CampEn, StringAr) { ++gInitCalls; }
void NoEnd(bool) {}

// Builds a team with a procedure for every player kind from EATER to EXPLORER, then takes away the
// ghost's or the hunter's, which the checks must notice if that player is drawn.
TeamRc Team(const char* name, bool withGhost = true, bool withHunter = true) {
    TeamRc t{};
    t.name = MakeString(name);
    for (int k = EATER; k <= EXPLORER; ++k) t.players[k] = StandStill;
    if (!withGhost) t.players[GHOST] = nullptr;
    if (!withHunter) t.players[HUNTER] = nullptr;
    t.initTeam = CountInit;
    t.endTeam = NoEnd;
    return t;
}

const std::string STOPPED = "Error in input: PlayGLIM stopped\n";
const std::string AT = "Error reading arena at row ";

// Runs the checks on `conf`; returns the console output.
std::string Check(const GameConfRc& conf, const TeamRc& white, const TeamRc& black) {
    // InitEngine is left to the caller, so that a test can set engine variables between that call
    // and this one and see afterwards whether they were touched.
    InitStandardLib();
    SetKeyScript("");
    gInitCalls = 0;
    StartConsoleCapture();
    PlayGLIM(conf, test::HeadlessMode(), white, black);
    return StopConsoleCapture();
}

struct FaultCase {
    const char* name;
    Rows rows;
    bool plElFromInput;
    bool whiteHasGhost, whiteHasHunter;
    // Holds the fault lines alone, in drawing order; the test appends STOPPED before it compares.
    std::string expected;  // the whole console output, stop line included
};

class FaultyDrawing : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultyDrawing, EveryFaultReportedAndEngineNotStarted) {
    const FaultCase& c = GetParam();
    InitEngine();
    // Set after InitEngine and before the checks run, so that finding 77 again shows that the
    // refused drawing left the turn counter alone.
    gTurnCtr = 77;  // the engine's state must stay as it is
    const std::string out = Check(Conf(c.rows, c.plElFromInput), Team("W", c.whiteHasGhost, c.whiteHasHunter), Team("B"));
    EXPECT_EQ(out, c.expected + STOPPED);
    EXPECT_EQ(gInitCalls, 0);
    EXPECT_EQ(gTurnCtr, 77u);
    EXPECT_EQ(gPls, nullptr);
    EXPECT_EQ(gOutcome.end, MatchEndEn::DRAWING_REFUSED);

    // The checks on their own give the same verdict with the same lines.
    StartConsoleCapture();
    // Called directly, CheckDrawing prints the stop line too, not just the faults.
    EXPECT_FALSE(CheckDrawing(Conf(c.rows, c.plElFromInput), Team("W", c.whiteHasGhost, c.whiteHasHunter), Team("B")));
    EXPECT_EQ(StopConsoleCapture(), c.expected + STOPPED);
    EXPECT_EQ(gInitCalls, 0);
}

// The sound drawing of 2 by 3 cells that most cases damage in one place. The corner cells of the
// top row are white's home and those of the bottom row black's, so 'a' stands in the middle
// column, where an element is allowed.
Rows Example() {
    return {"+-+-+-+", "|E a  |", "+ +-+ +", "|g  |e|", "+-+-+-+"};
}

// Takes raw indices from 0, walls included, unlike Put. `rows` is a copy, so calls can be nested
// to make several changes and Example() itself stays sound.
Rows With(Rows rows, int r, int c, char ch) {
    rows[r][c] = ch;
    return rows;
}

// Read row by row, the hunters are at (3, 1), (3, 5) and (5, 3) of the drawing. The first is
// accepted and each later one gets its own line. The two ghosts must bring no fault, as only
// hunters are limited to one here.
Rows ThreeWhiteHunters() {
    Rows rows = test::OpenArena(3, 4);
    Put(rows, 2, 1, 'H');
    Put(rows, 2, 3, 'H');
    Put(rows, 3, 2, 'H');
    Put(rows, 1, 2, 'G');
    Put(rows, 1, 3, 'G');
    return rows;
}

// The hunter at row 1, col 3 lacks only its procedure, yet it still counts as the first, so the
// one at row 3, col 1 is also one too many. The faults of one cell come in a fixed order:
// procedure, number, home.
Rows HunterFaultedThreeWays() {
    Rows rows = test::OpenArena(2, 3);
    Put(rows, 1, 2, 'H');
    Put(rows, 2, 1, 'H');  // black's home cell, a second hunter, and the team has no hunter procedure
    return rows;
}

// The three flags of each case are plElFromInput, whiteHasGhost and whiteHasHunter.
// FaultsInDrawingOrder makes its changes in rows 4, 0 and 3, but expects them reported as 0, 3, 4.
// WhiteEaterOnBlackHome first blanks the eater at (1, 1), so that the misplaced one is the only
// white eater. A row that ends early gives a single line, at the first missing character, and
// nothing for the rest of that row; the 7 expected characters are 2 * 3 + 1.
INSTANTIATE_TEST_SUITE_P(
    DrawingCheck, FaultyDrawing,
    testing::Values(
        FaultCase{"OpeningInTopFrame", With(Example(), 0, 3, ' '), true, true, true,
                  AT + "0, col 3: expected a '-'\n"},
        FaultCase{"CornerNotPlus", With(Example(), 2, 4, '-'), true, true, true,
                  AT + "2, col 4: expected a '+'\n"},
        FaultCase{"PlusInInnerWallRow", With(Example(), 2, 1, '+'), true, true, true,
                  AT + "2, col 1: expected a '-' or a ' '\n"},
        FaultCase{"PlusInInnerWallColumn", With(Example(), 1, 2, '+'), true, true, true,
                  AT + "1, col 2: expected a '|' or a ' '\n"},
        FaultCase{"OpeningInSideFrame", With(Example(), 3, 6, ' '), true, true, true,
                  AT + "3, col 6: expected a '|'\n"},
        FaultCase{"BonusOnBlackHome", With(Example(), 3, 1, 'b'), true, true, true,
                  AT + "3, col 1: element 'b' is in home cell!\n"},
        FaultCase{"AppleOnWhiteHomeRightCorner", With(Example(), 1, 5, 'a'), true, true, true,
                  AT + "1, col 5: element 'a' is in home cell!\n"},
        FaultCase{"MineOnWhiteHome", With(Example(), 1, 1, 'm'), true, true, true,
                  AT + "1, col 1: element 'm' is in home cell!\n"},
        FaultCase{"WhiteEaterOnBlackHome", With(With(Example(), 1, 1, ' '), 3, 5, 'E'), true, true, true,
                  AT + "3, col 5: White Eater is in opponant home cell!\n"},
        FaultCase{"BlackHunterOnWhiteHome", With(Example(), 1, 1, 'h'), true, true, true,
                  AT + "1, col 1: Black Hunter is in opponant home cell!\n"},
        FaultCase{"InvalidCellCharacter", With(Example(), 1, 3, 'z'), true, true, true,
                  AT + "1, col 3: expected one of <EXHGexghbma >\n"},
        FaultCase{"InvalidCellCharacterWithoutLetters", With(Example(), 3, 3, 'Q'), false, true, true,
                  AT + "3, col 3: expected one of <EXHGexghbma >\n"},
        FaultCase{"SecondAndThirdHunter", ThreeWhiteHunters(), true, true, true,
                  AT + "3, col 5: more than one White Hunter \n" + AT + "5, col 3: more than one White Hunter \n"},
        FaultCase{"GhostWithoutProcedure", With(Example(), 1, 3, 'G'), true, false, true,
                  AT + "1, col 3: White Ghost without behaviour proc given!\n"},
        FaultCase{"OneCellThreeFaults", HunterFaultedThreeWays(), true, true, false,
                  AT + "1, col 3: White Hunter without behaviour proc given!\n" +
                  AT + "3, col 1: White Hunter without behaviour proc given!\n" +
                  AT + "3, col 1: more than one White Hunter \n" +
                  AT + "3, col 1: White Hunter is in opponant home cell!\n"},
        FaultCase{"FaultsInDrawingOrder", With(With(With(Example(), 4, 2, ' '), 0, 1, '='), 3, 3, '?'), true, true, true,
                  AT + "0, col 1: expected a '-'\n" + AT + "3, col 3: expected one of <EXHGexghbma >\n" +
                  AT + "4, col 2: expected a '+'\n"},
        // Drawings from outside the program: a row that ends early, rows that are missing.
        FaultCase{"ShortRow", With(Example(), 3, 4, '\0'), true, true, true,
                  AT + "3, col 4: row ends here, expected 7 characters\n"},
        FaultCase{"MissingRows", Rows{"+-+-+-+", "|E a  |", "+ +-+ +", "", ""}, true, true, true,
                  AT + "3, col 0: row ends here, expected 7 characters\n" +
                  AT + "4, col 0: row ends here, expected 7 characters\n"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

struct SoundCase {
    const char* name;
    Rows rows;
    bool plElFromInput;
};

class SoundDrawing : public testing::TestWithParam<SoundCase> {};

// The counterpart of the faulty cases: the match must run to a normal end, and the checks alone
// must then print nothing.
TEST_P(SoundDrawing, StartsTheEngine) {
    const SoundCase& c = GetParam();
    InitEngine();
    const std::string out = Check(Conf(c.rows, c.plElFromInput), Team("W"), Team("B"));
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // rfind with position 0 can match only at the very start, so this tests that the output begins
    // with the line.
    EXPECT_EQ(out.rfind("Start PlayGLIM\n", 0), 0u) << out;
    EXPECT_EQ(gInitCalls, 2);
    EXPECT_EQ(gOutcome.end, MatchEndEn::NORMAL);

    // The checks on their own pass it silently, without calling any team code.
    gInitCalls = 0;
    StartConsoleCapture();
    EXPECT_TRUE(CheckDrawing(Conf(c.rows, c.plElFromInput), Team("W"), Team("B")));
    EXPECT_EQ(StopConsoleCapture(), "");
    EXPECT_EQ(gInitCalls, 0);
}

// Two ghosts of one team are allowed, and the black eater stands in the bottom right corner, its
// own home, which is no fault either.
Rows TwoWhiteGhostsAndBlackEaterAtHome() {
    Rows rows = test::OpenArena(3, 3);
    Put(rows, 2, 1, 'G');
    Put(rows, 2, 2, 'G');
    Put(rows, 3, 3, 'e');
    return rows;
}

// With letters in use this drawing would have three kinds of fault: an eater on the opponent's
// home, a second white hunter and an apple on a home cell. With plElFromInput false only the
// characters themselves are checked, and all of these are valid.
Rows OnlyCharactersCheckedWithoutLetters() {
    Rows rows = test::OpenArena(3, 3);
    Put(rows, 3, 1, 'E');  // a white eater on black's home
    Put(rows, 2, 2, 'H');
    Put(rows, 2, 3, 'H');
    Put(rows, 1, 1, 'a');
    return rows;
}

// OneCell and Largest are the two ends of the accepted size, 1 by 1 and 10 by 20.
INSTANTIATE_TEST_SUITE_P(
    DrawingCheck, SoundDrawing,
    testing::Values(SoundCase{"Example", Example(), true},
                    SoundCase{"TwoGhostsAndOwnHome", TwoWhiteGhostsAndBlackEaterAtHome(), true},
                    SoundCase{"LettersIgnored", OnlyCharactersCheckedWithoutLetters(), false},
                    SoundCase{"OneCell", test::OpenArena(1, 1), false},
                    SoundCase{"Largest", test::OpenArena(10, 20), false}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST(DrawingCheck, SameTeamWarnsAndWaitsForOneKeyEvenWhenFaulty) {
    InitStandardLib();
    InitEngine();
    // Two keys are scripted so that the second can show how many were taken. PlayGLIM is called
    // directly because Check would replace this script.
    SetKeyScript("xy");
    StartConsoleCapture();
    PlayGLIM(Conf(With(Example(), 0, 1, ' '), true), test::HeadlessMode(), Team("Twins"), Team("Twins"));
    const std::string out = StopConsoleCapture();
    // The warning and its key come before the drawing is checked, so the fault line follows them.
    EXPECT_EQ(out,
              "WARNING!! The same team (Twins) will play against itself!\n"
              "This is possible, but be aware that they will use the same global variables...\n"
              "Press any key to continue and see a strange match\n" +
                  AT + "0, col 1: expected a '-'\n" + STOPPED);
    EXPECT_EQ(ReadKey(), 'y');  // exactly one key was taken
}

TEST(DrawingCheck, NamesOfFiftyCharactersCompareInFull) {
    const std::string fifty(50, 'N');
    TeamRc a = Team(fifty.c_str()), b = Team(fifty.c_str());
    const GameConfRc faulty = Conf(With(Example(), 0, 1, ' '), true);
    InitEngine();
    SetKeyScript("");
    StartConsoleCapture();
    PlayGLIM(faulty, test::HeadlessMode(), a, b);
    EXPECT_EQ(StopConsoleCapture().rfind("WARNING!! The same team (" + fifty + ") will", 0), 0u);

    // Index 49 is the 50th character. A comparison that stopped one character earlier would still
    // take the names as equal and print the warning.
    b.name[49] = 'M';  // differs only in the last character
    StartConsoleCapture();
    PlayGLIM(faulty, test::HeadlessMode(), a, b);
    EXPECT_EQ(StopConsoleCapture().find("WARNING"), std::string::npos);
}

TEST(DrawingCheck, SizeOutsideTheArrayIsRefusedBeforeAnythingIsRead) {
    struct Size {
        CARDINAL h, w;
    };
    // One step outside each limit, then a size above the signed 32-bit range, which the message
    // must still print as a positive number.
    for (Size s : {Size{0, 3}, Size{11, 3}, Size{2, 0}, Size{2, 21}, Size{4000000000u, 4000000000u}}) {
        InitEngine();
        // 3 and 4 match neither the example's own 2 by 3 nor the height and width of any size
        // tried, so a refused size that was stored anyway would show.
        gArenaHeight = 3;
        gArenaWidth = 4;
        // The drawing itself is sound, so the size line must be the only fault reported.
        const std::string out = Check(Conf(Example(), true, s.h, s.w), Team("W"), Team("B"));
        EXPECT_EQ(out, "Error in arena size: " + std::to_string(s.h) + " rows by " + std::to_string(s.w) +
                           " columns, expected 1 to 10 rows by 1 to 20 columns\n" + STOPPED);
        EXPECT_EQ(gArenaHeight, 3u);
        EXPECT_EQ(gArenaWidth, 4u);
        EXPECT_EQ(gInitCalls, 0);
    }
}

TEST(DrawingCheck, SetsTheEngineArenaSizeEvenWhenFaulty) {
    InitEngine();
    Check(Conf(With(Example(), 0, 1, ' '), true), Team("W"), Team("B"));
    // Unlike a refused size, a size within the limits is stored before the faults stop the match:
    // the engine holds the example's 2 by 3 although the top frame is broken.
    EXPECT_EQ(gArenaHeight, 2u);
    EXPECT_EQ(gArenaWidth, 3u);
}

}  // namespace

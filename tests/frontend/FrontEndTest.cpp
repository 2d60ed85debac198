// The front end: defaults, the four arenas, the command line and GLIM_MODE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"

using namespace glim;
using namespace glim::frontend;

namespace {

// Every code gets a record, so that the command line's reading does not depend on which teams
// are built.
void RegisterEveryCode() {
    for (int code = 0; code < NBR_TEAMS; ++code) {
        // Only the name is filled in. For the command line it matters whether an entry holds a
        // record at all, which is why a later test takes entries away with reset().
        TeamRc t{};
        t.name = MakeString(("team " + std::to_string(code)).c_str());
        gTeams[static_cast<std::size_t>(code)] = t;
    }
}

TEST(FrontEnd, DefaultsAfterStart) {
    InitFrontEnd();
    EXPECT_EQ(gWhite, KWS);
    EXPECT_EQ(gBlack, VL);
    // Written with its namespace because glim has a gArena of its own, and with both namespaces
    // opened the bare name could be ambiguous.
    EXPECT_EQ(frontend::gArena, 1u);

    EXPECT_FALSE(mode.pushEnterToContinue);
    EXPECT_FALSE(mode.showPlByPl);
    EXPECT_FALSE(mode.showDetails);
    EXPECT_FALSE(mode.showArenaInTextMode);
    EXPECT_FALSE(mode.dontShowGUI);
    EXPECT_TRUE(mode.onlyShowStatistics);
    // The comparison is exact, so the f is needed: 0.2 as a double is not equal to the nearest
    // float.
    EXPECT_EQ(mode.GUI_RefreshInterval, 0.2f);
    EXPECT_TRUE(mode.realRandom);
    for (int camp = WHITE; camp <= BLACK; ++camp)
        for (int kind = EATER; kind <= EXPLORER; ++kind) EXPECT_FALSE(mode.playInteractively[camp][kind]);
    EXPECT_FALSE(mode.dontPushEnterToFinish);
    EXPECT_FALSE(mode.fullChaos);
}

// The registry's table names each team as the team names itself, and the records come from it.
TEST(FrontEnd, RegistryTableMatchesTheTeams) {
    const auto teams = InitTeams();
    for (const RegistryEntryRc& e : TEAM_REGISTRY) {
        // Holds in both directions: a team with an init function must have a record, and one
        // without must have none. Entries without a record are then skipped, since there is no
        // name to compare.
        ASSERT_EQ(teams[e.number].has_value(), e.init != nullptr) << e.code;
        if (!teams[e.number]) continue;
        EXPECT_STREQ(teams[e.number]->name.data(), e.name) << e.code;
        EXPECT_STREQ(TEAM_CODES[e.number], e.code);
    }
}

TEST(FrontEnd, BuiltInArenas) {
    InitFrontEnd();
    struct Expected {
        CARDINAL h, w, gameNbr;
        const char* row1;
        const char* lastRow;
    };
    // Height and width count cells, while the drawing has a character row or column for each wall
    // line as well. An arena of 8 by 10 is therefore drawn in 17 rows of 21 characters, and its
    // last row has index 16, which is 2 * h.
    const Expected expected[NBR_ARENAS] = {
        {8, 10, 34, "|E     g           H|", "+-+-+-+-+-+-+-+-+-+-+"},
        {9, 13, 46, "|    a                |   |", "+-+-+-+-+-+-+-+-+-+-+-+-+-+"},
        {10, 18, 27, "|       |       |                   |", "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+"},
        {10, 20, 27, "|       | |                       |     |", "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+"},
    };
    for (CARDINAL i = 0; i < NBR_ARENAS; ++i) {
        const GameConfRc& a = arenas[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("arena " + std::to_string(i));
        EXPECT_EQ(a.arenaHeight, e.h);
        EXPECT_EQ(a.arenaWidth, e.w);
        EXPECT_EQ(a.gameNbr, e.gameNbr);
        EXPECT_FALSE(a.plElFromInput);
        EXPECT_STREQ(a.arena[1], e.row1);
        EXPECT_STREQ(a.arena[2 * e.h], e.lastRow);
        // Every drawing row holds exactly 2W+1 characters and a NUL; the rows after it are NUL.
        for (CARDINAL r = 0; r < DRAWING_ROWS; ++r) {
            // The length is bounded by DRAWING_COLS, so a row without a NUL is reported as too
            // long instead of being read past its end. For arena 0, rows 0 to 16 must give 21 and
            // all later rows 0.
            const std::size_t len = strnlen(a.arena[r], DRAWING_COLS);
            EXPECT_EQ(len, r <= 2 * e.h ? 2 * e.w + 1 : 0u) << "row " << r;
            for (std::size_t c = len; c < DRAWING_COLS; ++c) EXPECT_EQ(a.arena[r][c], '\0');
        }
    }
    // A few characters deep inside the drawings, checked against the tables.
    EXPECT_STREQ(arenas[0].arena[9], "|e x   X   m m      |");
    // Odd rows show cells and even rows the walls between them: row 12 lies between cell rows 6
    // and 7, while row 19 further down is cell row 10.
    EXPECT_STREQ(arenas[1].arena[12], "+ + + + + +-+ +-+-+ + +-+ +");
    EXPECT_STREQ(arenas[2].arena[19], "|g          |   |b b|b b b b b      |");
    EXPECT_STREQ(arenas[3].arena[16], "+ + + + +-+-+ + + + + + + + + + + + + + +");
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;  // without the program name
    // The choices expected after reading. Where an argument is refused, this is the default that
    // InitFrontEnd left in place.
    TeamEn white, black;
    CARDINAL arena;
    std::string output;
};

class ReadArgsTable : public testing::TestWithParam<ArgsCase> {};

TEST_P(ReadArgsTable, SetsChoicesAndReportsBadArguments) {
    const ArgsCase& c = GetParam();
    InitFrontEnd();
    RegisterEveryCode();
    // The pointers refer to the strings inside the test parameter, which outlive the call. No null
    // pointer closes the array, so its size is passed as the argument count.
    std::vector<const char*> argv{"glim"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    // Capture begins only now, so the compared text holds nothing but what ReadArgs prints.
    StartConsoleCapture();
    ReadArgs(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(StopConsoleCapture(), c.output);
    EXPECT_EQ(gWhite, c.white);
    EXPECT_EQ(gBlack, c.black);
    EXPECT_EQ(frontend::gArena, c.arena);
}

// Only the first character of an argument counts, taken as its distance from '0': "23" gives 2,
// ':' follows '9' and gives 10, and '/' gives -1. Each argument is judged alone, so a refused one
// keeps its default while the others still apply: "9", "1" leaves White at KWS and sets Black to
// KWS. Arguments after the arena are reported whatever they contain, and the arena message has no
// line end.
INSTANTIATE_TEST_SUITE_P(
    FrontEnd, ReadArgsTable,
    testing::Values(
        ArgsCase{"NoArguments", {}, KWS, VL, 1, ""},
        ArgsCase{"RovaldersNequinArena0", {"3", "6", "0"}, RV, NQ, 0, ""},
        ArgsCase{"WhiteOutOfRange", {"9", "1"}, KWS, KWS, 1, "Invalid white team!!\n"},
        ArgsCase{"ArenaOutOfRangeHasNoLineEnd", {"1", "1", "7"}, KWS, KWS, 1, "Invalid arena"},
        ArgsCase{"FourthAndFifthArgument", {"0", "0", "0", "0", "0"}, KWR, KWR, 0,
                 "Invalid 3th option!!\nInvalid 4th option!!\n"},
        ArgsCase{"OnlyFirstDigitCounts", {"23", "6abc", "35"}, KWM, NQ, 3, ""},
        ArgsCase{"ColonIsTen", {":", ":", ":"}, KWS, VL, 1, "Invalid white team!!\nInvalid black team!!\nInvalid arena"},
        ArgsCase{"EmptyAndBelowZero", {"", "/", " "}, KWS, VL, 1,
                 "Invalid white team!!\nInvalid black team!!\nInvalid arena"},
        ArgsCase{"NonAsciiFirstByte", {"\xc3\xa9", "\xff"}, KWS, VL, 1, "Invalid white team!!\nInvalid black team!!\n"},
        ArgsCase{"ArenaFourIsOutOfRange", {"8", "2", "4"}, DH, KWM, 1, "Invalid arena"},
        ArgsCase{"BadBlackKeepsGoodWhite", {"5", "-1", "2", "x"}, FZ, VL, 2,
                 "Invalid black team!!\nInvalid 3th option!!\n"},
        ArgsCase{"VeryLongArguments", {std::string("4").append(5000, 'z'), std::string(300, '6'), std::string("2").append(99, '\xfe')},
                 TP, NQ, 2, ""}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

TEST(FrontEnd, CodeOfATeamNotBuiltIsOutOfRange) {
    InitFrontEnd();
    RegisterEveryCode();
    // Codes 3 and 0 are within the range of the table but now have no record, so they are refused
    // like a number that is too large. The arena after them is still read.
    gTeams[RV].reset();
    gTeams[KWR].reset();
    const char* argv[] = {"glim", "3", "0", "2"};
    StartConsoleCapture();
    ReadArgs(4, argv);
    EXPECT_EQ(StopConsoleCapture(), "Invalid white team!!\nInvalid black team!!\n");
    EXPECT_EQ(gWhite, KWS);
    EXPECT_EQ(gBlack, VL);
    EXPECT_EQ(frontend::gArena, 2u);
}

// ---------------------------------------------------------------------------------------------
// GLIM_MODE.

GameModeRc Defaults() {
    // Resets the global mode and hands out a copy, so the override tests change their own record
    // and do not affect one another.
    InitFrontEnd();
    return mode;
}

struct ModeCase {
    const char* name;
    const char* text;
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // compare has to come in as before and after.
    void (*expect)(const GameModeRc& before, const GameModeRc& after);
};

class ModeOverrides : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeOverrides, Apply) {
    const GameModeRc before = Defaults();
    GameModeRc after = before;
    std::string error;
    // Stops the test on a refusal and shows its reason, because comparing the fields would then
    // tell nothing more.
    ASSERT_TRUE(ApplyModeOverrides(GetParam().text, after, error)) << error;
    EXPECT_EQ(error, "");
    GetParam().expect(before, after);
}

// Compares field by field. A field added to GameModeRc must be added here too, or the tests that
// expect an unchanged mode will not notice a change in it.
bool SameMode(const GameModeRc& a, const GameModeRc& b) {
    for (int camp = WHITE; camp <= BLACK; ++camp)
        for (int kind = EATER; kind <= EXPLORER; ++kind)
            if (a.playInteractively[camp][kind] != b.playInteractively[camp][kind]) return false;
    return a.pushEnterToContinue == b.pushEnterToContinue && a.showPlByPl == b.showPlByPl &&
           a.showDetails == b.showDetails && a.showArenaInTextMode == b.showArenaInTextMode &&
           a.dontShowGUI == b.dontShowGUI && a.onlyShowStatistics == b.onlyShowStatistics &&
           a.GUI_RefreshInterval == b.GUI_RefreshInterval && a.realRandom == b.realRandom &&
           a.dontPushEnterToFinish == b.dontPushEnterToFinish && a.fullChaos == b.fullChaos;
}

INSTANTIATE_TEST_SUITE_P(
    FrontEnd, ModeOverrides,
    testing::Values(
        ModeCase{"Headless", "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish",
                 [](const GameModeRc& b, const GameModeRc& a) {
                     // Builds the expected record from the defaults and compares it whole, which
                     // also proves that the fields not named in the text keep their values.
                     GameModeRc e = b;
                     e.dontShowGUI = true;
                     e.realRandom = false;
                     e.dontPushEnterToFinish = true;
                     EXPECT_TRUE(SameMode(a, e));
                 }},
        ModeCase{"EveryFlagAndValueSpelling",
                 "pushEnterToContinue=1,showPlByPl=true,showDetails=TrUe,showArenaInTextMode,fullChaos=TRUE,"
                 "onlyShowStatistics=0,realRandom=false,dontShowGUI=FALSE,dontPushEnterToFinish=1",
                 [](const GameModeRc&, const GameModeRc& a) {
                     // A bare name means TRUE, as showArenaInTextMode shows, and the values are
                     // read without regard to case, so TrUe is accepted. The names themselves are
                     // case sensitive.
                     EXPECT_TRUE(a.pushEnterToContinue);
                     EXPECT_TRUE(a.showPlByPl);
                     EXPECT_TRUE(a.showDetails);
                     EXPECT_TRUE(a.showArenaInTextMode);
                     EXPECT_TRUE(a.fullChaos);
                     EXPECT_FALSE(a.onlyShowStatistics);
                     EXPECT_FALSE(a.realRandom);
                     EXPECT_FALSE(a.dontShowGUI);
                     EXPECT_TRUE(a.dontPushEnterToFinish);
                 }},
        ModeCase{"Interval", "GUI_RefreshInterval=0.05", [](const GameModeRc&, const GameModeRc& a) {
                     EXPECT_EQ(a.GUI_RefreshInterval, 0.05f);
                 }},
        ModeCase{"IntervalBounds", "GUI_RefreshInterval=10,GUI_RefreshInterval=0", [](const GameModeRc&, const GameModeRc& a) {
                     // Both ends of the range are accepted: a refused 10 would have failed the
                     // whole text before the 0 was applied.
                     EXPECT_EQ(a.GUI_RefreshInterval, 0.0f);  // the last item wins
                 }},
        ModeCase{"BlanksAndEmptyItems", " , dontShowGUI ,,\tfullChaos = TRUE ,", [](const GameModeRc&, const GameModeRc& a) {
                     // Blanks and tabs around items, names and values are dropped, and empty items
                     // between commas are skipped rather than refused.
                     EXPECT_TRUE(a.dontShowGUI);
                     EXPECT_TRUE(a.fullChaos);
                 }},
        ModeCase{"EmptyChangesNothing", "", [](const GameModeRc& b, const GameModeRc& a) { EXPECT_TRUE(SameMode(a, b)); }}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

struct BadModeCase {
    const char* name;
    const char* text;
    const char* item;     // as quoted in the error line
    const char* problem;
};

class BadModeItems : public testing::TestWithParam<BadModeCase> {};

TEST_P(BadModeItems, RefusedWithOneLineAndModeUnchanged) {
    const BadModeCase& c = GetParam();
    const GameModeRc before = Defaults();
    GameModeRc after = before;
    std::string error;
    EXPECT_FALSE(ApplyModeOverrides(c.text, after, error));
    // The whole line is compared: the offending item, its problem and the list of accepted names.
    // In the first case the good dontShowGUI comes before the bad item, so the quoted item shows
    // which one was at fault.
    EXPECT_EQ(error, std::string("glim: GLIM_MODE item '") + c.item + "': " + c.problem + "; accepted: " +
                         AcceptedModeNames());
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(SameMode(after, before));  // nothing of a bad setting is applied, not even its good items
}

constexpr const char* NOT_BOOL = "the value must be TRUE, FALSE, 1 or 0";
constexpr const char* NOT_SECONDS = "the value must be a number of seconds from 0 to 10";

// Unlike a flag, the interval has no meaning without a value. The nan case matters because every
// ordered comparison with NaN is false, so a check asking only for less than 0 or more than 10
// would let it through. A control character is quoted as '?', which keeps the message on one line,
// and playInteractively has an explanation of its own instead of "unknown name".
INSTANTIATE_TEST_SUITE_P(
    FrontEnd, BadModeItems,
    testing::Values(
        BadModeCase{"UnknownName", "dontShowGUI,showEverything", "showEverything", "unknown name"},
        BadModeCase{"NamesAreCaseSensitive", "dontshowgui", "dontshowgui", "unknown name"},
        BadModeCase{"BadBoolean", "realRandom=yes", "realRandom=yes", NOT_BOOL},
        BadModeCase{"EmptyBoolean", "fullChaos=", "fullChaos=", NOT_BOOL},
        BadModeCase{"BareInterval", "GUI_RefreshInterval", "GUI_RefreshInterval", NOT_SECONDS},
        BadModeCase{"NegativeInterval", "GUI_RefreshInterval=-0.05", "GUI_RefreshInterval=-0.05", NOT_SECONDS},
        BadModeCase{"NanInterval", "GUI_RefreshInterval=nan", "GUI_RefreshInterval=nan", NOT_SECONDS},
        BadModeCase{"AbsurdInterval", "GUI_RefreshInterval=1e9", "GUI_RefreshInterval=1e9", NOT_SECONDS},
        BadModeCase{"TrailingGarbage", "GUI_RefreshInterval=0.1s", "GUI_RefreshInterval=0.1s", NOT_SECONDS},
        BadModeCase{"PlayInteractivelyStaysWithTheKeys", "playInteractively", "playInteractively",
                    "players are handed to the arrow keys with the key i during the match"},
        BadModeCase{"ControlCharactersQuotedSafely", "bad\nname", "bad?name", "unknown name"}),
    [](const testing::TestParamInfo<BadModeCase>& info) { return std::string(info.param.name); });

TEST(FrontEnd, AcceptedNamesListEveryField) {
    const std::string names = AcceptedModeNames();
    for (const char* n : {"pushEnterToContinue", "showPlByPl", "showDetails", "showArenaInTextMode", "dontShowGUI",
                          "onlyShowStatistics", "GUI_RefreshInterval", "realRandom", "dontPushEnterToFinish", "fullChaos"})
        EXPECT_NE(names.find(n), std::string::npos) << n;
    // playInteractively is a field of the mode but cannot be set through GLIM_MODE, so it must not
    // be offered in the list.
    EXPECT_EQ(names.find("playInteractively"), std::string::npos);
}

TEST(FrontEnd, BadModeEndsWithStatusTwoBeforeAnythingElse) {
    // The last argument 1 replaces a GLIM_MODE inherited from the shell. The first item is valid
    // and the second is not, so the whole setting is refused.
    ASSERT_EQ(setenv("GLIM_MODE", "dontShowGUI,realRandom=maybe", 1), 0);
    SetKeyScript("");
    char prog[] = "glim", bad[] = "9";  // a bad argument would print; it must not even be read
    // RunGLIM takes pointers to writable characters, so the arguments are arrays rather than
    // string literals.
    char* argv[] = {prog, bad};
    testing::internal::CaptureStderr();
    StartConsoleCapture();
    EXPECT_EQ(RunGLIM(2, argv), BAD_MODE_STATUS);
    EXPECT_EQ(StopConsoleCapture(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the beginning is compared here, since the full wording is covered by the BadModeItems
    // cases.
    EXPECT_EQ(err.rfind("glim: GLIM_MODE item 'realRandom=maybe': ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1);  // exactly one line
}

}  // namespace

/*
 * Plays whole GLIM matches without a window and checks the account that the engine prints, the
 * globals it leaves behind and the status with which a match that breaks off ends its process.
 * Scripted teams supply the moves and a key script stands in for the keyboard. Matches that run to
 * their end are captured in the test's own process, while those that end the process run in a
 * child whose output passes through a file. The key tests play no match: they hand keys straight
 * to CheckKey and look at gMode. Since gMode, gPlNow and the scripts are shared by the whole
 * process, each test sets up what it depends on before it acts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/fixtures/ConsoleCapture.h"
#include "tests/fixtures/ScriptedTeam.h"

using namespace glim;
using glim::test::Captured;
using glim::test::HeadlessMode;
using glim::test::MakeConf;
using glim::test::ScriptedTeam;

namespace {

// Cells sit at the odd columns and odd rows of the drawing, with room for a wall between
// neighbours: 17 characters by 11 lines give 8 columns by 5 rows of cells. No player or element
// letters are drawn.
const std::vector<std::string> kSmallArena{
    "+-+-+-+-+-+-+-+-+",
    "|               |",
    "+ + +-+ + + + + +",
    "|     |         |",
    "+ + + + + +-+ + +",
    "|               |",
    "+ + + + + + + + +",
    "|   |           |",
    "+ + + + + + + + +",
    "|               |",
    "+-+-+-+-+-+-+-+-+"};

// The reset comes first, so a test calls this before it scripts moves; a second match in the same
// test has to script them again.
TeamsAr ScriptedTeams() {
    glim::test::ResetScriptedTeam();
    return TeamsAr{ScriptedTeam("Whites", WHITE), ScriptedTeam("Blacks", BLACK)};
}

int CountLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    std::istringstream in(text);
    // rfind with position 0 can match only at the start of the line, so the comparison adds 1 or
    // 0. For "TURN 1\nTURN 2\n" and the prefix "TURN " the result is 2; the same words further
    // along a line do not count.
    for (std::string line; std::getline(in, line);) n += line.rfind(prefix, 0) == 0;
    return n;
}

// Runs `f` in a child process whose standard output goes to a file; gives the exit code and the
// output (the engine ends the process on failures and quit keys).
// One file per test, so that tests running side by side do not share it.
std::string ChildOutputPath() {
    // Parent and child work out the same path because both are in the same running test. The suite
    // name is not part of it, so death tests in different suites need different names.
    return ::testing::TempDir() + "glim_engine_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           ".txt";
}

void RedirectStdout() {
    // O_TRUNC matters when one test starts two children: the second starts with an empty file, so
    // the text of the first cannot satisfy its checks.
    const int fd = ::open(ChildOutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

// Called in the parent after EXPECT_EXIT, which waits for the child, so the file is complete by
// then. If the file cannot be opened the result is an empty string.
std::string ChildOutput() {
    std::ifstream in(ChildOutputPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The two Init calls come before the match. A test that wants to replace an engine rule spells out
// these steps itself, so that its change falls between InitEngine and PlayGLIM.
void PlayHeadless(const TeamsAr& teams, GameModeRc mode = HeadlessMode()) {
    InitStandardLib();
    InitEngine();
    PlayGLIM(MakeConf(kSmallArena, false, 3), mode, teams);
}

}  // namespace

TEST(Game, WholeMatchOfScriptedTeams) {
    TeamsAr teams = ScriptedTeams();
    // The white eater walks about; the others stand still or wander.
    glim::test::Script(WHITE, EATER, std::vector<std::string>(30, "DDRRUU"));
    // Thirty strings, one for each turn of the match.
    glim::test::Script(BLACK, GHOST, std::vector<std::string>(30, "UURRL"));
    glim::test::Script(WHITE, EXPLORER, std::vector<std::string>(30, "DDLLUU"));
    const std::string out = Captured([&] { PlayHeadless(teams); });
    EXPECT_EQ(out.rfind("Start PlayGLIM\nFinished Initialisation\n", 0), 0u) << out.substr(0, 200);
    EXPECT_EQ(CountLines(out, "TURN "), 30);
    EXPECT_EQ(CountLines(out, "Whites (WHITE) "), 30);
    EXPECT_NE(out.find("\nTURN 30\n"), std::string::npos);
    EXPECT_NE(out.find("These points are scored by:"), std::string::npos);
    // The engine leaves no player list behind after a match, while the turn counter keeps its last
    // value.
    EXPECT_EQ(gPls, nullptr);
    EXPECT_EQ(gTurnCtr, 30u);
    const auto& calls = glim::test::TeamCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "init White vs Blacks");
    EXPECT_EQ(calls[1], "init Black vs Whites");
    // The winner is not fixed here: the test takes it from the statistics and requires that both
    // end procedures were told results that agree with it.
    const bool whiteWon = gStatistics.winnerCamp == WHITE;
    EXPECT_EQ(calls[2], std::string("end White ") + (whiteWon ? "won" : "lost"));
    EXPECT_EQ(calls[3], std::string("end Black ") + (whiteWon ? "lost" : "won"));
    // Every eater turn was seen, with properties of the right player.
    const auto& seen = glim::test::Seen(WHITE, EATER);
    ASSERT_EQ(seen.size(), 30u);
    for (const auto& turn : seen) EXPECT_EQ(turn.prop.plType, EATER);

    // A replay with the same game number prints the same account.
    TeamsAr again = ScriptedTeams();
    glim::test::Script(WHITE, EATER, std::vector<std::string>(30, "DDRRUU"));
    glim::test::Script(BLACK, GHOST, std::vector<std::string>(30, "UURRL"));
    glim::test::Script(WHITE, EXPLORER, std::vector<std::string>(30, "DDLLUU"));
    // The whole text is compared, so a single differing step, score or comment in the replay makes
    // this fail.
    EXPECT_EQ(Captured([&] { PlayHeadless(again); }), out);
}

TEST(Game, FullChaosLetsEveryPlayerPlayOnce) {
    TeamsAr teams = ScriptedTeams();
    GameModeRc mode = HeadlessMode();
    mode.fullChaos = true;
    mode.showDetails = true;
    const std::string out = Captured([&] { PlayHeadless(teams, mode); });
    EXPECT_EQ(out.find("A player was forgotten."), std::string::npos);
    // Exactly 30 for a match of 30 turns: a player left out in some turn would give fewer, one
    // that played twice in a turn would give more.
    EXPECT_EQ(glim::test::Seen(WHITE, EATER).size(), 30u);
    EXPECT_EQ(glim::test::Seen(BLACK, HUNTER).size(), 30u);
    EXPECT_EQ(CountLines(out, "Whites (WHITE) "), 30);
}

TEST(Game, TextArenaAndWindowThatCannotOpen) {
    TeamsAr teams = ScriptedTeams();
    GameModeRc mode = HeadlessMode();
    // Asks for the display, which then cannot open because DISPLAY is removed below. The match has
    // to go on in text all the same.
    mode.dontShowGUI = false;
    mode.showArenaInTextMode = true;
    ::unsetenv("DISPLAY");
    const std::string out = Captured([&] { PlayHeadless(teams, mode); });
    EXPECT_NE(out.find("Could not open a graphical display for the game :-(\n"
                       "Please report display problems to the maintainers of the GLIM display (GLIMGui).\n"
                       "\n"
                       "Check whether you have the latest version of the game engine.\n"
                       "We fix bugs as we go\n"),
              std::string::npos)
        << out.substr(0, 600);
    // The flag is set even though the opening failed.
    EXPECT_TRUE(gInitGUI);
    // The arena at the start and after every turn.
    EXPECT_EQ(CountLines(out, "   1 2 3 4 5 6 7 8"), 31);
}

TEST(Game, PushEnterToContinueIsSwitchedOffByE) {
    // Teams without players, so that no step polls the keys meant for the prompt.
    glim::test::ResetScriptedTeam();
    TeamsAr teams{ScriptedTeam("Whites", WHITE, false, false, false, false),
                  ScriptedTeam("Blacks", BLACK, false, false, false, false)};
    GameModeRc mode = HeadlessMode();
    mode.pushEnterToContinue = true;
    // Turn 1: a key and a line end; turn 2: `e` switches the waiting off, then its line end.
    SetKeyScript("x\re\r");
    const std::string out = Captured([&] { PlayHeadless(teams, mode); });
    // The engine works on gMode, not on the local `mode`, which still has the flag set.
    EXPECT_FALSE(gMode.pushEnterToContinue);
    // One prompt in turn 1 and one in turn 2; the other 28 turns run without waiting.
    EXPECT_EQ(CountLines(out, "Any key to continue or (q)uit"), 2);
    EXPECT_EQ(CountLines(out, "Reset pushEnterToContinue"), 1);
    EXPECT_EQ(CountLines(out, "TURN "), 30);
}

TEST(Game, PlayerByPlayerWithoutKeyboard) {
    TeamsAr teams = ScriptedTeams();
    GameModeRc mode = HeadlessMode();
    mode.showPlByPl = true;
    mode.showDetails = true;
    mode.pushEnterToContinue = true;  // not asked for while showPlByPl is set
    const std::string out = Captured([&] { PlayHeadless(teams, mode); });
    // Each player's turn waits for a key (end of input answers at once) and is announced.
    const int turns = CountLines(out, "<<<<< ");
    // Two camps of four kinds give at least 8 players, so at least 240 announcements in 30 turns.
    EXPECT_GE(turns, 8 * 30);
    // If pushEnterToContinue were obeyed as well, there would be more prompts than announced
    // turns.
    EXPECT_EQ(CountLines(out, "Any key to continue or (q)uit"), turns);
    EXPECT_EQ(CountLines(out, "<<<<< White Eater  at "), 30);
    EXPECT_EQ(CountLines(out, "TURN "), 30);
}

TEST(Keys, CheckKeyTable) {
    InitEngine();
    gMode = HeadlessMode();
    // Without a current player `i` has nobody to switch, which is why its row in the table expects
    // no text.
    gPlNow = nullptr;
    struct Case {
        char key;
        const char* comment;
    };
    // The rows run in order on the same gMode, so each capital letter resets what the row before
    // it has set.
    const Case cases[] = {
        {'d', "Set showDetails\n"},           {'D', "Reset showDetails\n"},
        {'e', "Set pushEnterToContinue\n"},   {'E', "Reset pushEnterToContinue\n"},
        {'l', "Set showPlByPl\n"},            {'L', "Reset showPlByPl\n"},
        {'s', "Set onlyShowStatistics\n"},    {'S', "Reset onlyShowStatistics\n"},
        {'-', "Slower GUI animation\n"},      {'z', "(p)ause, (q)uit or e,L,d,s,+,-,i\n"},
        {'i', ""},                            {'p', "(p)ause, (q)uit or e,L,d,s,+,-,i\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Captured([&] { CheckKey(c.key, false, true); }), c.comment) << c.key;
    // With the last argument false, an unknown key does not bring up the help line.
    EXPECT_EQ(Captured([] { CheckKey('z', false, false); }), "");
    // The '-' row is the one that changes the pace, and it ran once, so the interval stands at one
    // step.
    EXPECT_FLOAT_EQ(gMode.GUI_RefreshInterval, GUI_REFRESH_STEP);
}

TEST(Keys, PauseWaitsForAKeyOtherThanP) {
    InitEngine();
    gMode = HeadlessMode();
    // `p` starts the pause, `P` does not end it, and `d` ends it and is then carried out as a key
    // of its own, so showDetails is set and no key is left over.
    SetKeyScript("pPd");
    EXPECT_EQ(Captured([] { CheckKey(' ', true, true); }), "Game PAUSED ... any key\nSet showDetails\n");
    EXPECT_TRUE(gMode.showDetails);
    EXPECT_FALSE(KeyPressed());
}

// Four steps of 0.05 from 0.2 leave a remainder of 32-bit arithmetic, not a pace: it counts as no
// pause, so a fifth '+' changes nothing and the pace never goes below 0.
TEST(Keys, FasterAnimationStopsAtNoPause) {
    InitEngine();
    gMode = HeadlessMode();
    gMode.GUI_RefreshInterval = 0.2f;
    StartConsoleCapture();
    for (int i = 0; i < 4; ++i) CheckKey('+', false, true);
    const std::string out = StopConsoleCapture();
    EXPECT_EQ(CountLines(out, "Faster GUI animation"), 4);
    // Compared exactly, not with EXPECT_FLOAT_EQ: a tiny remainder after 0.15, 0.1 and 0.05 would
    // still count as a pause.
    EXPECT_EQ(gMode.GUI_RefreshInterval, 0.0f);
    EXPECT_EQ(Captured([] { CheckKey('+', false, true); }), " \n");
    EXPECT_EQ(gMode.GUI_RefreshInterval, 0.0f);
    EXPECT_EQ(Captured([] { CheckKey('-', false, true); }), "Slower GUI animation\n");
    // Going slower starts again from a true 0, so one step gives 0.05.
    EXPECT_FLOAT_EQ(gMode.GUI_RefreshInterval, 0.05f);
}

TEST(Keys, ITogglesTheCurrentPlayer) {
    TeamsAr teams{ScriptedTeam("A", WHITE), ScriptedTeam("B", BLACK)};
    glim::test::LoadArena(glim::test::OpenArena(4, 4), false, &teams);
    // Looked up after LoadArena, which sets up the players. The flag that `i` switches belongs to
    // this camp and kind.
    gPlNow = glim::test::FindPl(BLACK, HUNTER);
    EXPECT_EQ(Captured([] { CheckKey('i', true, true); }), "Set current player interactive\n");
    EXPECT_TRUE(gMode.playInteractively[BLACK][HUNTER]);
    EXPECT_EQ(Captured([] { CheckKey('i', true, true); }), "Reset current player interactive\n");
    EXPECT_FALSE(gMode.playInteractively[BLACK][HUNTER]);
    EXPECT_EQ(Captured([] { CheckKey('I', true, false); }), "");
}

// ---------------------------------------------------------------------------------------------
// Ways out of a match: each ends the process with its own status.

using GameDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others, so the name is more than
// a label.
TEST(GameDeathTest, QuitKeyEndsWithStatusNine) {
    // The block runs in the child, so its scripts, keys and globals do not reach the parent, which
    // sees just the exit status and the file.
    EXPECT_EXIT(
        {
            RedirectStdout();
            TeamsAr teams = ScriptedTeams();
            glim::test::Script(WHITE, EATER, {"RR"});
            SetKeyScript("q");
            PlayHeadless(teams);
        },
        ::testing::ExitedWithCode(QUIT_STATUS), "");
    const std::string out = ChildOutput();
    // The quit key is read after turn 1 has been announced, so the account breaks off inside that
    // turn.
    EXPECT_NE(out.find("TURN 1\n"), std::string::npos);
    EXPECT_EQ(out.find("points against"), std::string::npos);
}

TEST(GameDeathTest, ExceptionInBehaviourIsReported) {
    EXPECT_EXIT(
        {
            RedirectStdout();
            TeamsAr teams = ScriptedTeams();
            glim::test::ScriptBehaviour(BLACK, HUNTER, [](const PropRc&) -> MoveRc* {
                throw std::runtime_error("the hunter gave up");
            });
            PlayHeadless(teams);
        },
        ::testing::ExitedWithCode(TEAM_FAILURE_STATUS), "");
    const std::string out = ChildOutput();
    EXPECT_NE(out.find("The GLIMEngine has detected an error in a behaviour procedure of Blacks!\n"), std::string::npos);
    EXPECT_NE(out.find(" type of the player is : Hunter \n"), std::string::npos);
    EXPECT_NE(out.find("Run-time error: the hunter gave up\n"), std::string::npos);
    // These words belong to the report of an engine failure; a team's exception must not be blamed
    // on the engine.
    EXPECT_EQ(out.find("GLIM engine!!"), std::string::npos);
    EXPECT_EQ(out.find("TURN 2"), std::string::npos);
}

// Recursion without end, which the compiler cannot see through.
int (*volatile gRecurse)(int);
// Each call holds at least the 256 bytes of `pad`, so a stack of 8 MiB is used up after at most
// 32768 calls, long before `n` could overflow. gRecurse has to be set before the first call.
int Recurse(int n) {
    volatile char pad[256];
    pad[0] = static_cast<char>(n);
    // Reading `pad` after the call returns keeps the frame in use, so the call cannot be turned
    // into a loop that needs no stack.
    return gRecurse(n + 1) + pad[0];
}

TEST(GameDeathTest, CrashesInTeamCodeAreReported) {
    // A null pointer written, and a stack overflow: both are reported naming the player.
    EXPECT_EXIT(
        {
            RedirectStdout();
            TeamsAr teams = ScriptedTeams();
            glim::test::ScriptBehaviour(WHITE, EXPLORER, [](const PropRc&) -> MoveRc* {
                *static_cast<volatile int*>(nullptr) = 1;
                return nullptr;
            });
            PlayHeadless(teams);
        },
        ::testing::ExitedWithCode(TEAM_FAILURE_STATUS), "");
    // Read before the second child starts, because that child empties the same file.
    std::string out = ChildOutput();
    EXPECT_NE(out.find("The GLIMEngine has detected an error in a behaviour procedure of Whites!\n"), std::string::npos);
    EXPECT_NE(out.find(" type of the player is : Explorer \n"), std::string::npos);
    EXPECT_NE(out.find("Run-time error: segmentation fault (SIGSEGV)"), std::string::npos);

    // A stack overflow is harder to report than the null write: a signal handler needs a stack of
    // its own, since the full one has no room for it.
    EXPECT_EXIT(
        {
            RedirectStdout();
            TeamsAr teams = ScriptedTeams();
            teams[BLACK].initTeam = [](CampEn, StringAr) {
                // Set in the child, so the pointer in the parent stays null.
                gRecurse = Recurse;
                Recurse(0);
            };
            PlayHeadless(teams);
        },
        ::testing::ExitedWithCode(TEAM_FAILURE_STATUS), "");
    out = ChildOutput();
    EXPECT_NE(out.find("The GLIMEngine has detected an error in the init team procedure of Blacks!\n"), std::string::npos);
}

TEST(GameDeathTest, EngineFailureIsReportedAsSuch) {
    // The replaced rule lives in the child's copy of the table and disappears with it, so later
    // tests keep the engine's own rule.
    EXPECT_EXIT(
        {
            RedirectStdout();
            TeamsAr teams = ScriptedTeams();
            glim::test::Script(WHITE, EATER, {"D"});
            InitStandardLib();
            InitEngine();
            // An engine rule that fails while the white eater steps onto the apple.
            gCollisionElPls[EATER][APPLE] = [](PlRc*, PosRc) -> bool { throw std::logic_error("broken rule"); };
            PlayGLIM(MakeConf({"+-+-+-+", "|E    |", "+ + + +", "|a    |", "+ + + +", "|    e|", "+-+-+-+"}, true, 3),
                     HeadlessMode(), teams);
        },
        ::testing::ExitedWithCode(ENGINE_FAILURE_STATUS), "");
    const std::string out = ChildOutput();
    EXPECT_NE(out.find("The GLIMEngine has detected an error! GLIM version 2.01\n" + std::string(37, '-') +
                       "\n The error was NOT in your code, but in the GLIM engine!! Signal this error to\n"),
              std::string::npos)
        << out;
    // The white eater starts at 1, 1 and its first script "D" takes it to the apple at 2, 1 in
    // turn 1. The rule throws before any apple is counted, hence #apples = 0 in the dump.
    EXPECT_NE(out.find(" The error occured in turn 1 during the move of White Eater \n"
                       " Dump of the all the properties of player:\n"
                       "White Eater #moves = 6 #apples = 0 \n\n"
                       "Run-time error: broken rule\n"),
              std::string::npos)
        << out;
}

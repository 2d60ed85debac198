// Plugin teams through the built glim-tournament, as an author meets them: libraries refused with
// one clear line, a plugin team in the standings whose recorded replay command reproduces its
// match, and plugin code that throws or crashes reported under its team's name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"
#include "tests/tools/TableTimingMask.h"

namespace {

using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::Spawn;
using plugin_test::Tournament;

// The runs give no team list, so the refusal has to come from loading the library. Comparing the
// whole of standard error proves that there is one line and no more, and empty standard output
// that no table was printed.
TEST(PluginLoading, EveryRefusedLibraryGetsOneLineAndNothingIsPlayed) {
    const std::string notALibrary = ::testing::TempDir() + "glim_not_a_library.so";
    {
        const int fd = ::open(notALibrary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // The 11 bytes are the ten characters of "plain text" and the newline. That is less than
        // an ELF header, which is why the loader's complaint expected below is "file too short"
        // and not one about a wrong format.
        ASSERT_EQ(::write(fd, "plain text\n", 11), 11);
        ::close(fd);
    }
    struct Case {
        std::string path;
        std::string expected;  // the line after "glim-tournament: plugin '<path>' "
    };
    // These texts are matched to the last character, so rewording a refusal in the program means
    // changing it here too. The mangled symbol stands for glim::NoSuchService(glim::PosRc), so a
    // change to that declaration's namespace or parameter type changes the expected line as well.
    const std::vector<Case> cases = {
        {Plugin("noentry"),
         "is not a team: it does not export the function glim_team_plugin (end the team's source with "
         "GLIM_TEAM_PLUGIN(YourInitProc))"},
        {Plugin("wrongabi"),
         "was built for team ABI version 999, this program loads version 1: rebuild it against this installation"},
        {Plugin("initcrash"), "crashed while loading or filling its team (Segmentation fault)"},
        {Plugin("unresolved"), "cannot be loaded: " + Plugin("unresolved") +
                                   ": undefined symbol: _ZN4glim13NoSuchServiceENS_5PosRcE"},
        {notALibrary, "cannot be loaded: " + notALibrary + ": file too short"},
        {::testing::TempDir() + "glim_no_such_plugin.so", "cannot be read (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RunRc run = Tournament({"--plugin", c.path, "--arenas", "1"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "glim-tournament: plugin '" + c.path + "' " + c.expected + "\n");
        EXPECT_EQ(run.out, "");
    }
    std::remove(notALibrary.c_str());
}

TEST(PluginLoading, APluginMayNotTakeABuiltInTeamsCodeOrBeGivenTwice) {
    const RunRc twice = Tournament({"--plugin", Plugin("wanderers"), "--plugin", Plugin("wanderers")});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "glim-tournament: plugin '" + Plugin("wanderers") + "' is given twice\n");

    // A copy of a plugin named like a built-in team's code.
    const std::string clash = ::testing::TempDir() + "libRV.so";
    // Copying changes the file name but not the code inside. The refusal below names the code
    // 'RV', taken from libRV.so, beside the unchanged team name 'Plugin Wanderers', so the clash
    // comes from the file name alone.
    ASSERT_EQ(Spawn({"cp", Plugin("wanderers"), clash}).status, 0);
    const RunRc run = Tournament({"--plugin", clash});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("its code 'RV' or its team name 'Plugin Wanderers' is already taken by RV (The Rovalders)"),
              std::string::npos)
        << run.err;
    std::remove(clash.c_str());
}

TEST(PluginTeams, APluginTeamIsRankedAndItsRecordedReplayReproducesTheMatch) {
    // One pairing on two arenas with both colours gives the 4 records expected below. With "--json
    // -" the records take standard output, so the table is looked for on standard error.
    const RunRc run = Tournament({"--plugin", Plugin("wanderers"), "--teams", "wanderers,KWR", "--arenas", "1,3",
                                "--no-self", "-j", "2", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Plugin Wanderers"), std::string::npos) << run.err;   // the table
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), 4u);
    for (const auto& r : records) EXPECT_EQ(r.at("outcome"), "normal") << r.dump();

    // The replay of a match with the plugin playing black, headless, from its recorded command.
    const auto& r = records.at(1);
    // The checks below rely on the plugin being black in the second record. This stops the test if
    // the order of the matches ever changes.
    ASSERT_EQ(r.at("black").at("code"), "wanderers");
    const std::string replay = r.at("replay");
    ASSERT_NE(replay.find("--plugin " + Plugin("wanderers")), std::string::npos) << replay;
    const std::string folder = std::string(GLIM_TOURNAMENT_PROGRAM).substr(0, std::string(GLIM_TOURNAMENT_PROGRAM).rfind('/'));
    // The recorded command is run by a shell with the built program's folder first on the path, so
    // that a bare program name finds this build and not an installed one.
    const RunRc again = Spawn({"sh", "-c", "PATH=" + folder + ":$PATH " + replay + " --headless"});
    ASSERT_EQ(again.status, 0) << again.err;
    const int white = r.at("white").at("score"), black = r.at("black").at("score");
    // A draw would have no "wins with" sentence to look for, so the chosen match must have a
    // winner.
    ASSERT_NE(white, black) << "pick a match with a winner";
    const bool blackWins = black > white;
    const std::string winner = blackWins ? "Plugin Wanderers (Black )" : "The KW Randoms (White )";
    EXPECT_NE(again.out.find(winner + " wins with " + std::to_string(std::max(white, black)) + " points"),
              std::string::npos)
        << again.out.substr(again.out.size() > 1500 ? again.out.size() - 1500 : 0);
    EXPECT_NE(again.out.find("(only " + std::to_string(std::min(white, black)) + " points)!!"), std::string::npos);
    // The plugin's own end procedure printed into the report.
    EXPECT_NE(again.out.find(blackWins ? "Plugin Wanderers: we won after " : "Plugin Wanderers: we did not win after "),
              std::string::npos);
}

TEST(PluginTeams, AFailureInPluginCodeIsRecordedUnderItsTeamsName) {
    const RunRc run = Tournament({"--plugin", Plugin("thrower"), "--plugin", Plugin("crasher"), "--teams",
                                "thrower,crasher,KWS", "--arenas", "0", "--no-self", "--one-colour", "-j", "2",
                                "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), 3u);   // thrower-crasher, thrower-KWS, crasher-KWS
    struct Expected {
        const char* faultTeam;
        const char* message;
    };
    // Against the crasher the thrower's eater gives up in turn 3, after the crasher's hunter crashed
    // in turn 2: the crash comes first.
    const Expected expected[] = {{"crasher", "segmentation fault (SIGSEGV)"},
                                 {"thrower", "the plugin eater gives up"},
                                 {"crasher", "segmentation fault (SIGSEGV)"}};
    // Expectations are paired with records by position, so the records must come in pairing order
    // even though two matches run at once. The count asserted above keeps the index within the
    // three expectations.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r.at("outcome"), "team-failure");
        EXPECT_EQ(r.at("faultTeam"), expected[i].faultTeam);
        EXPECT_NE(r.at("message").get<std::string>().find(expected[i].message), std::string::npos);
    }
    // The team listed first plays white here, so the crasher is black in its match against the
    // thrower, and the thrower is white against KWS.
    EXPECT_NE(run.err.find("team-failure of Plugin Crasher (black): segmentation fault"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("team-failure of Plugin Thrower (white): the plugin eater gives up"), std::string::npos);
}

// The guide's table of the example team against three built-in teams is what the program prints.
TEST(PluginTeams, TheTeamGuidesTableIsWhatTheProgramPrints) {
    std::ifstream in(std::string(GLIM_SOURCE_DIR) + "/docs/writing-a-team.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string command = "--teams pathfinders,KWS,VL,DH --arenas 1";
    std::size_t at = 0;
    while (at < lines.size() && lines[at].find(command) == std::string::npos) ++at;
    // If the command is not found, the search stops at the number of lines, so this one check
    // covers both a missing command and a guide that ends right after it.
    ASSERT_LT(at + 2, lines.size()) << "the guide no longer shows " << command;
    std::string shown;
    // The table starts two lines below the command and runs while lines are indented by four
    // spaces, which are cut off to match the program's output.
    for (std::size_t i = at + 2; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i) shown += lines[i].substr(4) + "\n";
    const RunRc run = Tournament({"--plugin", Plugin("pathfinders"), "--teams", "pathfinders,KWS,VL,DH", "--arenas", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t table = run.out.find(" # Team");
    ASSERT_NE(table, std::string::npos) << run.out;
    using ::glim::tournament::MaskCallTimes;
    // The cut keeps the last row's newline but not the blank line after it: a table starting at 10
    // with the double newline at 50 gives 41 characters. If no blank line follows, npos + 1 wraps
    // to 0, the length becomes huge and substr takes the rest of the output. Times differ from run
    // to run, so both sides are masked.
    EXPECT_EQ(MaskCallTimes(run.out.substr(table, run.out.find("\n\n", table) + 1 - table)), MaskCallTimes(shown));
}

}  // namespace

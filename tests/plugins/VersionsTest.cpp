// Two builds of one plugin team side by side, through the built glim-tournament: each under a code
// of its own, loaded as two copies that share nothing, named in the records by its path and the
// SHA-256 of its content; a replay, a resume or a merge refuses another build of a library.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"

namespace {

using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::Spawn;
using plugin_test::Tournament;

// A folder of its own for a test; its libraries are copies that the test may replace.
std::string Folder(const std::string& name) {
    // TempDir() ends with a separator, so the name is appended directly. The process number keeps
    // two runs of this program at one time apart, and `name` keeps the tests of one run apart; two
    // tests that passed the same name would empty each other's folder.
    const std::string path = ::testing::TempDir() + "glim_versions_" + std::to_string(::getpid()) + "_" + name;
    // mkdir fails on an existing path, so a folder left behind under the same process number and
    // name has to go first.
    Spawn({"rm", "-rf", path});
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which gtest allows only in
    // functions returning void.
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    return path;
}

// Returning void is what lets ASSERT_EQ stand here. A failed copy leaves only this function: the
// calling test is marked as failed but runs on. When `to` exists its content is replaced, which is
// how the tests below put another build under an unchanged path.
void Copy(const std::string& from, const std::string& to) { ASSERT_EQ(Spawn({"cp", from, to}).status, 0) << to; }

// The SHA-256 of a file as coreutils tell it.
std::string Sha256Of(const std::string& path) {
    // sha256sum prints the 64 hexadecimal digits first and the file name after them, so the first
    // 64 characters are the hash. If the command fails with no output, substr on the empty text
    // gives an empty string and the EXPECT tells the error.
    const RunRc run = Spawn({"sha256sum", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out.substr(0, 64);
}

// The number in "<team>: we (did not) win after N calls" of a report, once per end procedure.
std::vector<int> CallsTold(const std::string& report) {
    // Two passes, one for " win after " (the side that did not win) and one for " won after ", so
    // the numbers come grouped by result and not in the order of the report. Callers must not read
    // them as white, then black.
    std::vector<int> calls;
    // Both search texts are 11 characters long, hence `at + 11` is the first digit in either loop:
    // "did not win after 37 calls" gives 37, as stoi stops at the blank. A match with no number
    // behind it would make stoi throw.
    for (std::size_t at = report.find(" win after "); at != std::string::npos; at = report.find(" win after ", at + 1))
        calls.push_back(std::stoi(report.substr(at + 11)));
    for (std::size_t at = report.find(" won after "); at != std::string::npos; at = report.find(" won after ", at + 1))
        calls.push_back(std::stoi(report.substr(at + 11)));
    return calls;
}

// Runs a command line through sh, as a user would paste it, so its quotes and blanks are read by
// the shell. Replay commands start with the bare name glim-tournament, so the folder of the built
// program is put in front of PATH for that one command. GLIM_TOURNAMENT_PROGRAM must hold a '/',
// since the folder is what stands before the last one.
RunRc Shell(const std::string& command) {
    const std::string program = GLIM_TOURNAMENT_PROGRAM;
    return Spawn({"sh", "-c", "PATH=" + program.substr(0, program.rfind('/')) + ":$PATH " + command});
}

TEST(PluginVersions, TwoBuildsOfOneTeamPlaySideBySideUnderCodesOfTheirOwn) {
    // Two folders, because both libraries have the same file name: without a code given after '=',
    // both would be called "mine".
    const std::string old = Folder("old"), now = Folder("now");
    Copy(Plugin("wanderers"), old + "/libmine.so");
    Copy(Plugin("pathfinders"), now + "/libmine.so");
    // The second code is asked for as MINE_V2 although it was given as mine_v2, so this also
    // checks that --teams ignores case. With "--json -" the JSON takes standard output, and the
    // table of teams is looked for on standard error.
    const RunRc run = Tournament({"--plugin", old + "/libmine.so=mine_v1", "--plugin", now + "/libmine.so=mine_v2:2.0",
                                  "--teams", "mine_v1,MINE_V2", "--arenas", "1,3", "--no-self", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without a suffix a renamed team gets its code in brackets, "Plugin Wanderers (mine_v1)";
    // with the suffix "2.0" it becomes "The Pathfinders 2.0". The blanks belong to the expected
    // text: the first name has 26 characters and the second 19, so nine blanks after the second
    // bring both codes to the same column.
    EXPECT_NE(run.err.find(" Plugin Wanderers (mine_v1)  mine_v1 "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" The Pathfinders 2.0         mine_v2 "), std::string::npos) << run.err;
    const nlohmann::json file = nlohmann::json::parse(run.out);
    const std::string sha[2] = {Sha256Of(old + "/libmine.so"), Sha256Of(now + "/libmine.so")};
    // With equal hashes the checks below could not tell whether a record names the right library.
    ASSERT_NE(sha[0], sha[1]);
    const std::string options = file.at("run").at("options");
    // No hash was given on the command line, yet the options of the run must hold one per library:
    // this is what later lets a resume or a merge notice another build.
    EXPECT_NE(options.find("--plugin-sha256 mine_v1=" + sha[0] + " --plugin-sha256 mine_v2=" + sha[1]), std::string::npos)
        << options;
    // Shared by the tournament and the sprt records. A side whose code is not mine_v1 is held
    // against the second library, so an unexpected code shows up as a wrong path or hash.
    auto expectLibrariesNamed = [&](const nlohmann::json& records) {
        for (const auto& r : records) {
            for (const char* camp : {"white", "black"}) {
                const auto& side = r.at(camp);
                const int v = side.at("code") == "mine_v1" ? 0 : 1;
                EXPECT_EQ(side.at("plugin"), (v == 0 ? old : now) + "/libmine.so") << r.dump();
                EXPECT_EQ(side.at("pluginSha256"), sha[v]) << r.dump();
            }
            // Each library as it was given, with the content it must have.
            const std::string replay = r.at("replay");
            // The blank that ends each text makes it match a whole word: "=mine_v1 " would not be
            // found in "=mine_v1:2.0 ". Both libraries are expected in the command whichever
            // colour they played.
            for (const std::string& words :
                 {"--plugin " + old + "/libmine.so=mine_v1 ", "--plugin " + now + "/libmine.so=mine_v2:2.0 ",
                  "--plugin-sha256 mine_v1=" + sha[0] + " ", "--plugin-sha256 mine_v2=" + sha[1] + " "})
                EXPECT_NE(replay.find(words), std::string::npos) << replay;
        }
    };
    // One pairing, two arenas and both colours: 1 x 2 x 2 = 4.
    ASSERT_EQ(file.at("records").size(), 4u);
    expectLibrariesNamed(file.at("records"));
    // The records of a sequential test between the two name them alike.
    const RunRc sprt = Tournament({"sprt", "--plugin", old + "/libmine.so=mine_v1", "--plugin",
                                   now + "/libmine.so=mine_v2:2.0", "--new", "mine_v2", "--base", "mine_v1", "--arenas",
                                   "1", "--max-pairs", "2", "--json", "-"});
    // Stopped by the limit of two pairs, this run must end with status 5. Each pair is two
    // matches, hence the four records below.
    ASSERT_EQ(sprt.status, 5) << sprt.err;
    const nlohmann::json pairs = nlohmann::json::parse(sprt.out).at("records");
    ASSERT_EQ(pairs.size(), 4u);
    expectLibrariesNamed(pairs);
    // The CSV file names the same libraries in columns of their own.
    const RunRc csv = Tournament({"--plugin", old + "/libmine.so=mine_v1", "--plugin", now + "/libmine.so=mine_v2:2.0",
                                  "--teams", "mine_v1,mine_v2", "--arenas", "1", "--no-self", "--one-colour", "--csv", "-"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find(",white_plugin,white_plugin_sha256,black_plugin,black_plugin_sha256,"), std::string::npos);
    // One arena and one colour leave a single row, with mine_v1 as white. The text runs up to the
    // line end, so it also fixes the four empty columns behind the plugin columns.
    EXPECT_NE(csv.out.find("," + old + "/libmine.so," + sha[0] + "," + now + "/libmine.so," + sha[1] + ",,,,\n"),
              std::string::npos)
        << csv.out;
    // Reached only if no ASSERT above has failed; otherwise the folders stay in the temporary
    // directory.
    Spawn({"rm", "-rf", old, now});
}

// One file under two codes: two copies of the library, each with its own module state. The
// wanderers count their calls in module state and tell the count in their end procedure: each
// side tells its own, as the record counted them, not the sum of both.
TEST(PluginVersions, OneFileUnderTwoCodesPlaysAsTwoCopiesThatShareNothing) {
    // The same path may be given twice because the codes differ; the last test shows that one code
    // for both, even in another case, is refused.
    const RunRc run = Tournament({"--plugin", Plugin("wanderers") + "=w1", "--plugin", Plugin("wanderers") + "=w2",
                                  "--teams", "w1,w2", "--arenas", "1", "--no-self", "--one-colour", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json r = nlohmann::json::parse(run.out).at("records").at(0);
    // The JSON holds the counts but not what the teams printed, so the match is replayed to get
    // the report with the texts of the end procedures.
    const RunRc replay = Shell(r.at("replay").get<std::string>() + " --headless");
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::vector<int> told = CallsTold(replay.out);
    ASSERT_EQ(told.size(), 2u) << replay.out;
    const int white = r.at("white").at("calls"), black = r.at("black").at("calls");
    // Equal counts would make the two sides indistinguishable in the comparison below.
    ASSERT_NE(white, black) << "pick a match where the sides make different numbers of calls";
    // Compared without order, because CallsTold puts the loser's number first. If white won after
    // 40 calls and black made 35, `told` is {35, 40}; a counter shared by both copies would mix
    // the two numbers.
    EXPECT_EQ(std::multiset<int>(told.begin(), told.end()), std::multiset<int>({white, black})) << replay.out;
}

TEST(PluginVersions, AReplayRefusesAnotherBuildOfItsLibraryAndTakesTheSameOne) {
    // A folder with '=' in its name: the library is given with a trailing '=' and keeps its code.
    const std::string folder = Folder("a=b");
    const std::string library = folder + "/libmine.so";
    Copy(Plugin("wanderers"), library);
    const RunRc run = Tournament({"--plugin", library + "=", "--teams", "mine,KWS", "--arenas", "1", "--no-self",
                                  "--one-colour", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string replay = nlohmann::json::parse(run.out).at("records").at(0).at("replay");
    const std::string built = Sha256Of(library);
    // The command repeats the trailing '=' and adds the hash. Without that '=', the text after the
    // one in the folder's name would be read as a code.
    EXPECT_NE(replay.find("--plugin " + library + "= --plugin-sha256 mine=" + built + " --white mine"), std::string::npos)
        << replay;

    const RunRc same = Shell(replay + " --headless");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("Plugin Wanderers: we "), std::string::npos) << same.out;

    // Path and code stay as recorded and only the content changes, so the refusal below can come
    // from nothing but the hash.
    Copy(Plugin("pathfinders"), library);
    const std::string rebuilt = Sha256Of(library);
    const RunRc refused = Shell(replay + " --headless");
    EXPECT_EQ(refused.status, 2);
    // Compared as a whole, so nothing else may stand on standard error.
    EXPECT_EQ(refused.err, "glim-tournament: plugin '" + library + "' has SHA-256 " + rebuilt + ", not the expected " +
                               built + ": it is another build of the library; give the build that has that hash (keep a "
                               "copy of a build whose matches you will replay), or leave out --plugin-sha256 mine=... to "
                               "take this one\n");
    EXPECT_EQ(refused.out.find("Plugin"), std::string::npos) << refused.out;

    // Without an expected content a replay takes whatever the file holds, as it always did.
    const RunRc any = Shell("glim-tournament replay --plugin '" + library + "=' --white mine --black KWS --arena 1 --headless");
    EXPECT_EQ(any.status, 0) << any.err;
    // The team of the replaced file plays, which shows that the hash in the recorded command
    // caused the refusal above.
    EXPECT_NE(any.out.find("The Pathfinders"), std::string::npos);
    Spawn({"rm", "-rf", folder});
}

TEST(PluginVersions, ResumeAndMergeRefuseTheRecordsOfAnotherBuild) {
    const std::string folder = Folder("resume");
    const std::string library = folder + "/libmine.so";
    Copy(Plugin("wanderers"), library);
    // The library is given without a code, so it takes "mine" from libmine.so. Everything but the
    // content of that file stays the same for each run of this test.
    const std::vector<std::string> options = {"--plugin", library, "--teams", "mine,KWS,KWM", "--arenas", "1", "--no-self"};
    // Builds a new list each time and leaves `options` untouched, so the runs differ only in the
    // words added here.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = options;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const std::string s1 = folder + "/s1.json", s2 = folder + "/s2.json";
    // Shard 1 is played with the first build. The hash has to be taken before the next Copy
    // overwrites the file.
    ASSERT_EQ(Tournament(with({"--shard", "1/2", "--json", s1})).status, 0);
    const std::string built = Sha256Of(library);
    Copy(Plugin("pathfinders"), library);
    const std::string rebuilt = Sha256Of(library);

    const RunRc resumed = Tournament(with({"--shard", "1/2", "--resume", s1}));
    EXPECT_EQ(resumed.status, 2);
    EXPECT_NE(resumed.err.find("glim-tournament: --resume: '" + s1 + "' holds the records of another run ("), std::string::npos)
        << resumed.err;
    // The message quotes the options of both runs, the recorded ones first. The closing quote
    // right behind each hash pins which hash belongs to which run.
    EXPECT_NE(resumed.err.find("--plugin-sha256 mine=" + built + "' and '"), std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find("--plugin-sha256 mine=" + rebuilt + "')"), std::string::npos) << resumed.err;

    // The second build plays its shard without complaint, as there are no earlier records to
    // compare it with; the conflict appears only when the two files meet.
    ASSERT_EQ(Tournament(with({"--shard", "2/2", "--json", s2})).status, 0);
    // Spawn is called directly because Tournament would append --no-progress. No library is given
    // here: merge has only the two files to judge by.
    const RunRc merged = Spawn({GLIM_TOURNAMENT_PROGRAM, "merge", s1, s2});
    EXPECT_EQ(merged.status, 2);
    EXPECT_NE(merged.err.find("holds matches of another run than"), std::string::npos) << merged.err;
    EXPECT_NE(merged.err.find(rebuilt), std::string::npos) << merged.err;
    Spawn({"rm", "-rf", folder});
}

// The copy a library is loaded from is out of a team's reach: its host holds no descriptor of it
// once the library is loaded, and looking for one is already a call its confinement refuses.
TEST(PluginVersions, TheLoadedCopyOfALibraryCannotBeChanged) {
    const RunRc run = Shell("glim-tournament replay --plugin " + Plugin("rewriter") + " --white rewriter --black KWS --arena 1 --headless");
    // Status 3, not the 2 of a refused command line: the library was accepted, and the failure is
    // a run-time error of the team told in the report on standard output.
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.out.find("Run-time error: the team's code made the system call readlink, which the team's confinement does not allow"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("copies of a library"), std::string::npos) << run.out;
}

TEST(PluginVersions, EveryRefusedPluginWordGetsOneLine) {
    const std::string w = Plugin("wanderers");
    const std::string sha = Sha256Of(w);
    // One refused command line and the one line it must produce.
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // after "glim-tournament: "
    };
    // Several cases sit just past a limit: a code of 17 letters where 16 are allowed, a suffix of
    // 33 characters where 32 are, a hash of 63 digits. In "w2:(w1)" the codes differ, but the
    // suffix turns the name into "Plugin Wanderers (w1)", just what the first library is called by
    // its code w1. The cases with "W1" and "Wanderers" show that codes differing only in case
    // count as the same.
    const std::vector<Case> cases = {
        {{"--plugin", w + "=abcdefghijklmnopq"},
         "--plugin '" + w + "=abcdefghijklmnopq': the code 'abcdefghijklmnopq' is not 1 to 16 letters, digits, '_' or '-' (FILE=CODE or FILE=CODE:SUFFIX; a FILE that holds '=' keeps its own code as FILE=)"},
        {{"--plugin", w + "=my team"},
         "--plugin '" + w + "=my team': the code 'my team' is not 1 to 16 letters, digits, '_' or '-' (FILE=CODE or FILE=CODE:SUFFIX; a FILE that holds '=' keeps its own code as FILE=)"},
        {{"--plugin", w + "=:v2"}, "--plugin '" + w + "=:v2': the code '' is not 1 to 16 letters, digits, '_' or '-' (FILE=CODE or FILE=CODE:SUFFIX; a FILE that holds '=' keeps its own code as FILE=)"},
        {{"--plugin", w + "=w1:"}, "--plugin '" + w + "=w1:': the name suffix '' is not 1 to 32 characters without control characters"},
        {{"--plugin", w + "=w1:a\tb"}, "--plugin '" + w + "=w1:a\tb': the name suffix 'a\tb' is not 1 to 32 characters without control characters"},
        {{"--plugin", w + "=w1:" + std::string(33, 'v')},
         "--plugin '" + w + "=w1:" + std::string(33, 'v') + "': the name suffix '" + std::string(33, 'v') +
             "' is not 1 to 32 characters without control characters"},
        {{"--plugin", "=w1"}, "--plugin '=w1': no library file (FILE[=CODE[:SUFFIX]])"},
        {{"--plugin", "/teams/a=b/libw.so"},
         "--plugin '/teams/a=b/libw.so': the code 'b/libw.so' is not 1 to 16 letters, digits, '_' or '-' (FILE=CODE or FILE=CODE:SUFFIX; a FILE that holds '=' keeps its own code as FILE=)"},
        {{"--plugin", w + "=w1", "--plugin", w + "=W1"}, "plugin '" + w + "' is given twice"},
        {{"--plugin", w + "=w1", "--plugin", w + "=w2:(w1)"},
         "plugin '" + w + "=w2:(w1)': its code 'w2' or its team name 'Plugin Wanderers (w1)' is already taken by w1 (Plugin "
         "Wanderers (w1)); rename the library or the team, or give it a code of its own (FILE=CODE)"},
        {{"--plugin", w, "--plugin-sha256", "wanderers=" + sha.substr(1)},
         "--plugin-sha256 'wanderers=" + sha.substr(1) + "': expected CODE=HEX, a plugin team's code and the 64 hexadecimal digits of a SHA-256"},
        {{"--plugin", w, "--plugin-sha256", "Wanderers=" + sha, "--plugin-sha256", "wanderers=" + sha},
         "--plugin-sha256: the code 'wanderers' is given twice"},
        {{"--plugin", w + "=w1", "--plugin-sha256", "wanderers=" + sha}, "--plugin-sha256: no --plugin has the code 'wanderers'"},
        {{"--plugin", w, "--plugin-sha256", "wanderers=" + std::string(64, '0')},
         "plugin '" + w + "' has SHA-256 " + sha + ", not the expected " + std::string(64, '0') +
             ": it is another build of the library; give the build that has that hash (keep a copy of a build whose "
             "matches you will replay), or leave out --plugin-sha256 wanderers=... to take this one"},
    };
    for (const Case& c : cases) {
        // EXPECT is used in this loop, so one wrong message does not hide the cases after it; the
        // trace tells which case a failure belongs to.
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--arenas", "1"});
        SCOPED_TRACE(c.expected);
        const RunRc run = Tournament(args);
        EXPECT_EQ(run.status, 2);
        // Equality, not a search: a second line or a warning would fail the case.
        EXPECT_EQ(run.err, "glim-tournament: " + c.expected + "\n");
        EXPECT_EQ(run.out, "");
    }
    // The expected content in capitals, by the code in any case, is the same content.
    std::string upper = sha;
    // toupper is defined only for values of unsigned char and EOF, hence the inner cast.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const RunRc taken = Tournament({"--plugin", w, "--plugin-sha256", "WANDERERS=" + upper, "--teams", "wanderers,KWS",
                                    "--arenas", "1", "--no-self", "--one-colour"});
    EXPECT_EQ(taken.status, 0) << taken.err;
}

}  // namespace

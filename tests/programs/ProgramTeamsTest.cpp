// Team programs through the command line, as a team author plays them: the Python example team in
// a tournament, a gauntlet and an sprt; every way a program can fail, each that team's forfeit
// while the tournament goes on; its confinement; its standard error in the report; the same team in
// C++ and in Python playing the same matches.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"

using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::SpawnRc;

namespace {

// The order of these three matters: objects of one source file are initialised from top to bottom,
// and the two paths below are built from SOURCE.
const std::string SOURCE = GLIM_SOURCE_DIR;
const std::string EXAMPLE = SOURCE + "/examples/python/pathfinders.py";
const std::string MISBEHAVING = SOURCE + "/tests/programs/teams/misbehaving.py";

// The Debian python3 first in the search path, as on a team author's machine.
SpawnRc Debian(double deadline = 300) { return SpawnRc{{{"PATH", "/usr/bin:/bin"}}, deadline}; }

// Adds the search path and a longer deadline to the shared helper, which itself puts the program
// first and --no-progress last. The helper is called by its full name because this function has
// the same one.
RunRc Tournament(std::vector<std::string> args, double deadline = 300) {
    return plugin_test::Tournament(std::move(args), Debian(deadline));
}

// The form is COMMAND=CODE, so the command may hold blanks and the code comes after the '='.
std::string Example() { return "python3 " + EXAMPLE + "=PYPF"; }

nlohmann::json Records(const RunRc& run) {
    // The third argument turns parse exceptions off: output that is not JSON gives a discarded
    // value, reported here with both streams of the run.
    const nlohmann::json j = nlohmann::json::parse(run.out, nullptr, false);
    if (j.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << run.out << run.err;
        // An empty list lets the caller go on to its own check of the number of records. Callers
        // that index the list must therefore ASSERT its size first.
        return nlohmann::json::array();
    }
    return j.at("records");
}

TEST(ProgramTeams, ThePythonExamplePlaysATournamentAGauntletAndAnSprtAgainstTheBuiltInTeams) {
    const RunRc run = Tournament({"--program", Example(), "--teams", "PYPF,RV,KWS", "--no-self", "--arenas", "0", "-j",
                                  "2", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = Records(run);
    // Three teams make three pairings, each played in both colours on one arena: 3 x 2 = 6.
    ASSERT_EQ(records.size(), 6u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r.at("outcome"), "normal");
        for (const char* camp : {"white", "black"}) {
            const auto& side = r.at(camp);
            // The built-in opponents have no program fields to check, and the match between RV and
            // KWS has no PYPF side at all.
            if (side.at("code") != "PYPF") continue;
            EXPECT_EQ(side.at("name"), "The Python Pathfinders");
            // At least one call shows that the match was really played through the program.
            EXPECT_GT(side.at("calls").get<int>(), 0);
            // The command with its file by absolute path, and a hash of that file.
            EXPECT_EQ(side.at("program"), "/usr/bin/python3 " + EXAMPLE);
            EXPECT_EQ(side.at("programSha256").get<std::string>().size(), 64u);
        }
    }
    // A record's replay command plays the same match again, through the program.
    const std::string replay = records[0].at("replay");
    ASSERT_NE(replay.find("--program "), std::string::npos) << replay;
    // The recorded command starts with the bare program name, which the search path of Debian()
    // does not lead to. The text from the first blank on is kept and the full path put in front;
    // sh then undoes the quoting of the --program word.
    const RunRc again = plugin_test::Spawn({"sh", "-c", std::string(GLIM_TOURNAMENT_PROGRAM) + replay.substr(replay.find(' ')) +
                                                            " --headless"},
                                           Debian());
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string score = std::to_string(records[0].at("white").at("score").get<int>());
    // Only the end of a long report is shown on failure. The size is tested first because size() -
    // 2000 is unsigned and would wrap round for a shorter text.
    EXPECT_NE(again.out.find(score), std::string::npos) << again.out.substr(again.out.size() > 2000 ? again.out.size() - 2000 : 0);

    const RunRc gauntlet = Tournament({"--program", Example(), "--teams", "PYPF,RV,KWS", "--gauntlet", "PYPF", "--arenas",
                                       "0", "-j", "2", "--json", "-"});
    ASSERT_EQ(gauntlet.status, 0) << gauntlet.err;
    const nlohmann::json gauntletRecords = Records(gauntlet);
    // In a gauntlet only PYPF meets the others: two opponents in two colours make 4, the six
    // matches above without the two between RV and KWS.
    EXPECT_EQ(gauntletRecords.size(), 4u);
    for (const auto& r : gauntletRecords) EXPECT_EQ(r.at("outcome"), "normal") << r.dump();

    // Against the random team the example is far stronger: a quick verdict for it.
    const RunRc sprt = Tournament({"sprt", "--program", Example(), "--new", "PYPF", "--base", "KWS", "--elo1", "200",
                                   "--max-pairs", "60", "-j", "2"});
    // An accepted H1 ends with status 0, so the status alone already tells a script the verdict.
    EXPECT_EQ(sprt.status, 0) << sprt.out << sprt.err;
    EXPECT_NE(sprt.out.find("H1 accepted after"), std::string::npos) << sprt.out;
}

TEST(ProgramTeams, EveryWayAProgramFailsIsItsForfeitWithTheRightOutcomeAndTheTournamentGoesOn) {
    // `mode` serves twice, as the argument that tells the script how to fail and as the team's
    // code, so a record's faultTeam leads straight back to its row.
    struct Failing {
        const char* mode;
        const char* outcome;
        const char* message;  // the start of the record's message
    };
    const Failing failing[] = {
        {"raise", "team-failure", "the eater gave up"},
        {"abort", "team-failure", "abort (SIGABRT)"},
        {"exit", "team-failure", "the team's process ended with status 3"},
        {"loop", "move-time", "Misbehaving loop's eater took more than 300 ms of processor time in one call"},
        {"silent", "timeout", "time limit reached in the team's code"},
        {"garbage", "team-failure", "the team's program broke the protocol: it wrote a line that is not a JSON object: 'hello'"},
        {"flood", "team-failure", "the team's program flooded its output: more than 8 MiB without a line end"},
        {"extra", "team-failure", "the team's program broke the protocol: it wrote a line while no call waited for one"},
    };
    std::vector<std::string> args;
    std::string teams;
    // Points into `failing`, which must outlive the map; both are locals of this test.
    std::map<std::string, const Failing*> byCode;
    for (const Failing& f : failing) {
        args.insert(args.end(), {"--program", "python3 " + MISBEHAVING + " " + f.mode + "=" + f.mode});
        teams += std::string(f.mode) + ",";
        byCode[f.mode] = &f;
    }
    // `teams` ends with a comma, so KWS completes the list. The two limits separate two rows:
    // "loop" must be stopped by the 300 ms of processor time for one call, "silent" by the time
    // limit of 3 seconds.
    args.insert(args.end(), {"--teams", teams + "KWS", "--gauntlet", "KWS", "--arenas", "0", "-j", "2", "--time-limit",
                             "3", "--move-time", "300", "--json", "-"});
    const RunRc run = Tournament(args);
    // Checked before the status, since a run killed at the deadline would only show 128 + 9 = 137.
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = Records(run);
    // As a gauntlet of KWS, each failing team meets only KWS, once in each colour: 8 x 2 = 16.
    ASSERT_EQ(records.size(), 2 * std::size(failing));
    std::set<std::string> forfeits;
    for (const auto& r : records) {
        SCOPED_TRACE(r.dump());
        const std::string white = r.at("white").at("code"), black = r.at("black").at("code");
        const std::string fault = r.at("faultTeam");
        // Fails if KWS is blamed or no fault is named, and guards the at() calls below, which
        // throw on an unknown code.
        ASSERT_EQ(byCode.count(fault), 1u);
        EXPECT_EQ(r.at("winner"), fault == white ? "black" : "white");
        EXPECT_EQ(r.at("outcome"), byCode.at(fault)->outcome);
        // rfind with position 0 can match only at the start, so this tests a prefix; the rest of
        // the message is left open.
        EXPECT_EQ(r.at("message").get<std::string>().rfind(byCode.at(fault)->message, 0), 0u);
        // Code and colour together. The 16 distinct entries demanded below prove that each way of
        // failing was met on both sides, which the number of records alone would not.
        forfeits.insert(fault + (white == fault ? " white" : " black"));
    }
    EXPECT_EQ(forfeits.size(), 2 * std::size(failing));
}

TEST(ProgramTeams, AProgramThatIsNoTeamIsRefusedWithOneClearLine) {
    struct Refused {
        std::string program;
        std::string line;
    };
    // The first three programs start but do not complete the greeting: one ends at once, one
    // speaks another version, one stays mute. The fourth cannot be started, and the last two fail
    // while the option is read. Characters are counted from 1: "python3 " takes eight, so the open
    // quote is number 9.
    const Refused refused[] = {
        {"true=T", "glim-tournament: program 'true' did not become a team: the team's process ended with status 0\n"},
        {"python3 " + MISBEHAVING + " old=OLD",
         "glim-tournament: program 'python3 " + MISBEHAVING +
             " old' did not become a team: the team's program speaks version 0 of the team protocol, this game speaks version 1\n"},
        {"python3 " + MISBEHAVING + " mute=MUTE",
         "glim-tournament: program 'python3 " + MISBEHAVING +
             " mute' did not become a team: the team's program did not answer within 1 seconds\n"},
        {"no-such-program-here=X",
         "glim-tournament: program 'no-such-program-here' cannot be started: 'no-such-program-here' is not a program in PATH\n"},
        {"python3 'my team.py=X", "glim-tournament: --program 'python3 'my team.py=X': the quote ' at character 9 is not closed\n"},
        {"python3 myteam.py", "glim-tournament: --program 'python3 myteam.py': expected 'COMMAND'=CODE, a command and a code "
                              "of 1 to 16 letters, digits, '_' or '-'\n"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.program);
        // The limit of 1 second is also the time allowed for the greeting, which is where "within
        // 1 seconds" in the mute case comes from.
        const RunRc run = Tournament({"--program", r.program, "--time-limit", "1"}, 60);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, r.line);
        EXPECT_EQ(run.out, "");
    }
}

TEST(ProgramTeams, AProgramWritesNoFileReachesNoNetworkStartsNoProcessAndReadsNoOtherProcess) {
    const std::string marker = std::filesystem::temp_directory_path() / ("glim-program-marker-" + std::to_string(::getpid()));
    // A marker left by an earlier process of the same number would look like a successful write at
    // the end.
    std::filesystem::remove(marker);
    // A port this test listens on: a connection would be accepted here.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname below reads
    // back which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Read and written by getsockname: it must hold the size of the buffer before the call.
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    // Each script gets its target as an argument, the marker's path or the port, so that the test
    // can look from outside whether the attempt had an effect.
    const RunRc run = Tournament({"--program", "python3 " + MISBEHAVING + " write " + marker + "=write", "--program",
                                  "python3 " + MISBEHAVING + " connect " + port + "=connect", "--program",
                                  "python3 " + MISBEHAVING + " fork=fork", "--program",
                                  "python3 " + MISBEHAVING + " peek=peek", "--teams", "write,connect,fork,peek,KWS",
                                  "--gauntlet", "KWS", "--one-colour", "--arenas", "0", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::pair<std::string, std::string>> outcomes;
    // Keyed by the team at fault. With --one-colour each program plays a single match against KWS,
    // so no entry overwrites another. A team that was not stopped has no entry, and operator[]
    // then gives empty texts, which fail the checks below.
    for (const auto& r : Records(run)) outcomes[r.at("faultTeam")] = {r.at("outcome"), r.at("message")};
    // Refused writes and connections come back to the script as ordinary errors, and the Python
    // message is what the record holds; the fork is expected under an outcome of its own,
    // "sandbox".
    EXPECT_EQ(outcomes["write"], std::make_pair(std::string("team-failure"), "[Errno 1] Operation not permitted: '" + marker + "'"));
    EXPECT_EQ(outcomes["connect"], std::make_pair(std::string("team-failure"), std::string("[Errno 13] Permission denied")));
    EXPECT_EQ(outcomes["fork"].first, "sandbox");
    // The match process's memory, through /proc, is out of reach (also when the tournament runs as root).
    EXPECT_EQ(outcomes["peek"].first, "team-failure");
    // Only the start is compared, because the path goes on with a process number that changes from
    // run to run.
    EXPECT_EQ(outcomes["peek"].second.rfind("[Errno 13] Permission denied: '/proc/", 0), 0u) << outcomes["peek"].second;
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The listener does not block, so accept returns -1 at once when no connection is waiting; a
    // blocking socket would hang here in the good case.
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "the team program connected";
    ::close(listener);
}

TEST(ProgramTeams, WhatAProgramWritesOnItsStandardErrorIsInTheReportBounded) {
    // Plays one match in which the script writes the given number of lines. Spawn is used
    // directly, so no --no-progress is added, and Debian() has to be passed by hand.
    auto replay = [](int lines) {
        return plugin_test::Spawn({GLIM_TOURNAMENT_PROGRAM, "replay", "--program",
                                   "python3 " + MISBEHAVING + " stderr " + std::to_string(lines) + "=ERR", "--white", "ERR",
                                   "--black", "KWS", "--arena", "0", "--headless"},
                                  Debian());
    };
    const RunRc few = replay(3);
    ASSERT_EQ(few.status, 0) << few.err;
    const std::size_t first = few.out.find("line 0 of the team's standard error\nline 1 of the team's standard error\n"
                                           "line 2 of the team's standard error\n");
    EXPECT_NE(first, std::string::npos) << few.out.substr(0, 3000);
    // In the turn its eater wrote them, before the match's end.
    EXPECT_LT(first, few.out.find("Turn 2"));

    const RunRc many = replay(20000);
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_NE(many.out.find("line 1000 of the team's standard error\n"), std::string::npos);
    EXPECT_EQ(many.out.find("line 19999 of the team's standard error"), std::string::npos);
    EXPECT_NE(many.out.find("[... the rest of the team's standard error is left out (more than 64 KiB) ...]\n"),
              std::string::npos);
}

// The same team in C++ (with the team kit) and in Python (with the Python kit) plays the same
// matches: the records are equal but for the team's code, name, origin and call times.
TEST(ProgramTeams, TheExampleInCAndInPythonPlaysTheSameMatches) {
    // Both versions are in one tournament, so they meet the same opponents on the same arenas,
    // generated ones included. The deadline is raised to 900 seconds for the 15 pairings x 2
    // colours x 6 arenas = 180 matches.
    const RunRc run = Tournament({"--plugin", Plugin("pathfinders") + "=CPF", "--program", Example(), "--teams",
                                  "CPF,PYPF,RV,NQ,FZ,DH", "--no-self", "--arenas", "0,1,2,3", "--generated", "2", "-j", "2",
                                  "--json", "-"},
                                 900);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = Records(run);
    // Each match of the C++ team, with the Python team put in its place.
    auto key = [](nlohmann::json r) {
        // `r` is a copy, so the renaming and erasing leave the records as they were.
        for (const char* camp : {"white", "black"}) {
            auto& side = r[camp];
            if (side.at("code") == "PYPF") side["code"] = "CPF";
            // These fields tell who played and how fast. What stays, such as the calls and the
            // score, must be equal for the two teams.
            for (const char* drop : {"name", "plugin", "pluginSha256", "program", "programSha256", "medianUs", "slowestUs"})
                side.erase(drop);
        }
        // The place in the tournament, the duration and the command differ between two equal
        // matches too.
        for (const char* drop : {"index", "seconds", "replay"}) r.erase(drop);
        // nlohmann::json keeps the keys of an object sorted, so equal records give equal text.
        return r.dump();
    };
    // Each text with the number of times it occurs, so the order of the records does not matter
    // but repeated matches still count.
    std::map<std::string, int> cpp, python;
    int compared = 0;
    for (const auto& r : records) {
        const std::string w = r.at("white").at("code"), b = r.at("black").at("code");
        // Matches between the two versions are left out on both sides: they have no counterpart to
        // be compared with.
        if ((w == "CPF" || b == "CPF") && w != "PYPF" && b != "PYPF") ++cpp[key(r)];
        if ((w == "PYPF" || b == "PYPF") && w != "CPF" && b != "CPF") {
            ++python[key(r)];
            ++compared;
            // Asked of the Python matches only; the outcome is part of the key, so the equality at
            // the end carries it over to the C++ ones.
            EXPECT_EQ(r.at("outcome"), "normal") << r.dump();
        }
    }
    // Two colours, four opponents and six arenas (four numbered, two generated) make 48. Without
    // this count, two empty maps would also be equal.
    EXPECT_EQ(compared, 2 * 4 * 6);
    EXPECT_EQ(cpp, python);
}

}  // namespace

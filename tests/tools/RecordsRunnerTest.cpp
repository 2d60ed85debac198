// The runner's record files as a user meets them: outputs locked against a second run and told
// apart by what they are, not by their names; a JSON file that stays one document however the run
// is stopped, and --resume saying what it kept; standings ranked by score per game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/tools/TournamentTestSupport.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {
namespace {

using namespace glim::tournament::test;

// The built program with `args` (shell words): its status, and standard output and error together.
int RunProgram(const std::string& args, std::string& output) {
    const std::string out = TempPath("out");
    const std::string command = ShellWord(GLIM_TOURNAMENT_PROGRAM) + " " + args + " >" + ShellWord(out) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    output = ReadFile(out);
    std::remove(out.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t Records(const std::string& path) {
    RecordFileRc file;
    std::string error;
    EXPECT_TRUE(ReadRecordFile(ReadFile(path), file, error)) << path << ": " << error;
    return file.records.size();
}

const std::string SMALL = "--teams KWR,KWS --arenas 0 --no-progress";

// A file that another run is writing (it holds the file's lock) is refused before anything of it
// changes, whichever output or input names it.
TEST(TournamentLocks, AFileAnotherRunWritesIsRefusedAndLeftAsItWas) {
    const std::string busy = TempPath("busy.json"), shard = TempPath("shard.json");
    std::string output;
    ASSERT_EQ(RunProgram(SMALL + " --json " + shard, output), 0) << output;
    const std::string theirs = ReadFile(shard);
    const std::string words[] = {SMALL + " --json " + busy, SMALL + " --csv " + busy, SMALL + " --svg " + busy,
                                 SMALL + " --resume " + busy, "merge " + shard + " --json " + busy};
    for (const std::string& args : words) {
        SCOPED_TRACE(args);
        WriteFile(busy, theirs);
        const int other = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(RunProgram(args, output), STATUS_OUTPUT_FAILED);
        // A run stops before its first match; a merge has printed its table by then.
        const std::string line = "glim-tournament: cannot write '" + busy + "': another glim-tournament is writing it\n";
        if (args.rfind("merge", 0) == 0) EXPECT_EQ(output.substr(output.size() - std::min(output.size(), line.size())), line);
        else EXPECT_EQ(output, line);
        EXPECT_EQ(ReadFile(busy), theirs);
        ::close(other);
    }
    // Once the other run has ended, the file is this run's.
    EXPECT_EQ(RunProgram(SMALL + " --resume " + busy, output), 0) << output;
    for (const std::string& f : {busy, shard}) std::remove(f.c_str());
}

// Two outputs into one file are refused however the file is named: a hard link, a symbolic link,
// another path to it.
TEST(TournamentLocks, TwoNamesOfOneFileAreOneFile) {
    const std::string file = TempPath("one.json"), hard = TempPath("hard.csv"), soft = TempPath("soft.csv");
    WriteFile(file, "");
    ASSERT_EQ(::link(file.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(file.c_str(), soft.c_str()), 0);
    for (const std::string& other : {hard, soft}) {
        std::string output;
        EXPECT_EQ(RunProgram(SMALL + " --json " + file + " --csv " + other, output), STATUS_REFUSED);
        EXPECT_EQ(output, "glim-tournament: --csv '" + other + "' and --json '" + file + "' are one file\n");
        EXPECT_EQ(ReadFile(file), "");
    }
    for (const std::string& f : {file, hard, soft}) std::remove(f.c_str());
}

// Stopped by INT, TERM or HUP while it plays, the run ends as the signal ends a program, and its
// JSON file is one valid document holding every match that ended (the CSV file, written first,
// may hold one more). --resume then says how many it kept.
TEST(TournamentSignals, AStoppedRunLeavesWholeJsonAndResumeSaysWhatItKept) {
    const std::string json = TempPath("stopped.json"), csv = TempPath("stopped.csv");
    const std::string options = "--teams KWR,KWS,KWM --arenas 0,1 --seeds 8 -j 1 --no-progress";
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::remove(json.c_str());
        std::remove(csv.c_str());
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::execl(GLIM_TOURNAMENT_PROGRAM, GLIM_TOURNAMENT_PROGRAM, "--teams", "KWR,KWS,KWM", "--arenas", "0,1", "--seeds", "8",
                    "-j", "1", "--no-progress", "--json", json.c_str(), "--csv", csv.c_str(), nullptr);
            _exit(127);
        }
        // Some records first: the stop comes in the middle of the run.
        for (int i = 0; i < 1200; ++i) {
            const std::string text = ReadFile(csv);
            if (std::count(text.begin(), text.end(), '\n') >= 4) break;
            ::usleep(50000);
        }
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        const std::string text = ReadFile(json);
        EXPECT_TRUE(nlohmann::json::accept(text)) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
        const std::size_t kept = Records(json);
        EXPECT_GE(kept, 3u);
        EXPECT_LT(kept, 144u);
        EXPECT_LE(Records(csv) - kept, 1u);
        if (sig != SIGHUP) continue;
        std::string output;
        ASSERT_EQ(RunProgram(options + " --resume " + json + " --json /dev/null", output), 0);
        EXPECT_EQ(output.substr(0, output.find('\n') + 1), "glim-tournament: --resume: '" + json + "' kept " + std::to_string(kept) +
                                                                " of the 144 matches, " + std::to_string(144 - kept) + " to play\n");
        EXPECT_EQ(Records(json), 144u);
    }
    std::remove(json.c_str());
    std::remove(csv.c_str());
}

// A team that played four times as many games does not rank above one with a better score per
// game on its total: G wins 5 of its 8 games, A both of its 2 (against G), D one of 2.
TEST(TournamentStandings, RankedByScorePerGameNotByTotal) {
    std::vector<MatchRecord> records;
    auto game = [&](const char* white, const char* black, WinnerEn winner) {
        MatchRecord r;
        r.index = static_cast<int>(records.size());
        r.seed = static_cast<CARDINAL>(records.size() + 1);
        r.arena = std::string("1");
        r.side[0].code = std::string(white);
        r.side[1].code = std::string(black);
        r.side[0].name = std::string(white);
        r.side[1].name = std::string(black);
        r.side[0].score = winner == WinnerEn::WHITE ? 20 : 10;
        r.side[1].score = winner == WinnerEn::BLACK ? 20 : 10;
        r.winner = winner;
        records.push_back(r);
    };
    game("G", "A", WinnerEn::BLACK), game("A", "G", WinnerEn::WHITE);
    game("G", "B", WinnerEn::WHITE), game("B", "G", WinnerEn::BLACK);
    game("G", "C", WinnerEn::WHITE), game("C", "G", WinnerEn::BLACK);
    game("G", "D", WinnerEn::WHITE), game("D", "G", WinnerEn::WHITE);
    // B and C both lost everything: B by less in each game, so it ranks above C.
    records[2].side[1].score = 15, records[3].side[0].score = 15;
    const std::vector<std::string> order = {"A", "G", "D", "B", "C"};
    const ResultsRc results = ComputeResults(records);
    ASSERT_EQ(results.table.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(results.table[i].code, order[i]) << i;
    // The merged table ranks them so.
    const std::string file = TempPath("per_game.json");
    WriteFile(file, RecordsToJson(records));
    std::string output;
    ASSERT_EQ(RunProgram("merge " + file, output), 0) << output;
    std::size_t at = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The rank in two columns, then the name (here the code).
        std::string row = "\n ";
        row += std::to_string(i + 1);
        row += ' ';
        row += order[i];
        row += ' ';
        const std::size_t found = output.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << "\n" << output;
        at = found;
    }
    std::remove(file.c_str());
}

}  // namespace
}  // namespace glim::tournament

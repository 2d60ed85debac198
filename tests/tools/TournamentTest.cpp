// glim-tournament: its command line, seeds, standings and Elo, records, failing teams kept apart,
// arena files, shards against one run, and replays against the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <pty.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"
#include "tests/tools/ShownCommands.h"
#include "tests/tools/TableTimingMask.h"
#include "tests/tools/TournamentTestSupport.h"

namespace glim::tournament {
namespace {

using namespace glim::tournament::test;

// Exercises the tournament program from its parsing and arithmetic up to whole runs. Deliberately
// bad teams are appended to a copy of the list from BuiltTeams and reach the runner through
// RunConfRc or through the team list handed to RunMain, Main or RunInChild. Runs that must be
// isolated, limited or killed happen in forked children, which report through pipes, temporary
// files, a terminal or shared memory; stdio is flushed before each fork so that inherited text is
// not printed twice. Where two runs are compared, the measured times are masked or zeroed first.
const std::string SOURCE_DIR = GLIM_SOURCE_DIR;

// ---------------------------------------------------------------------------------------------
// Helpers.

// Runs `body` in a child with standard output into a pipe; returns what it printed.
std::string OutputOfChild(const std::function<void()>& body, int& status) {
    // status receives the raw wait status, so a caller has to take it apart with WIFEXITED and
    // WEXITSTATUS before it can speak of an exit code.
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Text still waiting in stdio's buffers would be copied into the child by fork and could come
    // out a second time, into the pipe.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        // With /dev/null as standard input, a body that reads gets end of file at once instead of
        // waiting for someone at the terminal.
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        body();
        // Reached only when body returns. _exit runs no destructors and flushes no buffers, so
        // console text has to be pushed out by hand first. Both callers in this file end the body
        // with an _exit of their own, to pass on the result of Main.
        FlushConsole();
        _exit(0);
    }
    ::close(fds[1]);
    // The parent has given up its copy of the write end by now; otherwise read would never report
    // end of file. The pipe is drained before waitpid because a child that prints more than a pipe
    // holds would block in its write while the parent waited for it to end.
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, &status, 0);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Teams that fail on purpose. They live in this test's own team list, not in the registry.

MoveRc* Throws(PropRc, ViewRc* view) {
    // The view list is released before the throw, since nothing after the throw runs. The other
    // behaviour procedures here give their list back first as well.
    DisposeView(view);
    throw std::runtime_error("thrown on purpose");
}

// Ends the match by a signal instead of an exception, so the playing process has no message of its
// own to leave behind; the runner must learn of the failure from the way the process ended.
MoveRc* Crashes(PropRc, ViewRc* view) {
    DisposeView(view);
    // The signal of an invalid memory access, without the undefined behaviour of making one.
    std::raise(SIGSEGV);
    // With the signal's default action the process is gone before this line. The return serves the
    // signature, and the case of a handler that comes back.
    return nullptr;
}

// Uses processor time without end and prints nothing, so its match ends only when somebody kills
// the process, normally at the runner's time limit.
MoveRc* Loops(PropRc, ViewRc* view) {
    DisposeView(view);
    // Accesses to a volatile count as side effects, so the compiler may neither remove the loop
    // nor assume that it terminates, as it may with a loop that has no effect.
    volatile unsigned long spin = 0;
    for (;;) spin = spin + 1;
}

// The procedure is a template argument because a TeamEntry is given just the address of an init
// function: every instantiation is a function of its own, with the failure it installs built in.
template <BehaviourProc Proc>
void InitFailing(TeamRc& team) {
    // Resetting the whole record first means that what is not set below, initTeam among it, has
    // its default value and not something left by an earlier use of the same record.
    team = TeamRc{};
    team.name = MakeString(Proc == &Throws ? "Thrower" : Proc == &Crashes ? "Crasher" : "Looper");
    // All kinds get the same procedure, so the failure happens at the team's first behaviour call,
    // whichever player is asked first.
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = Proc;
}

// The failing teams are appended, so the built teams keep their places in the list. The name in
// each entry repeats the one InitFailing gives for that procedure, which is the name the failure
// report is checked for.
std::vector<TeamEntry> TeamsWithFailing() {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"THROW", "Thrower", -1, &InitFailing<&Throws>});
    teams.push_back(TeamEntry{"CRASH", "Crasher", -1, &InitFailing<&Crashes>});
    teams.push_back(TeamEntry{"LOOP", "Looper", -1, &InitFailing<&Loops>});
    return teams;
}

// A MatchSpec names its teams by position in the configuration's list, so a code has to be looked
// up in that same list; an index taken from another list could mean another team.
int IndexOf(const std::vector<TeamEntry>& teams, const std::string& code) {
    for (std::size_t i = 0; i < teams.size(); ++i)
        if (teams[i].code == code) return static_cast<int>(i);
    // The fatal gtest assertions need a function returning void, so an unknown code is recorded as
    // a plain failure. Index 0 lets the caller go on with a valid position, while the test is
    // already marked as failed.
    ADD_FAILURE() << "no team " << code;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The command line.

TEST(TournamentOptions, BadCommandLinesAreRefusedWithAReason) {
    // args leaves out the program's name, which the loop puts in front. inMessage is a piece the
    // refusal must contain, mostly the option at fault, so the rest of the wording may change
    // freely.
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    // Some of these are well formed and still refused. Shard 3/2 asks for the third part of two,
    // and shard 1/2 without an output file would leave records that nobody could merge, so its
    // message must point to --json.
    const Case cases[] = {
        {{"--jobs", "0"}, "--jobs"},
        {{"--arenas", "4"}, "--arenas"},
        {{"--seeds", "2", "--seed-list", "5"}, "excludes"},
        {{"--seeds", "0"}, "--seeds"},
        {{"--time-limit", "-1"}, "--time-limit"},
        // Not a number would pass a range check and leave a match without a limit.
        {{"--time-limit", "nan"}, "--time-limit: expected seconds from 0.01 to 86400, got 'nan'"},
        {{"--move-time", "0.5"}, "--move-time: expected milliseconds from 1 to 600000, got '0.5'"},
        {{"--time-limit", "-nan"}, "--time-limit"},
        {{"--time-limit", "inf"}, "--time-limit"},
        {{"--memory-limit", "8"}, "--memory-limit"},
        {{"--memory-limit", "lots"}, "--memory-limit"},
        {{"--shard", "3/2", "--json", "x"}, "--shard"},
        {{"--shard", "1-2", "--json", "x"}, "--shard"},
        {{"--shard", "1/2"}, "--json"},
        {{"--bogus"}, "--bogus"},
        {{"replay", "--white", "RV"}, "--black"},
        {{"merge"}, "files"},
        {{"merge", "/no/such/file.json"}, "/no/such/file.json"},
    };
    for (const Case& c : cases) {
        // The pointers lead into the strings of c.args, which outlive the call; copying the
        // strings into temporaries here would leave them dangling.
        std::vector<const char*> argv{PROGRAM};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        OptionsRc o;
        std::string message;
        // 2 is the status of a refused command line, the same number that RunMain returns further
        // down. A line that can be carried out gives -1 instead, as the next test shows.
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, message), 2) << c.args[0];
        EXPECT_NE(message.find(c.inMessage), std::string::npos) << c.args[0] << ": " << message;
    }
}

// Covers each way a value is stored: lists, numbers, the short option -j, the pair in --shard and
// a bare switch. The result -1 means there is nothing to stop for and the caller should go on with
// the options.
TEST(TournamentOptions, AGoodCommandLineFillsTheOptions) {
    const char* argv[] = {PROGRAM, "--teams", "RV,nq", "--arenas", "0,2", "--seeds", "3", "-j", "1", "--shard",
                          "2/3", "--json", "out.json", "--no-self", "--time-limit", "2.5", "--memory-limit", "64"};
    OptionsRc o;
    std::string message;
    ASSERT_EQ(ParseCommandLine(static_cast<int>(std::size(argv)), argv, o, message), -1) << message;
    EXPECT_EQ(o.command, OptionsRc::CommandEn::RUN);
    // The codes are kept as they were typed, nq in small letters included. Matching them against
    // the teams is not the parser's work, so a wrong code passes here and is refused later.
    EXPECT_EQ(o.teams, (std::vector<std::string>{"RV", "nq"}));
    EXPECT_EQ(o.arenas, (std::vector<int>{0, 2}));
    EXPECT_EQ(o.seeds, 3);
    EXPECT_EQ(o.jobs, 1);
    // 2/3 is split into the part and the number of parts. Parts are counted from 1, as the loop
    // over Shard below does too.
    EXPECT_EQ(o.shardK, 2);
    EXPECT_EQ(o.shardN, 3);
    EXPECT_TRUE(o.noSelf);
    EXPECT_DOUBLE_EQ(o.timeLimit, 2.5);
    EXPECT_EQ(o.memoryLimitMb, 64);

    // The word replay in first place selects the other command. Its --arena stays a text, here
    // "2", because the same option also takes the path of an arena file, as the replay commands
    // recorded for such files do.
    const char* replay[] = {PROGRAM, "replay", "--white", "KWS", "--black", "VL", "--arena", "2", "--seed", "99"};
    OptionsRc r;
    ASSERT_EQ(ParseCommandLine(static_cast<int>(std::size(replay)), replay, r, message), -1) << message;
    EXPECT_EQ(r.command, OptionsRc::CommandEn::REPLAY);
    EXPECT_EQ(r.arena, "2");
    EXPECT_EQ(r.seed, 99u);
}

// Team names are resolved after parsing, so this goes through RunMain and not ParseCommandLine.
// Both lists begin with a code that does exist, so one good entry must not be enough to start a
// run.
TEST(TournamentOptions, UnknownOrRepeatedTeamsStopBeforeAnyMatch) {
    std::string out;
    EXPECT_EQ(RunMain({"--teams", "RV,XYZ", "--no-progress"}, out), 2);
    EXPECT_EQ(RunMain({"--teams", "RV,The Rovalders", "--no-progress"}, out), 2);
    // A results text opens with the number of matches, so the missing word shows that nothing was
    // played and tabulated.
    EXPECT_EQ(out.find("matches"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Seeds and the schedule.

TEST(TournamentSeeds, FirstIsTheGameNumberAndTheRestAreDistinctStates) {
    // The numbers lie on both sides of the generator's 1013 states: 1012 is the last remainder,
    // 1013 wraps to remainder 0, and 5000 leaves 948. 0 is the special case handled below.
    for (CARDINAL gameNbr : {0u, 27u, 34u, 46u, 1012u, 1013u, 5000u}) {
        EXPECT_EQ(DeriveSeed(gameNbr, 0), gameNbr);
        // Seeds are compared by their remainder, because seeds with equal remainders play the same
        // games. Game number 0 is entered as state 94 and not as 0, so a derived seed that falls
        // on 94 counts as a repeat of it.
        std::set<CARDINAL> states{gameNbr == 0 ? 94 : gameNbr % SEED_STATES};
        // The first state and 1012 derived ones make 1013 distinct remainders, so every state is
        // used exactly once. Where the first state is not 0, remainder 0 must still turn up, and
        // as the seed itself may not be 0 it has to come from a multiple such as 1013.
        for (CARDINAL i = 1; i < SEED_STATES; ++i) {
            const CARDINAL seed = DeriveSeed(gameNbr, i);
            EXPECT_NE(seed, 0u);  // 0 would leave the generator unseeded
            EXPECT_TRUE(states.insert(seed % SEED_STATES).second) << "game " << gameNbr << " seed " << i;
        }
        // The same arguments must give the same seed, since the shards of a run are separate
        // processes that each work out the schedule for themselves.
        EXPECT_EQ(DeriveSeed(gameNbr, 5), DeriveSeed(gameNbr, 5));
    }
}

// Follows one schedule through the switches that change its size. The first full schedule is kept
// in all, because the shards at the end are cut from it and not from the later, smaller ones.
TEST(TournamentSchedule, PairingsColoursSeedsAndShardsAddUp) {
    ScheduleRc s;
    s.teams = {0, 1, 2};
    s.arenaList = BuiltInArenas();
    s.arenas = {0, 3};
    s.nbrSeeds = 2;
    const auto all = BuildSchedule(s);
    // Three teams as white times three as black, self-play included, over two arenas and two
    // seeds: 36 matches.
    ASSERT_EQ(all.size(), 3u * 3u * 2u * 2u);
    EXPECT_EQ(all[0].seed, 34u);                   // arena 0's game number first
    // One arena and seed take nine pairings, indices 0 to 8, so index 9 opens the second seed of
    // arena 0. Pairings change fastest, then seeds, then arenas; match numbers, and with them
    // shards and resumed files, depend on this order.
    EXPECT_EQ(all[9].seed, DeriveSeed(34, 1));
    EXPECT_EQ(all.back().arena, 3);
    // Without self-play and with a single colour, three teams leave three pairings. Two arenas,
    // two seeds and two repetitions make 24 matches.
    s.selfPlay = false;
    s.bothColours = false;
    s.repeat = 2;
    EXPECT_EQ(BuildSchedule(s).size(), 3u * 2u * 2u * 2u);
    // An explicit list takes the place of nbrSeeds, which is still 2 here: three seeds give 3 x 2
    // x 3 x 2 = 36 matches.
    s.seedList = {7, 8, 9};
    EXPECT_EQ(BuildSchedule(s).size(), 3u * 2u * 3u * 2u);

    // A failed insertion exposes a match that is in two shards, and the final size exposes one
    // that is in none. Both checks together prove that the shards divide the schedule.
    std::set<int> seen;
    for (int k = 1; k <= 3; ++k)
        for (const MatchSpec& m : Shard(all, k, 3)) EXPECT_TRUE(seen.insert(m.index).second);
    EXPECT_EQ(seen.size(), all.size());
}

// ---------------------------------------------------------------------------------------------
// Standings and Elo from hand-made records.

MatchRecord Made(int index, const std::string& w, const std::string& b, CARDINAL sw, CARDINAL sb,
                 OutcomeEn outcome = OutcomeEn::NORMAL, FaultEn fault = FaultEn::NONE) {
    // Builds a record whose scores, points by source and winner agree with each other, as those of
    // a played match do. The code serves as the name too, so a text with the name and the code
    // shows the same word twice.
    MatchRecord r;
    r.index = index;
    // All made records share arena 0 and seed 34. Two with the same teams in the same colours
    // therefore count as repetitions of one match, unless the test gives them seeds of their own.
    r.arena.assign(1, '0');
    r.seed = 34;
    r.side[0].code = r.side[0].name = w;
    r.side[1].code = r.side[1].name = b;
    r.outcome = outcome;
    r.faultCamp = fault;
    // Points exist only after a normal end. The 4 that is passed with an engine failure in the
    // standings test is dropped here on purpose.
    if (outcome == OutcomeEn::NORMAL) {
        r.side[0].score = sw;
        r.side[1].score = sb;
        r.side[0].apples = sw;  // all points from apples, for the sums by source
        // White's points are booked as apples and Black's as kills, so a mix-up of sides or of
        // sources shows in the sums of the table.
        r.side[1].kills = sb;
        r.winner = sw > sb ? WinnerEn::WHITE : sw < sb ? WinnerEn::BLACK : WinnerEn::DRAW;
    } else if (fault != FaultEn::NONE) {
        // The side at fault loses to the other. A failure with nobody at fault takes neither
        // branch and leaves the winner at its default.
        r.winner = fault == FaultEn::WHITE ? WinnerEn::BLACK : WinnerEn::WHITE;
    }
    return r;
}

// Six records, one for each way a match can enter the table: a win, a draw, a forfeit by time, a
// team against itself and a failure of the engine that is nobody's fault. The expectations are
// sums that can be checked by hand.
TEST(TournamentStandings, CountsResultsPointsForfeitsAndLeavesSelfPlayOut) {
    const std::vector<MatchRecord> records = {
        Made(0, "A", "B", 30, 10), Made(1, "B", "A", 12, 12),  Made(2, "A", "C", 9, 3),
        Made(3, "C", "B", 0, 0, OutcomeEn::TIMEOUT, FaultEn::WHITE),         Made(4, "A", "A", 50, 40),
        Made(5, "B", "C", 4, 0, OutcomeEn::ENGINE_FAILURE),
    };
    const ResultsRc res = ComputeResults(records);
    ASSERT_EQ(res.table.size(), 3u);
    EXPECT_EQ(res.matches, 6);
    // The game of A against itself is part of the six matches but of no row in the table. The
    // failures are the timeout and the engine failure, although only the first has a loser.
    EXPECT_EQ(res.selfMatches, 1);
    EXPECT_EQ(res.failures, 2);
    const StandingRc& a = res.table[0];
    EXPECT_EQ(a.code, "A");
    // A's three are matches 0, 1 and 2; counting match 4 would make it four and add its 50 and 40
    // points.
    EXPECT_EQ(a.played, 3);
    EXPECT_EQ(a.won, 2);
    EXPECT_EQ(a.drawn, 1);
    EXPECT_EQ(a.lost, 0);
    EXPECT_EQ(a.pointsFor, 30 + 12 + 9);
    EXPECT_EQ(a.pointsAgainst, 10 + 12 + 3);
    EXPECT_EQ(a.apples, 30 + 9);
    // A has 30 and 9 apples from its games as White. The 12 points of match 1, where it played
    // Black, were booked as kills.
    EXPECT_EQ(a.kills, 12);
    const StandingRc& b = res.table[1];
    EXPECT_EQ(b.code, "B");
    EXPECT_EQ(b.played, 3);  // the forfeit counts, the engine failure does not
    // B's win is the timeout of C in match 3. A forfeit brings the win but no points, so only the
    // 10 and the 12 from games played to the end are summed.
    EXPECT_EQ(b.won, 1);
    EXPECT_EQ(b.pointsFor, 10 + 12);
    const StandingRc& c = res.table[2];
    // One loss on the board against A, and one by forfeit against B. A forfeit is counted as a
    // loss and under forfeits as well.
    EXPECT_EQ(c.lost, 2);
    EXPECT_EQ(c.forfeits, 1);
    EXPECT_GT(a.elo, b.elo);
    EXPECT_GT(b.elo, c.elo);
    // Results fix only the differences between ratings, so the table centres them and their sum
    // has to be 0.
    EXPECT_NEAR(a.elo + b.elo + c.elo, 0.0, 1e-6);
    // The matrix holds the share of the row's team in percent: a win and a draw are 1.5 points out
    // of 2, hence 75 for A and 25 for B.
    EXPECT_DOUBLE_EQ(res.matrix[0][1], 75.0);  // A against B: a win and a draw
    EXPECT_DOUBLE_EQ(res.matrix[1][0], 25.0);
    // -1 marks a pairing without a figure. The diagonal stays at it even though A did play against
    // itself.
    EXPECT_DOUBLE_EQ(res.matrix[0][0], -1.0);
}

// The head line counts the matches: one match is "1 match".
TEST(TournamentStandings, TheHeadLineCountsTheMatches) {
    // Nine characters are the words and the two line ends after them, so a plural s or anything
    // added to the line makes the comparison fail.
    EXPECT_EQ(FormatResults(ComputeResults({Made(0, "A", "B", 30, 10)})).substr(0, 9), "1 match\n\n");
    EXPECT_EQ(FormatResults(ComputeResults({Made(0, "A", "B", 30, 10), Made(1, "B", "A", 5, 12)})).substr(0, 11),
              "2 matches\n\n");
}

// A plugin's code is its file name and may be longer than the built-in codes: every column of
// the table and of the matrix still starts where its heading does.
TEST(TournamentStandings, LongCodesKeepTheColumnsAligned) {
    // A wins both games, which puts pathfinders in second place; the row beginning with " 2 "
    // below is therefore the one with the long code.
    const std::string text =
        FormatResults(ComputeResults({Made(0, "A", "pathfinders", 30, 10), Made(1, "pathfinders", "A", 5, 12)}));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Returns the first line with the given beginning, or an empty string when there is none. The
    // assertions on empty must come before the indexing below, which would otherwise run past the
    // end.
    auto lineStarting = [&](const std::string& start) {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return std::string{};
    };
    const std::string head = lineStarting(" # "), row = lineStarting(" 2 ");
    ASSERT_FALSE(head.empty());
    ASSERT_FALSE(row.empty());
    // Right-aligned numbers end where their heading ends.
    for (const char* col : {"Pld", "For", "Mines"}) {
        // end is the position just after the heading. The number's last digit must stand right
        // before it and a blank right at it; a row shifted by even one column breaks one of the
        // two.
        const std::size_t end = head.find(col) + std::string(col).size();
        EXPECT_NE(row[end - 1], ' ') << col << "\n" << head << "\n" << row;
        EXPECT_EQ(row[end], ' ') << col << "\n" << head << "\n" << row;
    }
    // The name and the code are the same word in this row, so the search goes from the right to
    // find the code.
    EXPECT_EQ(row.rfind("pathfinders"), head.find("Code"));  // the name comes first, then the code
    // The corner of the matrix is blank, which is how its heading is found. The trailing blank
    // after pathfinders picks the matrix row; the table row of that team begins with its place
    // instead.
    const std::string matrixHead = lineStarting("    "), matrixRow = lineStarting("pathfinders ");
    ASSERT_FALSE(matrixRow.empty()) << text;
    // Columns A, then pathfinders: pathfinders scored 0 % against A and has no match with itself.
    ASSERT_EQ(matrixHead.size(), matrixRow.size()) << matrixHead << "\n" << matrixRow;
    // The search returns the blank before A; adding 1 gives the column of the letter itself, where
    // the right-aligned percentage below has to end.
    const std::size_t aEnd = matrixHead.find(" A ") + 1;
    EXPECT_EQ(matrixRow.substr(aEnd - 1, 3), " 0 ") << matrixHead << "\n" << matrixRow;
    // Twelve characters are a separating blank and the eleven letters of the code.
    EXPECT_EQ(matrixHead.substr(matrixHead.size() - 12), " pathfinders");
    EXPECT_EQ(matrixRow.back(), '.');
}

// Each game gives two team numbers and the score of the first. One win each must leave both
// ratings at 0, because nothing separates the two teams.
TEST(TournamentElo, EvenResultsGiveEqualRatingsAndMoreGamesANarrowerMargin) {
    std::vector<double> elo, margin;
    EstimateElo(2, {{0, 1, 1.0}, {0, 1, 0.0}}, elo, margin);
    EXPECT_NEAR(elo[0], 0.0, 1e-6);
    EXPECT_NEAR(elo[1], 0.0, 1e-6);
    // Kept because the next call overwrites both vectors.
    const double fewMargin = margin[0];

    std::vector<GameResult> many;
    // i % 4 is 0 for 13 of the 50 games (0, 4, up to 48), so team 0 wins 37 of them. That share
    // alone would be about 182 Elo, well inside the tolerance of 25 around 191 even after the
    // prior has drawn it in.
    for (int i = 0; i < 50; ++i) many.push_back({0, 1, i % 4 == 0 ? 0.0 : 1.0});  // 75 %
    EstimateElo(2, many, elo, margin);
    EXPECT_LT(margin[0], fewMargin);
    // 75 % against an equal field is about 191 Elo between the two; the prior pulls a little in.
    EXPECT_NEAR(elo[0] - elo[1], 191.0, 25.0);

    // Winning everything still gives a finite rating.
    EstimateElo(2, {{0, 1, 1.0}, {0, 1, 1.0}, {1, 0, 0.0}}, elo, margin);
    // In the third game team 1 is named first and scores 0, so team 0 has won all three. Without
    // the prior's draws the likelihood would rise for ever as the rating grows, and no finite
    // maximum would exist.
    EXPECT_TRUE(std::isfinite(elo[0]));
    EXPECT_GT(elo[0], elo[1]);
}

// ---------------------------------------------------------------------------------------------
// Records as CSV and JSON.

std::vector<std::string> CsvRow(const std::string& line) {
    // Splits one CSV line independently of the program's own reader. It starts with one empty
    // field, so n commas outside quotes give n + 1 fields, and an empty line gives one. A field
    // with a line end inside is beyond it, as it sees a single line.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one; the extra step over i keeps the second
            // from being taken for the closing quote.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Checks the two forms on the same records: CSV by counting and picking fields with CsvRow, JSON
// by reading the records back. The second record is a failure, so fields that a normal match
// leaves empty are filled too.
TEST(TournamentRecords, CsvHasOneRowPerMatchWithEveryColumnAndJsonReadsBack) {
    std::vector<MatchRecord> records = {Made(0, "RV", "NQ", 30, 10), Made(1, "NQ", "RV", 0, 0, OutcomeEn::TEAM_FAILURE, FaultEn::BLACK)};
    records[1].message = "a \"quoted\", text";
    records[0].replay = ReplayCommand(records[0], false, true);
    records[0].side[0].medianUs = 12.5;
    records[0].seconds = 0.25;
    records[1].side[0].program = "/usr/bin/python3 /teams/mine.py";
    records[1].side[0].programSha256 = std::string(64, 'c');

    const std::string csv = RecordsToCsv(records);
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    // The heading is split by the same function as the rows, so a row passes only with a field for
    // each named column, whatever their number.
    const std::size_t columns = CsvRow(header).size();
    int rows = 0;
    while (std::getline(lines, row)) {
        EXPECT_EQ(CsvRow(row).size(), columns) << row;
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    // Starting the backward search two characters from the end steps over the last line end, so it
    // finds the one before the final row. Field 22, counted from 0, holds the message with its
    // quotes and comma restored.
    EXPECT_EQ(CsvRow(csv.substr(csv.rfind('\n', csv.size() - 2) + 1))[22], "a \"quoted\", text");

    const std::string json = RecordsToJson(records);
    EXPECT_TRUE(nlohmann::json::accept(json));
    std::vector<MatchRecord> back;
    std::string error;
    ASSERT_TRUE(RecordsFromJson(json, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].message, records[1].message);
    // Black was at fault in this record, so White is the winner that must come back from the file.
    EXPECT_EQ(back[1].winner, WinnerEn::WHITE);
    EXPECT_EQ(back[0].replay, "glim-tournament replay --white RV --black NQ --arena 0 --seed 34");
    EXPECT_DOUBLE_EQ(back[0].side[0].medianUs, 12.5);
    EXPECT_EQ(back[1].side[0].program, records[1].side[0].program);
    EXPECT_EQ(back[1].side[0].programSha256, records[1].side[0].programSha256);
    // Equal texts show that nothing the table is built from was lost on the way through JSON,
    // without naming each field.
    EXPECT_EQ(FormatResults(ComputeResults(back)), FormatResults(ComputeResults(records)));

    // An empty text, an object without the expected members, an array of numbers, and a file with
    // the right program name whose record lacks nearly everything. Each must give a reason and not
    // just fail.
    for (const std::string bad : {"", "{}", "[1,2]", "{\"program\":\"glim-tournament\",\"records\":[{\"index\":1}]}"}) {
        std::vector<MatchRecord> none;
        EXPECT_FALSE(RecordsFromJson(bad, none, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// Every field of a record, as the CSV file keeps it (times to its decimals).
std::string Fields(const MatchRecord& r) {
    // Puts the record into one string, so that a single comparison covers it and prints both sides
    // when they differ. Times appear with the stream's default of six significant digits. The kept
    // console text and the counts of error lines are not part of it.
    std::ostringstream out;
    out << r.index << '|' << r.arena << '|' << r.seed << '|' << r.repetition << '|' << r.realRandom << '|'
        << WinnerWord(r.winner) << '|' << OutcomeWord(r.outcome) << '|' << FaultWord(r.faultCamp) << '|' << r.message << '|' << r.replay << '|' << r.seconds;
    for (const SideRc& s : r.side)
        out << '|' << s.code << '|' << s.name << '|' << s.score << '|' << s.apples << '|' << s.bonuses << '|' << s.kills
            << '|' << s.mines << '|' << s.calls << '|' << s.medianUs << '|' << s.slowestUs << '|' << s.plugin << '|'
            << s.pluginSha256 << '|' << s.program << '|' << s.programSha256;
    return out.str();
}

// The records carry everything CSV makes hard: commas, quotes, a line end inside a field, and a
// command that is itself quoted. Their numbers 0, 7 and 9 have gaps, which a reader must accept,
// since a shard holds only some of a run's matches.
TEST(TournamentRecords, CsvReadsBackFieldForFieldAndAFaultyFileGetsOneLineNamingItsLine) {
    std::vector<MatchRecord> records = {Made(0, "RV", "NQ", 30, 10), Made(7, "NQ", "RV", 0, 0, OutcomeEn::TEAM_FAILURE, FaultEn::BLACK),
                                        Made(9, "KWR", "KWS", 3, 3)};
    records[0].replay = ReplayCommand(records[0], false, true);
    records[0].side[0].medianUs = 12.5;
    records[0].side[1].slowestUs = 401.5;
    records[0].side[1].calls = 77;
    records[0].seconds = 0.25;
    records[0].arena = "arenas/my maze, \"v2\".txt";
    records[1].message = "a \"quoted\", text\non two lines";
    records[2].realRandom = true;
    records[2].repetition = 3;
    records[2].side[0].name = "The KW Randoms";
    records[1].side[1].plugin = "/teams/lib, \"v2\".so";
    records[1].side[1].pluginSha256 = std::string(64, 'a');
    records[2].side[0].program = "/usr/bin/python3 '/teams/my team, \"v3\".py'";
    records[2].side[0].programSha256 = std::string(64, 'b');

    std::vector<MatchRecord> back{Made(99, "X", "Y", 1, 0)};  // records are added to those already read
    std::string error;
    ASSERT_TRUE(RecordsFromText(RecordsToCsv(records), back, error)) << error;
    ASSERT_EQ(back.size(), 4u);
    // back[0] is the record that was there before the call, so the ones just read begin at 1.
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(Fields(back[i + 1]), Fields(records[i]));
    // DOS line ends read the same.
    std::string dos;
    // The second record is left out because its message contains a line end of its own, which this
    // conversion would alter along with the ends of the rows.
    for (char c : RecordsToCsv({records[0], records[2]})) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::vector<MatchRecord> fromDos;
    ASSERT_TRUE(RecordsFromText(dos, fromDos, error)) << error;
    ASSERT_EQ(fromDos.size(), 2u);
    EXPECT_EQ(Fields(fromDos[0]), Fields(records[0]));
    EXPECT_EQ(Fields(fromDos[1]), Fields(records[2]));

    // Faulty files: the header and two rows of the records above, spoiled one way each.
    const std::string csv = RecordsToCsv({records[0], records[2]});
    // The three pieces keep their line ends, so they can be joined in any order and the line
    // numbers in the messages stay easy to count.
    const std::string header = csv.substr(0, csv.find('\n') + 1);
    const std::string row1 = csv.substr(header.size(), csv.find('\n', header.size()) + 1 - header.size());
    const std::string row2 = csv.substr(header.size() + row1.size());
    // Spoils the first occurrence only. A pattern that is not found is reported, since the case
    // would otherwise run on a text that has no fault.
    auto replaced = [](std::string text, const std::string& what, const std::string& by) {
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return at == std::string::npos ? text : text.replace(at, what.size(), by);
    };
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {header + row1 + replaced(row2, ",3,3,", ",3,x3,"), "line 3: the field 'black_score' is not a valid number: 'x3'"},
        {header + row1 + replaced(row2, ",3,3,", ",3,-3,"), "line 3: the field 'black_score' is not a valid number: '-3'"},
        {header + replaced(row1, ",RV,", ",\"RV,"), "line 2: a quoted field is not closed"},
        {header + replaced(row1, ",RV,", ",\"RV\"x,"), "line 2: text after the closing quote of a field"},
        {header + replaced(row1, ",RV,", ",RV,extra,"), "line 2: expected 48 fields, found 49"},
        {header + replaced(row1, ",white,normal,", ",purple,normal,"), "line 2: unknown winner 'purple'"},
        {replaced(header, ",winner,", ",victor,") + row1, "line 1: not a record file of glim-tournament (no column 'winner')"},
        {header + "\n" + row1 + "\n" + replaced(row2, ",3,3,", ",3,,"), "line 5: the field 'black_score' is not a valid number: ''"},
        {"seed,index\n1,2\n", "neither JSON nor CSV records of glim-tournament"},
        {"", "neither JSON nor CSV records of glim-tournament"},
    };
    for (const Case& c : cases) {
        std::vector<MatchRecord> none;
        // Emptied so that a message left by the previous case cannot pass for this one.
        error.clear();
        EXPECT_FALSE(RecordsFromText(c.text, none, error)) << c.expected;
        EXPECT_EQ(error, c.expected);
        // Several cases have a good row before the faulty one. Nothing of it may be kept, or a
        // caller would go on with half a file.
        EXPECT_TRUE(none.empty()) << c.expected;
    }
}

// A quote is special on its own: a field holding one, with no comma or line end beside it, is
// still written quoted, so the file reads back (a bare quote inside a field is refused).
TEST(TournamentRecords, AFieldWithOnlyAQuoteReadsBackUnchanged) {
    std::vector<MatchRecord> records = {Made(3, "RV", "NQ", 12, 5)};
    records[0].arena = "arenas/o\"neill.txt";
    records[0].side[0].name = "The \"Best\" Team";
    // The whole message is one quote, which CSV writes as four: an opening quote, the quote
    // doubled, and a closing one.
    records[0].message = "\"";
    const std::string csv = RecordsToCsv(records);
    std::vector<MatchRecord> back;
    std::string error;
    ASSERT_TRUE(RecordsFromText(csv, back, error)) << error << "\n" << csv;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(Fields(back[0]), Fields(records[0]));
}

// Looks at the picture as text and counts shapes, so colours and positions may change. The games
// leave A and C without a meeting, yet their cells must be drawn.
TEST(TournamentRecords, SvgIsOneDocumentWithACellPerPairingAndABarPerTeam) {
    const ResultsRc res = ComputeResults({Made(0, "A", "B", 30, 10), Made(1, "B", "C", 12, 12)});
    const std::string svg = ResultsToSvg(res);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // Searching on from at + 1 finds each occurrence once, also when two stand close together.
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
        return n;
    };
    // Three teams make 3 x 3 cells, those of the diagonal and of pairings without a game included,
    // and one circle for each team's Elo bar.
    EXPECT_EQ(count("<rect x="), 9);
    EXPECT_EQ(count("<circle "), 3);
}

// ---------------------------------------------------------------------------------------------
// Failing teams are kept apart: each failure is recorded with the team at fault, and the
// tournament goes on.

TEST(TournamentIsolation, ThrowCrashAndEndlessLoopAreRecordedAndTheRestPlays) {
    RunConfRc conf;
    conf.teams = TeamsWithFailing();
    conf.arenas = BuiltInArenas();
    conf.jobs = 2;
    // Long enough for the first two teams to fail by themselves, and short enough that the endless
    // one costs the test only about a second.
    conf.timeLimit = 1.0;
    const int kws = IndexOf(conf.teams, "KWS");
    // Each entry begins with the number, the white team, the black team, the arena and the seed.
    // The failing team plays Black, White and Black, so blame that always fell on one colour would
    // show.
    const std::vector<MatchSpec> matches = {
        {0, kws, IndexOf(conf.teams, "THROW"), 0, 34, 0},
        {1, IndexOf(conf.teams, "CRASH"), kws, 0, 34, 0},
        {2, kws, IndexOf(conf.teams, "LOOP"), 0, 34, 0},
    };
    auto records = RunMatches(conf, matches);
    ASSERT_EQ(records.size(), 3u);
    // A sound match, with a time limit that a slow (sanitized, busy) build keeps well within.
    conf.timeLimit = 60.0;
    records.push_back(RunMatches(conf, {MatchSpec{3, kws, kws, 0, 34, 0}})[0]);

    EXPECT_EQ(records[0].outcome, OutcomeEn::TEAM_FAILURE);
    EXPECT_EQ(records[0].faultCamp, FaultEn::BLACK);
    EXPECT_EQ(records[0].winner, WinnerEn::WHITE);
    EXPECT_EQ(records[0].message, "thrown on purpose");

    EXPECT_EQ(records[1].outcome, OutcomeEn::TEAM_FAILURE);
    EXPECT_EQ(records[1].faultCamp, FaultEn::WHITE);
    // The message has to name a signal, but which one is left open.
    EXPECT_NE(records[1].message.find("SIG"), std::string::npos) << records[1].message;

    EXPECT_EQ(records[2].outcome, OutcomeEn::TIMEOUT);
    EXPECT_EQ(records[2].faultCamp, FaultEn::BLACK);
    EXPECT_EQ(records[2].winner, WinnerEn::WHITE);
    // A match recorded as timed out cannot have taken less than its limit.
    EXPECT_GE(records[2].seconds, 1.0);

    EXPECT_EQ(records[3].outcome, OutcomeEn::NORMAL);
    EXPECT_GT(records[3].side[0].calls, 0u);
    EXPECT_GT(records[3].side[0].slowestUs, 0.0);
    // The median of a side's call times cannot exceed the slowest of them; together with the
    // checks above it shows that real measurements were stored.
    EXPECT_LE(records[3].side[0].medianUs, records[3].side[0].slowestUs);

    const ResultsRc res = ComputeResults(records);
    EXPECT_EQ(res.failures, 3);
    const std::string text = FormatResults(res);
    // The whole sentence is compared, since it must name the failed team, its colour and the arena
    // and seed needed to play the match again.
    EXPECT_NE(text.find("match 0: KWS (white) against THROW (black), arena 0, seed 34: team-failure of Thrower (black): "
                        "thrown on purpose\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("match 2: KWS (white) against LOOP (black), arena 0, seed 34: timeout of Looper (black)"),
              std::string::npos);
    // Each bad team lost its one match by its own failure. KWS is left out of the loop: it was the
    // other side in all three and then played itself.
    for (const StandingRc& t : res.table)
        if (t.code != "KWS") {
            EXPECT_EQ(t.forfeits, 1) << t.code;
        }
}

// A team that counts the matches it has started in its process: more than one means that a match
// was not played by a fresh process (or the runner played one itself).
int gStartsSeen = 0;

// The start procedure runs in the process that plays the match. The counter is ordinary memory, so
// a forked child changes just its own copy and a new child starts again from the runner's value.
void CountStart(CampEn, StringAr) { ++gStartsSeen; }

MoveRc* ChecksFreshState(PropRc, ViewRc* view) {
    DisposeView(view);
    // 0 would mean that the first move was asked for before the start procedure ran, and 2 that
    // the process had played before. The exception turns either into a recorded team failure with
    // the number in its message.
    if (gStartsSeen != 1) throw std::runtime_error("started " + std::to_string(gStartsSeen) + " matches in one process");
    return nullptr;
}

void InitCounting(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Counter");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &ChecksFreshState;
    team.initTeam = &CountStart;
}

TEST(TournamentIsolation, EveryMatchStartsInAFreshProcessWithOneJobOrTwo) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.teams.push_back(TeamEntry{"COUNT", "Counter", -1, &InitCounting});
    conf.arenas = BuiltInArenas();
    const int count = IndexOf(conf.teams, "COUNT"), kws = IndexOf(conf.teams, "KWS");
    std::vector<MatchSpec> matches;
    // The counter team changes colour from match to match, while arenas run 0, 1, 2, 3, 0, 1 and
    // seeds 1 to 6, so no two of the six matches are alike.
    for (int i = 0; i < 6; ++i)
        matches.push_back(MatchSpec{i, i % 2 == 0 ? count : kws, i % 2 == 0 ? kws : count, i % 4, 1 + static_cast<CARDINAL>(i), 0});
    // With one job the runner could be tempted to reuse a process or to play in its own; with two,
    // matches overlap. Both must give each match a new process.
    for (int jobs : {1, 2}) {
        conf.jobs = jobs;
        for (const MatchRecord& r : RunMatches(conf, matches)) {
            EXPECT_EQ(r.outcome, OutcomeEn::NORMAL) << jobs << " jobs, match " << r.index << ": " << r.message;
            // Without at least one call the check inside the team would not have run, and a normal
            // outcome would prove nothing.
            EXPECT_GT(r.side[r.side[0].code == "COUNT" ? 0 : 1].calls, 0u);
        }
    }
    // Increments made in children do not reach this copy, so any value but 0 means that a start
    // procedure ran in the test's own process.
    EXPECT_EQ(gStartsSeen, 0);  // the runner itself played nothing
}

// A match that prints without end: the record of its failure keeps what it printed first and
// what it printed last (the failure's report), and says how much was left out between them.
MoveRc* FloodsThenThrows(PropRc, ViewRc* view) {
    DisposeView(view);
    // 100 bytes a line, 4000 lines: 400 000 bytes, far more than the 32 KiB that are kept, so the
    // middle has to be dropped.
    const std::string line = std::string(99, '.') + "\n";
    for (int i = 0; i < 4000; ++i) WrStr(line.c_str());
    throw std::runtime_error("thrown after the flood");
}

// Prints without end, straight to its standard output.
MoveRc* FloodsForever(PropRc, ViewRc* view) {
    DisposeView(view);
    // Large blocks written directly, past the program's console buffer, keep the pipe full. A
    // runner that read until the output paused would never get round to its clock.
    const std::string block(1 << 16, '~');
    for (;;)
        if (::write(STDOUT_FILENO, block.data(), block.size()) < 0) break;
    return nullptr;
}

template <BehaviourProc Proc>
void InitFlooding(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Flooder");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = Proc;
}

// Three matches: one that floods and then fails, one that ends well, and one that floods without
// end. The first checks exactly what is cut, the second that nothing is kept, the third that
// reading output does not hold up the time limit.
TEST(TournamentIsolation, AFailedMatchKeepsTheHeadAndTheTailOfItsConsole) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.teams.push_back(TeamEntry{"FLOOD", "Flooder", -1, &InitFlooding<&FloodsThenThrows>});
    conf.teams.push_back(TeamEntry{"FOREVER", "Flooder", -1, &InitFlooding<&FloodsForever>});
    conf.arenas = BuiltInArenas();
    const auto records = RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "FLOOD"), IndexOf(conf.teams, "KWS"), 0, 34, 0}});
    const MatchRecord& r = records.at(0);
    ASSERT_EQ(r.outcome, OutcomeEn::TEAM_FAILURE) << r.message;
    const std::string& console = r.console;
    // The console must begin with the first lines the match printed, which shows that the start
    // was kept and not pushed out by the flood.
    EXPECT_EQ(console.rfind("Start PlayGLIM\nFinished Initialisation\n", 0), 0u) << console.substr(0, 200);
    const std::string last = "Run-time error: thrown after the flood\n";
    ASSERT_GE(console.size(), last.size());
    EXPECT_EQ(console.substr(console.size() - last.size()), last);
    EXPECT_NE(console.find("The GLIMEngine has detected an error in a behaviour procedure of Flooder!"), std::string::npos);
    // 400 000 bytes of dots and the match's own lines; 16 KiB of each end are kept.
    const std::size_t gap = console.find("\n[... ");
    ASSERT_NE(gap, std::string::npos);
    // The marker's position is the length of the kept head, so the head is exactly 16 KiB and the
    // cut ignores line ends.
    EXPECT_EQ(gap, 16u * 1024u);
    const std::size_t marker = console.find(" bytes left out ...]\n", gap);
    ASSERT_NE(marker, std::string::npos);
    // 21 is the length of the marker's closing words with their line end; what follows them is the
    // tail.
    EXPECT_EQ(console.size() - (marker + 21), 16u * 1024u);
    // The figure stands after the six characters that open the marker. It must exceed 400 000 - 32
    // 768 = 367 232, because the match printed lines of its own besides the dots.
    EXPECT_GT(std::stoul(console.substr(gap + 6, marker - gap - 6)), 400000u - 32u * 1024u);
    // A normal match keeps nothing.
    EXPECT_EQ(RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "KWS"), IndexOf(conf.teams, "KWR"), 0, 34, 0}}).at(0).console, "");

    // A team that never stops printing is stopped at the time limit like one that computes.
    conf.timeLimit = 1.0;
    const MatchRecord forever =
        RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "KWS"), IndexOf(conf.teams, "FOREVER"), 0, 34, 0}}).at(0);
    EXPECT_EQ(forever.outcome, OutcomeEn::TIMEOUT);
    EXPECT_EQ(forever.faultCamp, FaultEn::BLACK);
    // The limit is 1 second; the wide bound allows for a slow machine but not for a runner that is
    // kept busy by the output.
    EXPECT_LT(forever.seconds, 10.0);
    // Two ends of 16 KiB, and up to 64 bytes for the marker between them.
    EXPECT_LE(forever.console.size(), 32u * 1024u + 64u);
    // The last bytes are the flood itself, so the tail was still being renewed when the match was
    // stopped.
    EXPECT_EQ(forever.console.substr(forever.console.size() - 100), std::string(100, '~'));
}

// ---------------------------------------------------------------------------------------------
// Stopping the runner.

// Where the thinking-forever team notes the process that plays it (memory shared by the forks).
pid_t* gThinkerPid = nullptr;

// The process number is written before the loop begins, so a value other than 0 tells the test
// that the match has reached this team. It arrives only because gThinkerPid points into a mapping
// shared since before the fork.
MoveRc* NotesItselfAndLoops(PropRc prop, ViewRc* view) {
    *gThinkerPid = ::getpid();
    return Loops(prop, view);
}

void InitThinker(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Thinker");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &NotesItselfAndLoops;
}

// Signal 0 sends nothing and only asks whether the process exists. A refusal for another reason
// than ESRCH still means that it does, so the answer is then no.
bool Gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    // The file begins with the process number, the command in parentheses and the state, so two
    // words are skipped. If the process vanishes before the file is opened, state stays empty and
    // the next call gets ESRCH.
    std::string skip, state;
    stat >> skip >> skip >> state;
    return state == "Z";  // ended, not yet collected by whoever inherited it
}

// Reads what the terminal shows until `done` says so or `seconds` have passed.
template <class Done>
void ReadTerminal(int master, std::string& text, double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        pollfd p{master, POLLIN, 0};
        // Waiting at most 50 ms at a time lets done and the deadline be asked again while the
        // terminal is silent. A timeout and an interrupted wait are treated alike.
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[512];
        // On Linux, reading the master side fails with EIO once the last holder of the other side
        // has closed it, so the end of all writers shows as an error here and not as a length of
        // 0.
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EINTR) break;  // every writer is gone
    }
}

// The test plays three parts: the parent watches the terminal, a child is the runner, and the
// runner's own child plays the match. The signal goes to the runner alone, so whatever else ends
// must have been ended by it or with it.
TEST(TournamentStop, AStoppedRunnerClearsItsProgressLineAndLeavesNothingPlaying) {
    // Shared and anonymous, so that a number written by a process two forks away is visible here;
    // ordinary memory would be copied. It must exist before the first fork.
    void* shared = ::mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    gThinkerPid = static_cast<pid_t*>(shared);
    *gThinkerPid = 0;
    int master = -1, slave = -1;
    // A real pseudo-terminal is needed because the progress line is not shown when standard error
    // is a file, as a test further down checks.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);

    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.teams.push_back(TeamEntry{"THINK", "Thinker", -1, &InitThinker});
    conf.arenas = BuiltInArenas();
    conf.jobs = 1;
    // Far longer than the test waits, so the time limit cannot be what ends the match.
    conf.timeLimit = 600;
    conf.progress = true;
    const MatchSpec match{0, IndexOf(conf.teams, "KWS"), IndexOf(conf.teams, "THINK"), 0, 34, 0};
    std::fflush(nullptr);
    const pid_t runner = ::fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        ::dup2(slave, STDERR_FILENO);
        ::close(master);
        (void)RunMatches(conf, {match});
        _exit(0);
    }
    ::close(slave);

    // Two things are awaited, the team's process number and the progress line, since either may
    // come first. Stopping the runner earlier would leave nothing to clear or nothing to kill.
    std::string text;
    ReadTerminal(master, text, 60, [&] { return *gThinkerPid != 0 && text.find("matches") != std::string::npos; });
    const pid_t thinker = *gThinkerPid;
    ASSERT_NE(thinker, 0) << "the match never reached the team: " << text;
    ASSERT_NE(text.find("0/1 matches"), std::string::npos) << text;

    ASSERT_EQ(::kill(runner, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(runner, &status, 0), runner);
    // The runner must die of the signal itself and not exit with a code after tidying up, so that
    // a shell or script that started it sees how it ended.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // The match process and its runner end with the runner (they held the terminal too), so the
    // terminal sees every writer go.
    ReadTerminal(master, text, 10, [] { return false; });
    // A carriage return and the sequence that erases to the end of the line. It has to be the very
    // last thing on the terminal; any progress printed after it would stand there again.
    const std::string clear = "\r\033[K";
    EXPECT_TRUE(text.size() >= clear.size() && text.compare(text.size() - clear.size(), clear.size(), clear) == 0)
        << "the progress line was left standing: " << text;
    bool gone = false;
    // Allows up to 5 seconds, 100 tries of 50 ms, as the end of the match process need not
    // coincide with that of the runner.
    for (int i = 0; i < 100 && !(gone = Gone(thinker)); ++i) ::usleep(50000);
    EXPECT_TRUE(gone) << "the match process " << thinker << " is still playing";
    // On failure the endless process is killed here, so that it does not keep a processor busy
    // after the tests.
    if (!gone) ::kill(thinker, SIGKILL);
    ::close(master);
    ::munmap(shared, sizeof(pid_t));
}

// ---------------------------------------------------------------------------------------------
// Arena files.

TEST(TournamentArenaFiles, ShippedArenasLoadPassTheChecksAndPlay) {
    const auto teams = BuiltTeams();
    TeamRc white{}, black{};  // every kind has a procedure, as in every built team
    for (int k = EATER; k <= EXPLORER; ++k) white.players[k] = black.players[k] = &Throws;
    RunConfRc conf;
    conf.teams = teams;
    conf.letters = true;
    std::vector<MatchSpec> matches;
    // The same three files are loaded, checked and then played, with the letters in the drawings
    // in force. Their order fixes the indices into conf.arenas used below.
    for (const char* name : {"cross.txt", "duel.txt", "maze.txt"}) {
        ArenaEntry arena;
        std::string error;
        ASSERT_TRUE(LoadArenaFile(SOURCE_DIR + "/arenas/" + name, true, arena, error)) << error;
        std::string messages;
        // The check takes both teams because a letter places a player, and a player needs a
        // procedure of its team.
        EXPECT_TRUE(CheckArena(arena, white, black, messages)) << name << "\n" << messages;
        conf.arenas.push_back(arena);
        matches.push_back(MatchSpec{static_cast<int>(matches.size()), IndexOf(teams, "RV"), IndexOf(teams, "NQ"),
                                    static_cast<int>(conf.arenas.size() - 1), 1, 0});
    }
    // Index 1 is duel.txt and index 2 is maze.txt. Height counts rows of cells and not lines of
    // text, so 5 rows are 11 lines in the file.
    EXPECT_EQ(conf.arenas[1].conf.arenaHeight, 5u);
    EXPECT_EQ(conf.arenas[1].conf.arenaWidth, 9u);
    EXPECT_EQ(conf.arenas[2].conf.arenaHeight, 10u);
    EXPECT_EQ(conf.arenas[2].conf.arenaWidth, 20u);
    for (const MatchRecord& r : RunMatches(conf, matches)) {
        EXPECT_EQ(r.outcome, OutcomeEn::NORMAL) << r.arena << ": " << r.message;
        // The points by source must add up to the score, which catches a source that is counted in
        // one place and forgotten in the other.
        for (const SideRc& side : r.side) EXPECT_EQ(side.apples + side.bonuses + side.kills + side.mines, side.score);
        // The switch changes how a drawing is read, so a replay command without it could set up
        // another game.
        EXPECT_NE(r.replay.find("--letters"), std::string::npos);
    }
}

TEST(TournamentArenaFiles, FaultyFilesGetOneClearMessage) {
    struct Case {
        std::string name, content, inMessage;
    };
    // 21 cells make 43 characters, two more than the 41 that a line may have.
    std::string tooWide = "+";
    for (int i = 0; i < 21; ++i) tooWide += "-+";
    // 11 rows make 23 lines where at most 21 are allowed. The drawing is correct in every other
    // way, so only its size can be the reason.
    std::string tooTall;
    for (int i = 0; i < 11; ++i) tooTall += "+-+\n| |\n";
    tooTall += "+-+\n";
    // The first content is given with its length of 12, because a NUL in the middle would
    // otherwise end the string there and the file would hold no such byte.
    const Case cases[] = {
        {"binary", std::string("+-+\n|\0|\n+-+\n", 12), "not a text file"},
        {"ragged", "+-+-+\n| |\n+-+-+\n", "ragged: line 2 has 3 characters, line 1 has 5"},
        {"wide", tooWide + "\n" + tooWide + "\n" + tooWide + "\n", "too large"},
        {"tall", tooTall, "too large"},
        {"even", "+-+-+\n| | |\n", "odd number"},
        {"empty", "\n\n", "holds no drawing"},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath(c.name);
        WriteFile(path, c.content);
        ArenaEntry arena;
        std::string error;
        EXPECT_FALSE(LoadArenaFile(path, false, arena, error)) << c.name;
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << c.name << ": " << error;
        // The message names the file and stays on one line, so it can be shown behind the
        // program's name as it is.
        EXPECT_NE(error.find(path), std::string::npos);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        std::remove(path.c_str());
    }
    ArenaEntry arena;
    std::string error;
    EXPECT_FALSE(LoadArenaFile(TempPath("missing"), false, arena, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);

    // DOS line ends and a missing last line end are fine.
    const std::string dos = TempPath("dos");
    WriteFile(dos, "+-+-+\r\n| | |\r\n+-+-+");
    EXPECT_TRUE(LoadArenaFile(dos, false, arena, error)) << error;
    // The line has five characters, two cells. Had the carriage return been counted, the lines
    // would not have been equally long and the file would have been refused.
    EXPECT_EQ(arena.conf.arenaWidth, 2u);
    std::remove(dos.c_str());
}

TEST(TournamentArenaFiles, TheGamesDrawingChecksSpeakWithTheirOwnMessages) {
    // The procedures are never called here; a check of a drawing merely asks whether there is one.
    // noGhost is the same team with that single gap.
    TeamRc full{};
    for (int k = EATER; k <= EXPLORER; ++k) full.players[k] = &Throws;
    TeamRc noGhost = full;
    noGhost.players[GHOST] = nullptr;
    struct Case {
        std::string drawing;
        bool letters;
        const TeamRc* black;
        std::string expected;
    };
    // Rows and columns count from 0. A broken frame gives one message, while faults of the letters
    // are gathered, three in the third drawing. The last case is that drawing with the letters
    // switched off, and nothing is wrong with it.
    const Case cases[] = {
        {"+-+ +-+\n|     |\n+-+-+-+\n", false, &full,
         "Error reading arena at row 0, col 3: expected a '-'\nError in input: PlayGLIM stopped\n"},
        {"+-+-+\n|HzH|\n+-+-+\n", false, &full,
         "Error reading arena at row 1, col 2: expected a '|' or a ' '\nError in input: PlayGLIM stopped\n"},
        {"+-+-+-+\n|H H  |\n+ + + +\n|g   b|\n+-+-+-+\n", true, &noGhost,
         "Error reading arena at row 1, col 3: more than one White Hunter \n"
         "Error reading arena at row 3, col 1: Black Ghost without behaviour proc given!\n"
         "Error reading arena at row 3, col 5: element 'b' is in home cell!\n"
         "Error in input: PlayGLIM stopped\n"},
        {"+-+-+-+\n|H H  |\n+ + + +\n|g   b|\n+-+-+-+\n", false, &noGhost, ""},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("drawing");
        WriteFile(path, c.drawing);
        ArenaEntry arena;
        std::string error, messages;
        // Loading succeeds even for the broken frames: it judges the size and shape of the text,
        // and what the characters mean is left to CheckArena.
        ASSERT_TRUE(LoadArenaFile(path, c.letters, arena, error)) << error;
        EXPECT_EQ(CheckArena(arena, full, *c.black, messages), c.expected.empty()) << c.drawing;
        EXPECT_EQ(messages, c.expected) << c.drawing;
        std::remove(path.c_str());
    }
}

// A bad arena must stop the run with status 2 before it starts. The game's own words about the
// drawing go to standard output, whereas a file that cannot be read leaves standard output empty.
TEST(TournamentArenaFiles, AFaultyFileStopsTheTournamentBeforeItStarts) {
    const std::string path = TempPath("open_frame");
    WriteFile(path, "+-+ +\n|   |\n+-+-+\n");
    std::string out;
    EXPECT_EQ(RunMain({"--teams", "KWR,KWS", "--arena-file", path, "--no-progress"}, out), 2);
    EXPECT_EQ(out, "Error reading arena at row 0, col 3: expected a '-'\nError in input: PlayGLIM stopped\n");
    EXPECT_EQ(RunMain({"--teams", "KWR,KWS", "--arena-file", TempPath("nothing"), "--no-progress"}, out), 2);
    EXPECT_EQ(out, "");
    std::remove(path.c_str());
}

TEST(TournamentProgress, NothingOfTheProgressLineGoesToAFile) {
    const std::string err = TempPath("stderr");
    const int file = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // The real standard error is kept aside and put back before the expectations, so that gtest's
    // own messages do not end up in the file.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    std::string out;
    // --no-progress is left out deliberately: the line must be absent because standard error is no
    // terminal, not because it was switched off.
    const int status = RunMain({"--teams", "KWR,KWS", "--arenas", "0"}, out);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(err), "");
    // Two teams in both colours with self-play are 2 x 2 pairings on one arena with one seed: four
    // matches, two of them a team against itself.
    EXPECT_EQ(out.rfind("4 matches (2 of a team against itself, not counted)", 0), 0u) << out;
    std::remove(err.c_str());
}

// ---------------------------------------------------------------------------------------------
// Shards and merge, replays.

TEST(TournamentShards, ShardsMergedGiveTheTableOfOneRun) {
    const std::string all = TempPath("all.json"), s1 = TempPath("s1.json"), s2 = TempPath("s2.json");
    // The options that decide the schedule must be the same in every shard; just the part and the
    // output file differ.
    const std::vector<std::string> common = {"--teams", "KWR,KWS,KWM", "--arenas", "0,1", "--seeds", "2", "-j", "2",
                                             "--no-progress"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    std::string whole, part1, part2, merged;
    ASSERT_EQ(RunMain(with({"--json", all}), whole), 0);
    ASSERT_EQ(RunMain(with({"--shard", "1/2", "--json", s1}), part1), 0);
    ASSERT_EQ(RunMain(with({"--shard", "2/2", "--json", s2}), part2), 0);
    ASSERT_EQ(RunMain({"merge", s1, s2}, merged), 0);
    // Three teams give 9 pairings, times two arenas and two seeds: 36 matches. Three of the nine
    // are self-play, which makes 12.
    EXPECT_NE(whole.find("36 matches (12 of a team against itself, not counted)"), std::string::npos) << whole;
    // Each match was played twice, once in the whole run and once in a shard, so the measured call
    // times differ and are masked on both sides.
    EXPECT_EQ(MaskCallTimes(merged), MaskCallTimes(whole));
    // Guards against a --shard that is ignored: the merged table would then be equal too, but so
    // would the table of one part.
    EXPECT_NE(part1, whole);

    std::vector<MatchRecord> a, b;
    std::string error;
    ASSERT_TRUE(RecordsFromJson(ReadFile(s1), a, error));
    ASSERT_TRUE(RecordsFromJson(ReadFile(s2), b, error));
    EXPECT_EQ(a.size() + b.size(), 36u);
    for (const char* f : {"all.json", "s1.json", "s2.json"}) std::remove(TempPath(f).c_str());
}

TEST(TournamentShards, CsvShardsReadBackGiveTheTableAndTheRecordsOfOneRun) {
    const std::string all = TempPath("all.csv");
    const std::vector<std::string> common = {"--teams", "KWR,KWS,KWM", "--arenas", "1,3", "--seeds", "2", "-j", "2",
                                             "--no-progress"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    std::string whole, part;
    ASSERT_EQ(RunMain(with({"--csv", all}), whole), 0);
    std::vector<MatchRecord> one, merged;
    std::string error;
    ASSERT_TRUE(RecordsFromText(ReadFile(all), one, error)) << error;
    // RecordsFromText adds to what merged already holds, so after the loop it has the records of
    // all three parts. The JSON files are written along with them but not read.
    for (int k = 1; k <= 3; ++k) {
        const std::string json = TempPath("s" + std::to_string(k) + ".json");
        const std::string csv = TempPath("s" + std::to_string(k) + ".csv");
        ASSERT_EQ(RunMain(with({"--shard", std::to_string(k) + "/3", "--json", json, "--csv", csv}), part), 0);
        ASSERT_TRUE(RecordsFromText(ReadFile(csv), merged, error)) << csv << ": " << error;
        std::remove(json.c_str());
        std::remove(csv.c_str());
    }
    // The parts come one after the other, while the single run wrote its records by number;
    // sorting makes the two lists comparable index by index.
    std::sort(merged.begin(), merged.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    EXPECT_EQ(MaskCallTimes(FormatResults(ComputeResults(merged))), MaskCallTimes(whole));
    ASSERT_EQ(merged.size(), 36u);
    ASSERT_EQ(one.size(), 36u);
    // The same matches with the same results; only the times differ from run to run.
    for (std::size_t i = 0; i < one.size(); ++i) {
        // Pointers, so that the times are zeroed in the records themselves and not in copies.
        for (MatchRecord* r : {&one[i], &merged[i]}) {
            r->seconds = 0;
            for (SideRc& s : r->side) s.medianUs = s.slowestUs = 0;
        }
        EXPECT_EQ(Fields(merged[i]), Fields(one[i]));
    }
    std::remove(all.c_str());
}

TEST(TournamentReplay, TheRecordedReplayCommandReproducesTheScores) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.arenas = BuiltInArenas();
    // A derived seed and not an arena's first one, so the replay works only if the command carries
    // the seed that was really used.
    const CARDINAL seed = DeriveSeed(46, 3);
    const auto records =
        RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "RV"), IndexOf(conf.teams, "TP"), 1, seed, 0}});
    ASSERT_EQ(records[0].outcome, OutcomeEn::NORMAL);
    const MatchRecord& r = records[0];

    // The replay command, word by word, run as the program would run it, headless.
    std::vector<std::string> words;
    // Splitting at blanks is enough for this command, since it has built-in codes and an arena
    // number and therefore no quoted words.
    std::istringstream in(r.replay);
    for (std::string w; in >> w;) words.push_back(w);
    ASSERT_EQ(words.at(0), PROGRAM);
    words.erase(words.begin());
    words.push_back("--headless");
    int status = 0;
    const std::string report = OutputOfChild(
        [&] {
            std::vector<const char*> argv{PROGRAM};
            for (const std::string& w : words) argv.push_back(w.c_str());
            FlushConsole();
            // Leaves the child directly with the result of Main, reduced to 0 or 1.
            _exit(Main(static_cast<int>(argv.size()), argv.data()) == 0 ? 0 : 1);
        },
        status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    // The report names the winner's points first and the loser's after, so the two scores are put
    // in that order, whichever colour they belong to.
    const CARDINAL high = std::max(r.side[0].score, r.side[1].score);
    const CARDINAL low = std::min(r.side[0].score, r.side[1].score);
    const std::string winnerName = r.side[0].score > r.side[1].score ? r.side[0].name : r.side[1].name;
    EXPECT_NE(report.find(winnerName + " (" + (r.side[0].score > r.side[1].score ? "White" : "Black") +
                          " ) wins with " + std::to_string(high) + " points"),
              std::string::npos)
        << report.substr(report.size() > 2000 ? report.size() - 2000 : 0);
    EXPECT_NE(report.find("(only " + std::to_string(low) + " points)!!"), std::string::npos);
    EXPECT_NE(report.find("Time : "), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The command line in a process of its own: standard output and standard error each into a file
// (or standard output into a device such as /dev/full), a limit on the files it may open, and a
// deadline after which it is killed (a run that hangs is a failure, not a hang of the tests).

struct ChildRunRc {
    int status = -1;       // the program's status; -1 when it was killed at the deadline or died
    std::string out, err;
};

// Runs the whole program in a child and returns its exit status with both outputs apart. openFiles
// of 0 means no limit on descriptors; stdoutPath sends standard output to a device instead of a
// file.
ChildRunRc RunInChild(std::vector<std::string> args, std::optional<std::vector<TeamEntry>> teams = std::nullopt,
                      const std::string& stdoutPath = "", int openFiles = 0, double seconds = 120) {
    const std::string outFile = TempPath("child_out"), errFile = TempPath("child_err");
    // From here on args[0] is the program, so args[1] in the failure message below is the first
    // word the caller gave. Callers therefore have to pass at least one.
    args.insert(args.begin(), PROGRAM);
    if (teams) (void)BuiltTeams();  // the front end set up before any limit
    std::fflush(nullptr);
    FlushConsole();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(stdoutPath.empty() ? outFile.c_str() : stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::dup2(in, STDIN_FILENO);
        // After dup2 the originals are spare copies. Closing them keeps the number of open
        // descriptors low, which matters for the limit computed next.
        for (int fd : {out, err, in}) ::close(fd);
        if (openFiles > 0) {
            // Room for the descriptors open now and `openFiles` - 1 more: the limit is set, every
            // free number below it taken, and as many as asked for given back.
            int highest = 0;
            for (int fd = 0; fd < 1024; ++fd)
                if (::fcntl(fd, F_GETFD) != -1) highest = fd;
            // The limit is one more than the highest number allowed. With descriptor 2 as the
            // highest and openFiles 1 it becomes 3, so no new file can be opened; with openFiles 3
            // the numbers 3 and 4 remain.
            const rlimit limit{static_cast<rlim_t>(highest + openFiles), static_cast<rlim_t>(highest + openFiles)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
            // Free numbers may also lie below the highest open one, so all are filled until open
            // fails. Then openFiles - 1 are closed again, which leaves exactly that many whatever
            // the gaps were.
            std::vector<int> taken;
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
            for (int i = 1; i < openFiles && !taken.empty(); ++i) {
                ::close(taken.back());
                taken.pop_back();
            }
        }
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        const int status = Main(static_cast<int>(argv.size()), argv.data(), teams);
        // _exit writes out nothing that is still buffered, so the console is flushed before it.
        FlushConsole();
        _exit(status);
    }
    ChildRunRc run;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) ::usleep(10000);
    // 0 means that the child was still running when the time was up. It is killed and collected,
    // and run.status keeps its -1, as it does for a child that died of a signal.
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "still running after " << seconds << " s: " << args[1];
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    // A device is not read back: /dev/full, for one, delivers zero bytes without end.
    run.out = stdoutPath.empty() ? ReadFile(outFile) : "";
    run.err = ReadFile(errFile);
    std::remove(outFile.c_str());
    std::remove(errFile.c_str());
    return run;
}

// A last line without a line end counts like any other, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Takes args by value and returns the longer copy, so shared lists such as SMALL_RUN stay as they
// are.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& extra) {
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The records of a file as the run decided them: the times are the machine's and differ from run
// to run.
std::vector<std::string> Decided(std::vector<MatchRecord> records) {
    // Sorted by match number because files that were merged, or played by two jobs, may hold the
    // same records in another order.
    std::sort(records.begin(), records.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    std::vector<std::string> fields;
    for (MatchRecord r : records) {
        r.seconds = 0;
        for (SideRc& s : r.side) s.medianUs = s.slowestUs = 0;
        fields.push_back(Fields(r));
    }
    return fields;
}

// A file that cannot be read is reported here, and whatever was filled in is returned, so callers
// go on to check the size or the identity before they use it.
RecordFileRc ReadRecords(const std::string& path) {
    RecordFileRc file;
    std::string error;
    EXPECT_TRUE(ReadRecordFile(ReadFile(path), file, error)) << path << ": " << error;
    return file;
}

// A record file as a program before run identities wrote it: JSON without "run", CSV with the
// columns up to real_random.
std::string WithoutIdentity(const std::string& text) {
    // The first character tells the two formats apart, as a CSV record file begins with a column's
    // name.
    if (text.rfind("{", 0) == 0) {
        nlohmann::json doc = nlohmann::json::parse(text);
        doc.erase("run");
        // The equal-points mark is taken out as well, since such a file would not have had it
        // either.
        for (auto& r : doc["records"]) r.erase("equalPoints");
        return doc.dump(1) + "\n";
    }
    std::string out;
    for (const std::string& line : Lines(text)) {
        std::vector<std::string> fields = CsvRow(line);
        // Keeps the first 32 of the 48 columns, in the heading and the rows alike, so the lines
        // still agree with each other.
        fields.resize(32);
        std::string row;
        // CsvRow removed the quotes, so a field with a comma in it has to be quoted again before
        // it is joined to the others.
        for (const std::string& f : fields)
            row += (row.empty() ? "" : ",") + (f.find_first_of(",\"\n") == std::string::npos ? f : "\"" + f + "\"");
        out += row + "\n";
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Merge: CSV as well as JSON, every match once, one run, nothing missing unless asked.

const std::vector<std::string> SMALL_RUN = {"--teams", "KWR,KWS,KWM", "--arenas", "1,3", "--seeds", "2", "-j", "2",
                                            "--no-progress"};

// Shards written as CSV alone are accepted, and merging them into JSON must equal a single run in
// three ways: the table, the records as decided, and the identity of the run.
TEST(TournamentMerge, CsvShardsMergedByTheCommandEqualTheSingleRun) {
    const std::string allCsv = TempPath("all.csv"), allJson = TempPath("all.json"), merged = TempPath("merged.json");
    std::string whole, part, table;
    ASSERT_EQ(RunMain(With(SMALL_RUN, {"--csv", allCsv, "--json", allJson}), whole), 0);
    std::vector<std::string> shards;
    for (int k = 1; k <= 3; ++k) {
        shards.push_back(TempPath("s" + std::to_string(k) + ".csv"));
        ASSERT_EQ(RunMain(With(SMALL_RUN, {"--shard", std::to_string(k) + "/3", "--csv", shards.back()}), part), 0);
    }
    ASSERT_EQ(RunMain(With({"merge"}, With(shards, {"--json", merged})), table), 0);
    EXPECT_EQ(MaskCallTimes(table), MaskCallTimes(whole));
    EXPECT_EQ(Decided(ReadRecords(merged).records), Decided(ReadRecords(allJson).records));
    // The merged file is the whole run: its identity is the single run's, as one slice.
    const RecordFileRc one = ReadRecords(allJson), all = ReadRecords(merged);
    // Both must be present before they are dereferenced in the next line. The single run carries
    // the identity of a whole run, and the merged file must have the same one and not that of a
    // part.
    ASSERT_TRUE(one.run && all.run);
    EXPECT_TRUE(SameRun(*one.run, *all.run));
    // One CSV file alone merges too.
    ASSERT_EQ(RunMain({"merge", allCsv}, table), 0);
    EXPECT_EQ(MaskCallTimes(table), MaskCallTimes(whole));
    for (const std::string& f : With(shards, {allCsv, allJson, merged})) std::remove(f.c_str());
}

TEST(TournamentMerge, DuplicatesOtherRunsAndMissingShardsAreRefusedAndOldFilesWarnedOnce) {
    std::vector<std::string> shard;
    std::string ignored;
    for (int k = 1; k <= 3; ++k) {
        shard.push_back(TempPath("m" + std::to_string(k) + ".json"));
        ASSERT_EQ(RunMain(With(SMALL_RUN, {"--shard", std::to_string(k) + "/3", "--json", shard.back()}), ignored), 0);
    }
    const std::string other = TempPath("other.json"), whole = TempPath("whole.json");
    // The same teams and arenas but --seeds 3 in place of 2: a difference of one option must be
    // enough for the files not to mix.
    ASSERT_EQ(RunMain({"--teams", "KWR,KWS,KWM", "--arenas", "1,3", "--seeds", "3", "--no-progress", "--shard", "3/3",
                       "--json", other},
                      ignored),
              0);
    std::string single;
    ASSERT_EQ(RunMain(With(SMALL_RUN, {"--json", whole}), single), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;   // the whole of standard error
    };
    // The whole of standard error is compared. Giving a file twice is noticed by the match
    // numbers; a missing part is named with its size, 36 / 3 = 12 matches, and --allow-partial
    // turns that error into a warning.
    const Case cases[] = {
        {{"merge", shard[0], shard[0], shard[1], shard[2]}, 2,
         "glim-tournament: match 0 is in '" + shard[0] + "' and in '" + shard[0] + "'; a match is counted once\n"},
        {{"merge", shard[0], shard[1], other}, 2,
         "glim-tournament: '" + other + "' holds matches of another run than '" + shard[0] +
             "' (options '--teams KWR,KWS,KWM --arenas 1,3 --seeds 2' and '--teams KWR,KWS,KWM --arenas 1,3 --seeds 3'); "
             "merge the files of one run\n"},
        {{"merge", shard[0], shard[1]}, 2,
         "glim-tournament: 12 matches are missing: shard 3/3 (12 matches, no file given); give every shard's file, or "
         "--allow-partial for the table of these\n"},
        {{"merge", shard[0], shard[1], "--allow-partial"}, 0,
         "glim-tournament: warning: 12 matches are missing: shard 3/3 (12 matches, no file given); the table holds only "
         "the matches given\n"},
    };
    for (const Case& c : cases) {
        const ChildRunRc run = RunInChild(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_EQ(run.err, c.err);
        // Two of three parts are 24 matches. A refused merge must print no table at all, so that
        // nobody takes a partial one for the result.
        if (c.status == 0) EXPECT_NE(run.out.find("24 matches (8 of a team against itself, not counted)"), std::string::npos) << run.out;
        else EXPECT_EQ(run.out, "");
    }

    // Files of an older program merge, with one warning for all of them; the table is the run's.
    const std::string oldJson = TempPath("old1.json"), oldCsv = TempPath("old2.csv"), csv = TempPath("new3.csv");
    // The third part keeps its identity, so files with and without one meet in a single merge.
    ASSERT_EQ(RunMain(With(SMALL_RUN, {"--shard", "3/3", "--csv", csv}), ignored), 0);
    WriteFile(oldJson, WithoutIdentity(ReadFile(shard[0])));
    std::vector<MatchRecord> two;
    std::string error;
    ASSERT_TRUE(RecordsFromJson(ReadFile(shard[1]), two, error)) << error;
    // The second part was written as JSON; it is read, turned into CSV and then stripped, so that
    // both formats occur among the old files.
    WriteFile(oldCsv, WithoutIdentity(RecordsToCsv(two)));
    const ChildRunRc old = RunInChild({"merge", oldJson, oldCsv, csv});
    EXPECT_EQ(old.status, 0) << old.err;
    // One warning names both old files, and the third, which can be checked, is not mentioned.
    EXPECT_EQ(old.err, "glim-tournament: warning: '" + oldJson + "', '" + oldCsv +
                           "' carry no run identity (written by sprt, or by an older glim-tournament): its matches cannot be "
                           "checked against the run's options\n");
    EXPECT_EQ(MaskCallTimes(old.out), MaskCallTimes(single));
    for (const std::string& f : With(shard, {other, whole, oldJson, oldCsv, csv})) std::remove(f.c_str());
}

// ---------------------------------------------------------------------------------------------
// Elo against a computation of its own: plain gradient ascent of the same likelihood (the games
// and two draws of every team against a player of rating 0), then the margin of each centred
// rating r_i - mean(r) from the curvature of the log-likelihood in all ratings at once, taken by
// finite differences of the likelihood itself: Var = a' H^-1 a with a = e_i - 1/n, H z = a solved
// by elimination.

double LogLikelihood(const std::vector<double>& x, const std::vector<GameResult>& games) {
    // The expected score is 1 / (1 + exp(xb - xa)), and log1p keeps its logarithm exact when the
    // exponential is tiny, as it is for a strong favourite.
    auto logE = [](double xa, double xb) { return -std::log1p(std::exp(xb - xa)); };   // log of the expected score
    double sum = 0;
    // A draw counts as half a win and half a loss. Two draws against rating 0 are therefore twice
    // a half of both logarithms.
    for (double xi : x) sum += 2.0 * 0.5 * (logE(xi, 0.0) + logE(0.0, xi));
    for (const GameResult& g : games) {
        const double xa = x[static_cast<std::size_t>(g.a)], xb = x[static_cast<std::size_t>(g.b)];
        sum += g.scoreA * logE(xa, xb) + (1 - g.scoreA) * logE(xb, xa);
    }
    return sum;
}

// Elimination without exchanging rows, so no pivot may be 0. That holds for its use here: the
// virtual draws make the curvature matrix positive definite, and all pivots of such a matrix are
// positive. Both arguments are copies, as they are overwritten.
std::vector<double> Solve(std::vector<std::vector<double>> m, std::vector<double> v) {
    const std::size_t n = v.size();
    for (std::size_t col = 0; col < n; ++col) {
        for (std::size_t r = col + 1; r < n; ++r) {
            const double f = m[r][col] / m[col][col];
            for (std::size_t k = col; k < n; ++k) m[r][k] -= f * m[col][k];
            v[r] -= f * v[col];
        }
    }
    std::vector<double> z(n, 0.0);
    // Works back from the last unknown. The index is unsigned, so it is tested before it is
    // lowered; a test for i >= 0 would never fail.
    for (std::size_t i = n; i-- > 0;) {
        double rest = v[i];
        for (std::size_t k = i + 1; k < n; ++k) rest -= m[i][k] * z[k];
        z[i] = rest / m[i][i];
    }
    return z;
}

// Gives ratings and margins for n teams from the games alone, without calling the program's
// estimator. It works in natural units throughout and converts to Elo at the end: 400 Elo are
// log(10), about 2.303.
void IndependentElo(int n, const std::vector<GameResult>& games, std::vector<double>& elo, std::vector<double>& margin) {
    const double c = std::log(10.0) / 400.0;
    auto e = [](double xa, double xb) { return 1.0 / (1.0 + std::exp(xb - xa)); };   // in natural units
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    // A fixed number of small steps instead of a test for convergence. The likelihood has a single
    // maximum, so starting from 0 for all teams leads to it.
    for (int iter = 0; iter < 200000; ++iter) {
        std::vector<double> grad(x.size(), 0.0);
        // The derivative for a result is the score minus the expected score. The two draws add
        // twice (0.5 - expected), which pulls each rating towards 0.
        for (std::size_t i = 0; i < x.size(); ++i) grad[i] = 2.0 * (0.5 - e(x[i], 0.0));
        for (const GameResult& g : games) {
            const double d = g.scoreA - e(x[static_cast<std::size_t>(g.a)], x[static_cast<std::size_t>(g.b)]);
            grad[static_cast<std::size_t>(g.a)] += d;
            grad[static_cast<std::size_t>(g.b)] -= d;
        }
        // The ratings move after the gradient is complete, so all its parts belong to the same
        // point.
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += 0.05 * grad[i];
    }
    // -H by central differences of the log-likelihood.
    const std::size_t k = x.size();
    const double h = 1e-3;
    std::vector<std::vector<double>> curvature(k, std::vector<double>(k, 0.0));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            // Shifts coordinates i and j in a copy of x. When i equals j both shifts fall on the
            // same rating, and the formula becomes a second difference with step 2h, so the
            // diagonal needs no case of its own.
            auto at = [&](double di, double dj) {
                std::vector<double> y = x;
                y[i] += di;
                y[j] += dj;
                return LogLikelihood(y, games);
            };
            curvature[i][j] = -(at(h, h) - at(h, -h) - at(-h, h) + at(-h, -h)) / (4 * h * h);
        }
    }
    elo.assign(k, 0.0);
    margin.assign(k, 0.0);
    double mean = 0;
    for (std::size_t i = 0; i < k; ++i) {
        // The weights of a centred rating: 1 - 1/n for the team itself and -1/n for the others.
        // With two teams that is 0.5 and -0.5.
        std::vector<double> a(k, -1.0 / static_cast<double>(k));
        a[i] += 1.0;
        const std::vector<double> z = Solve(curvature, a);
        double variance = 0;
        for (std::size_t j = 0; j < k; ++j) variance += a[j] * z[j];
        // 1.96 standard errors are the usual 95 % margin; dividing by c turns natural units into
        // Elo.
        margin[i] = 1.96 * std::sqrt(variance) / c;
        elo[i] = x[i] / c;
        mean += elo[i] / static_cast<double>(n);
    }
    // Centring comes last and leaves the margins alone, since the weights above already describe
    // ratings with the mean taken out.
    for (double& r : elo) r -= mean;
}

TEST(TournamentElo, EstimatesAndMarginsOfTheTableEqualAnIndependentComputation) {
    // Small fields, where a margin from a team's own curvature alone is far too wide (with two
    // teams, twice as wide), and a field of four where A wins all its 12 games while B, C and D
    // share theirs: the raw mean is far from 0, the case in which a margin taken against shifted
    // and unshifted opponents at once goes wrong.
    using GameAr = std::vector<std::array<int, 4>>;   // white, black, their points
    // A meets each of three opponents in both colours, twice over: 12 games, won 40 to 10 as White
    // and 30 to 12 as Black. Six games among the others are added after them.
    GameAr four;
    for (int round = 0; round < 2; ++round)
        for (int o = 1; o <= 3; ++o) four.push_back({0, o, 40, 10}), four.push_back({o, 0, 12, 30});
    for (const std::array<int, 4>& g : GameAr{{1, 2, 20, 10}, {2, 1, 20, 10}, {2, 3, 15, 15}, {3, 2, 9, 10}, {1, 3, 5, 8}, {3, 1, 8, 8}})
        four.push_back(g);
    const struct {
        int teams;
        GameAr games;
    } fields[] = {
        {2, {{0, 1, 30, 10}, {1, 0, 12, 20}, {0, 1, 5, 9}, {1, 0, 8, 8}}},
        {3, {{0, 1, 30, 10}, {1, 0, 2, 20}, {1, 2, 5, 9}, {2, 1, 4, 8}, {0, 2, 7, 7}, {2, 0, 1, 6}}},
        {4, four},
    };
    const std::string code[] = {"A", "B", "C", "D"};
    for (const auto& field : fields) {
        SCOPED_TRACE(std::to_string(field.teams) + " teams");
        std::vector<MatchRecord> records;
        std::vector<GameResult> games;
        for (const std::array<int, 4>& g : field.games) {
            records.push_back(Made(static_cast<int>(records.size()), code[g[0]], code[g[1]], static_cast<CARDINAL>(g[2]),
                                   static_cast<CARDINAL>(g[3])));
            // The two rounds repeat the same teams, colours and points. With one seed for all they
            // would be taken as repetitions and counted once.
            records.back().seed = static_cast<CARDINAL>(records.size());   // each a game of its own
            games.push_back({g[0], g[1], g[2] > g[3] ? 1.0 : g[2] < g[3] ? 0.0 : 0.5});
        }
        std::vector<double> elo, margin;
        IndependentElo(field.teams, games, elo, margin);

        const std::string file = TempPath("elo.json");
        // The records go through a file and the merge command, so what is checked is the table a
        // user sees and not just the function behind it.
        WriteFile(file, RecordsToJson(records));
        std::string table;
        ASSERT_EQ(RunMain({"merge", file}, table), 0);
        int rows = 0;
        for (const std::string& line : Lines(table)) {
            // A row is read as place, name, code, ten whole numbers, two call times and the rating
            // with its margin. The call times are read as words, so they need not be figures.
            // Lines of another shape are skipped.
            std::istringstream in(line);
            std::string place, name, teamCode, plusMinus, medianCall, slowestCall;
            long cols[10];
            double rating = 0, plusOrMinus = 0;
            if (!(in >> place >> name >> teamCode) || place == "#") continue;
            for (long& v : cols) in >> v;
            in >> medianCall >> slowestCall;
            if (!(in >> rating >> plusMinus >> plusOrMinus) || plusMinus != "+/-") continue;
            // The codes run from A, so the letter gives the index into the computed ratings. The
            // assertion after it keeps a stray line from reading outside them.
            const std::size_t t = static_cast<std::size_t>(teamCode[0] - 'A');
            ASSERT_LT(t, static_cast<std::size_t>(field.teams)) << line;
            // The table shows whole numbers, so it may differ from the exact value by half a
            // point.
            EXPECT_NEAR(rating, elo[t], 0.5 + 1e-6) << line;
            EXPECT_NEAR(plusOrMinus, margin[t], 0.5 + 1e-6) << line;
            ++rows;
        }
        // Without this count the test would pass if no line had been recognized as a row.
        EXPECT_EQ(rows, field.teams) << table;
        // The estimate itself, before rounding.
        std::vector<double> mine, mineMargin;
        EstimateElo(field.teams, games, mine, mineMargin);
        for (std::size_t t = 0; t < static_cast<std::size_t>(field.teams); ++t) {
            EXPECT_NEAR(mine[t], elo[t], 1e-3) << code[t];
            EXPECT_NEAR(mineMargin[t], margin[t], 1e-3) << code[t];
        }
        std::remove(file.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Outputs: checked before the first match and at every write; records written as matches end.

TEST(TournamentOutputs, AFailingStandardOutputIsAFailedRun) {
    const std::vector<std::string> run = {"--teams", "KWR,KWS", "--arenas", "0", "--no-progress"};
    // Three kinds of standard output: the table, the JSON records and the CSV records, where "-"
    // sends records to standard output.
    for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{{}, {"--json", "-"}, {"--csv", "-"}}) {
        const ChildRunRc full = RunInChild(With(run, extra), std::nullopt, "/dev/full");
        // Writing to /dev/full fails with "No space left on device". A run whose result did not
        // arrive must not end with status 0.
        EXPECT_EQ(full.status, 1) << (extra.empty() ? "the table" : extra[0]) << "\n" << full.err;
        EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    }
}

TEST(TournamentOutputs, AnOutputThatCannotBeWrittenStopsTheRunBeforeItsFirstMatch) {
    const std::string nowhere = TempPath("no_such_folder") + "/x";
    const std::string same = TempPath("same");
    struct Case {
        std::vector<std::string> extra;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--json", nowhere}, 1, "glim-tournament: cannot write '" + nowhere + "' (No such file or directory)\n"},
        {{"--csv", nowhere}, 1, "glim-tournament: cannot write '" + nowhere + "' (No such file or directory)\n"},
        {{"--svg", nowhere}, 1, "glim-tournament: cannot write '" + nowhere + "' (No such file or directory)\n"},
        {{"--json", same, "--csv", same}, 2, "glim-tournament: --csv and --json name the same file '" + same + "'\n"},
        {{"--json", "-", "--csv", "-"}, 2, "glim-tournament: --csv and --json name the same file '-'\n"},
    };
    // A team that thinks forever: a run that got as far as a match would hang until the deadline.
    std::vector<TeamEntry> teams = TeamsWithFailing();
    for (const Case& c : cases) {
        // The match limit of 600 seconds is far beyond the 30 this child is given, so a run that
        // started its match would be reported as still running.
        const ChildRunRc run = RunInChild(With({"--teams", "KWS,LOOP", "--arenas", "0", "--time-limit", "600",
                                                "--no-progress"}, c.extra), teams, "", 0, 30);
        EXPECT_EQ(run.status, c.status) << c.extra[0];
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // The clash of names must be found before any output is opened, so no empty file may be left
    // behind.
    EXPECT_FALSE(std::ifstream(same).good());
}

// A team that plays like KWS until it has started `gHangFrom` matches in this tournament, and then
// thinks forever (the count lives in memory that the match processes share).
int* gStarted = nullptr;
// The starting value is far above any number of matches played here and so means never. It is
// ordinary memory: set before a fork, it is inherited by the processes that play.
int gHangFrom = 1 << 30;

void CountAndStart(CampEn camp, StringAr opponent) {
    // The matches run in different processes, and an atomic addition loses no start even if two of
    // them count at the same moment.
    __atomic_add_fetch(gStarted, 1, __ATOMIC_SEQ_CST);
    (void)camp, (void)opponent;
}

MoveRc* StandOrHang(PropRc prop, ViewRc* view) {
    // The count already includes the match being played, because the start procedure comes first.
    // With gHangFrom at 5 the fifth match is the first to hang. Loops releases the view itself, so
    // it must be called before the release below.
    if (__atomic_load_n(gStarted, __ATOMIC_SEQ_CST) >= gHangFrom) return Loops(prop, view);
    DisposeView(view);
    return nullptr;
}

void InitHanging(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Hanger");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &StandOrHang;
    team.initTeam = &CountAndStart;
}

TEST(TournamentOutputs, AStoppedRunKeepsWhatItPlayedAndResumePlaysOnlyTheRest) {
    // Must be mapped before the runner is forked, so that the runner, its match processes and this
    // test all see one counter.
    void* shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    gStarted = static_cast<int*>(shared);
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"HANG", "Hanger", -1, &InitHanging});
    // 12 matches; the hanger's third match (index 7, "HANG" against "KWS" on arena 0's second seed)
    // never ends in the stopped run.
    const std::vector<std::string> options = {"--teams", "KWS,KWR,HANG", "--arenas", "0", "--seeds", "2", "--no-self",
                                              "-j", "1", "--time-limit", "600", "--no-progress"};
    const std::string json = TempPath("stopped.json"), csv = TempPath("stopped.csv"), whole = TempPath("whole.json");

    *gStarted = 0;
    // The hanger ends four matches and hangs in its fifth. The seven matches numbered 0 to 6 are
    // over by then, which is the number waited for below.
    gHangFrom = 5;
    std::fflush(nullptr);
    FlushConsole();
    const pid_t runner = ::fork();
    if (runner == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        std::vector<std::string> args = With({PROGRAM}, With(options, {"--json", json, "--csv", csv}));
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        _exit(Main(static_cast<int>(argv.size()), argv.data(), teams));
    }
    // The records of the matches before the one that hangs arrive, whole, while it thinks.
    RecordFileRc stopped;
    // Looks at the file every 50 ms for at most 30 seconds. The attempts may fail while there is
    // no file yet, so their errors are ignored.
    for (int i = 0; i < 600 && stopped.records.size() < 7; ++i) {
        ::usleep(50000);
        // Reading may add to what is already there, so each attempt begins with an empty result.
        stopped = RecordFileRc{};
        std::string error;
        (void)ReadRecordFile(ReadFile(json), stopped, error);
    }
    ASSERT_EQ(stopped.records.size(), 7u);
    ::kill(runner, SIGKILL);
    ::waitpid(runner, nullptr, 0);
    // Killed by a signal that nothing can catch, the JSON file is a whole document all the same.
    stopped = ReadRecords(json);
    // A killed runner can write nothing more, so the file has no note that the run was stopped.
    EXPECT_FALSE(stopped.stopped);
    EXPECT_TRUE(nlohmann::json::accept(ReadFile(json)));
    ASSERT_EQ(stopped.records.size(), 7u);
    // Both files were written side by side and must hold the same seven matches; a record that
    // reached one of them alone would show here.
    EXPECT_EQ(Decided(ReadRecords(csv).records), Decided(stopped.records));

    // Resumed, each file gains the five matches it lacks and nothing else is played again: the
    // records it had keep their times. The files are then the records of one whole run.
    gHangFrom = 1 << 30;
    std::string table, wholeTable;
    // The reference is one uninterrupted run in which the hanger never hangs, as gHangFrom has
    // just been raised again.
    ASSERT_EQ(RunMain(With(options, {"--json", whole}), wholeTable, teams), 0);
    for (const std::string& file : {json, csv}) {
        // Taken before the resumed run rewrites the file, with the measured times still in it.
        const std::vector<MatchRecord> before = ReadRecords(file).records;
        *gStarted = 0;
        ASSERT_EQ(RunMain(With(options, {"--resume", file}), table, teams), 0) << file;
        EXPECT_EQ(*gStarted, 4) << file << ": the hanger plays four of the five matches left";
        EXPECT_EQ(MaskCallTimes(table), MaskCallTimes(wholeTable));
        const RecordFileRc after = ReadRecords(file);
        EXPECT_FALSE(after.stopped);
        EXPECT_EQ(Decided(after.records), Decided(ReadRecords(whole).records)) << file;
        // Compared with the times left in. A match that had been played again would have the same
        // result but hardly the same times.
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Fields(after.records[i]), Fields(before[i])) << file;
        // Strictly rising numbers mean that the file is in order and has no match twice.
        for (std::size_t i = 1; i < after.records.size(); ++i) EXPECT_LT(after.records[i - 1].index, after.records[i].index);
    }
    // A file of another run, or of an older program, is not resumed.
    std::vector<std::string> otherOptions = options;
    // The first "2" in the list is the value of --seeds, so this changes exactly one option that
    // decides the schedule.
    std::find(otherOptions.begin(), otherOptions.end(), "2")->assign(1, '3');   // --seeds 3
    const ChildRunRc other = RunInChild(With(otherOptions, {"--resume", json}), teams);
    EXPECT_EQ(other.status, 2);
    // The options quoted here are those that make up the run's identity. -j and --no-progress were
    // given too but do not appear, as they change nothing about which matches are played.
    EXPECT_EQ(other.err, "glim-tournament: --resume: '" + json + "' holds the records of another run (options '--teams "
                         "KWS,KWR,HANG --arenas 0 --seeds 2 --no-self --time-limit 600' and '--teams KWS,KWR,HANG --arenas 0 "
                         "--seeds 3 --no-self --time-limit 600'); give the options it was played with\n");
    WriteFile(csv, WithoutIdentity(ReadFile(csv)));
    const ChildRunRc old = RunInChild(With(options, {"--resume", csv}), teams);
    EXPECT_EQ(old.status, 2);
    EXPECT_NE(old.err.find("carries no run identity"), std::string::npos) << old.err;
    ::munmap(shared, sizeof(int));
    for (const std::string& f : {json, csv, whole}) std::remove(f.c_str());
}

TEST(TournamentOutputs, MatchesThatCannotBeStartedAreAFailedRun) {
    // Room for no more files: the runner cannot make the channels of its match runners.
    const ChildRunRc run = RunInChild({"--teams", "KWR,KWS", "--arenas", "0", "--no-progress"}, BuiltTeams(), "", 1);
    // Status 3 is for matches that never started. The table is still printed, with 0 matches, and
    // the number 4 is the two teams in both colours with self-play.
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("glim-tournament: 4 of 4 matches could not be started (cannot start the match: "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("0 matches"), std::string::npos) << run.out;
}

// ---------------------------------------------------------------------------------------------
// Files that are not files.

TEST(TournamentFiles, DirectoriesDevicesAndEndlessSourcesGetOneLine) {
    const std::string fifo = TempPath("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer that never stops: a reader without a limit would never end.
    std::fflush(nullptr);
    // The writer waits in open until the program opens the other end, then writes until that end
    // is closed and the broken pipe ends it. The kill at the end of the test covers a writer that
    // is still waiting.
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string block(65536, '+');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        _exit(0);
    }
    // A FIFO that nobody opens for writing: waiting for a writer would never end.
    const std::string silent = TempPath("silent_fifo");
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    const std::string dir = ::testing::TempDir();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each source has its own reason for refusal: zero and random bytes are not text, endless plus
    // signs are text but too much, and the silent FIFO gives an empty file. Nothing may be read to
    // its end, since most have none.
    const Case cases[] = {
        {{"--arena-file", dir}, "glim-tournament: arena file '" + dir + "': is a directory, not a file; the tournament does not start\n"},
        {{"--arena-file", "/dev/zero"}, "glim-tournament: arena file '/dev/zero': is not a text file; the tournament does not start\n"},
        {{"--arena-file", fifo}, "glim-tournament: arena file '" + fifo + "': is too large for a drawing (at most 21 lines of 41 characters); the tournament does not start\n"},
        {{"--arena-file", silent}, "glim-tournament: arena file '" + silent + "': holds no drawing; the tournament does not start\n"},
        {{"merge", "/dev/zero"}, "glim-tournament: '/dev/zero': is not a text file\n"},
        {{"merge", silent}, "glim-tournament: '" + silent + "': neither JSON nor CSV records of glim-tournament\n"},
        {{"merge", "/dev/urandom"}, "glim-tournament: '/dev/urandom': is not a text file\n"},
    };
    for (const Case& c : cases) {
        // The merge cases are complete as they stand; the arena cases need teams, without which
        // something else might be refused first.
        const std::vector<std::string> args =
            c.args[0] == "merge" ? c.args : With({"--teams", "KWR,KWS", "--no-progress"}, c.args);
        // The deadline of 30 seconds turns a read that waits for ever into a failure of this case.
        const ChildRunRc run = RunInChild(args, std::nullopt, "", 0, 30);
        EXPECT_EQ(run.status, 2) << c.args[1];
        EXPECT_EQ(run.err, c.err);
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    std::remove(fifo.c_str());
    std::remove(silent.c_str());
}

// ---------------------------------------------------------------------------------------------
// Replay commands: every word quoted, arena files by their absolute path.

void InitStill(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Still");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &StandStill;
}

// Two dangers for a recorded command are checked: a code with characters that mean something to
// the shell, and a relative path that is wrong in any other folder.
TEST(TournamentReplay, CommandsAreQuotedForTheShellAndReplayFromAnyFolder) {
    // A plugin whose file name is a command for the shell: its code is the name.
    const std::string folder = TempPath("paste");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"$(touch X)", "Sneaky", -1, &InitStill, "/plugins/lib$(touch X).so"});
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    // The run takes place in the source folder with a relative arena path, so the absolute path in
    // the records must have been made by the program.
    ASSERT_EQ(::chdir(SOURCE_DIR.c_str()), 0);
    std::string out;
    const int status = RunMain({"--teams", "KWS,$(touch X)", "--arena-file", "arenas/cross.txt", "--one-colour",
                                "--no-progress", "--json", "-"},
                               out, teams);
    // Back to the old folder before the status is checked; a failed assertion would otherwise
    // leave the later tests in the wrong place.
    ASSERT_EQ(::chdir(here), 0);
    ASSERT_EQ(status, 0);
    const nlohmann::json records = nlohmann::json::parse(out).at("records");
    // Two teams with one colour and self-play: each against itself and one against the other.
    ASSERT_EQ(records.size(), 3u);
    const std::string arena = SOURCE_DIR + "/arenas/cross.txt";
    for (const auto& r : records) {
        const std::string replay = r.at("replay");
        const std::string words = TempPath("words");
        // printf writes each word the shell hands it on a line of its own, so the file shows how
        // the command is taken apart. Were the code not quoted, touch would run and leave X in
        // this folder.
        ASSERT_EQ(std::system(("cd '" + folder + "' && printf '%s\\n' " + replay + " > '" + words + "'").c_str()), 0) << replay;
        // The plugin option is expected only where the plugin's team plays; a match between built
        // teams needs none.
        std::vector<std::string> expected = {"glim-tournament", "replay"};
        if (r.at("white").at("code") != "KWS" || r.at("black").at("code") != "KWS")
            expected.insert(expected.end(), {"--plugin", "/plugins/lib$(touch X).so"});
        expected.insert(expected.end(), {"--white", r.at("white").at("code"), "--black", r.at("black").at("code"),
                                         "--arena", arena, "--seed", "1"});
        EXPECT_EQ(Lines(ReadFile(words)), expected) << replay;
        std::remove(words.c_str());
    }
    EXPECT_FALSE(std::ifstream(folder + "/X").good()) << "a pasted replay ran the command in the team's code";

    // The match of the built team against itself, replayed from another folder.
    const std::string replay = records.at(0).at("replay");
    std::vector<std::string> words;
    std::istringstream in(replay);
    // Splitting at blanks works for this record, because KWS against itself brings no code that
    // would have to be quoted.
    for (std::string w; in >> w;) words.push_back(w);
    words.erase(words.begin());
    words.push_back("--headless");
    int replayed = 0;
    const std::string report = OutputOfChild(
        [&] {
            // 9 distinguishes a folder that could not be entered from a failure of the replay.
            if (::chdir(folder.c_str()) != 0) _exit(9);
            std::vector<const char*> argv{PROGRAM};
            for (const std::string& w : words) argv.push_back(w.c_str());
            _exit(Main(static_cast<int>(argv.size()), argv.data()));
        },
        replayed);
    EXPECT_TRUE(WIFEXITED(replayed) && WEXITSTATUS(replayed) == 0) << replay << "\n" << report;
    // Proof that the match was really played for some time and did not merely start.
    EXPECT_NE(report.find("TURN 30"), std::string::npos);
    ::rmdir(folder.c_str());
}

// ---------------------------------------------------------------------------------------------
// Repetitions of a pseudo-random match replay it: they count once, and one that ended otherwise is
// shown.

TEST(TournamentRepeat, IdenticalRepetitionsCountOnceAndADifferentOneIsShown) {
    // Six pairings without self-play on two arenas are 12 matches; three repetitions make 36, of
    // which 24 repeat an earlier one.
    const std::vector<std::string> run = {"--teams", "KWR,KWS,KWM", "--arenas", "0,2", "--no-self", "-j", "2", "--no-progress"};
    const std::string repeated = TempPath("repeated.json");
    std::string once, thrice;
    ASSERT_EQ(RunMain(run, once), 0);
    ASSERT_EQ(RunMain(With(run, {"--repeat", "3", "--json", repeated}), thrice), 0);
    const std::vector<std::string> a = Lines(MaskCallTimes(once)), b = Lines(MaskCallTimes(thrice));
    ASSERT_EQ(a.size(), b.size()) << thrice;
    EXPECT_EQ(b[0], "36 matches, 24 repetitions of a match counted once");
    // Compared from the second line on, as the head line is the one that must differ. Margins
    // equal to those of the single run show that repetitions did not pass for further evidence.
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]);   // the same table, margins and all

    // A repetition with another result is a reproducibility failure: shown, and not counted.
    nlohmann::json doc = nlohmann::json::parse(ReadFile(repeated));
    // Match 7 is spoiled by hand; the assertion on its repetition makes sure that it is a repeat
    // and not the first playing, which would count.
    auto& changed = doc["records"][7];
    ASSERT_EQ(changed.at("repetition"), 1);
    // Score, apples and winner are changed together, so the record stays consistent and differs
    // from its original only in the result.
    changed["white"]["score"] = changed["white"]["score"].get<int>() + 1000;
    changed["white"]["apples"] = changed["white"]["apples"].get<int>() + 1000;
    changed["winner"] = "white";
    WriteFile(repeated, doc.dump());
    std::string merged;
    ASSERT_EQ(RunMain({"merge", repeated}, merged), 0);
    const std::vector<std::string> m = Lines(MaskCallTimes(merged));
    // The 24 repetitions now fall into 23 that agree and 1 that does not, while the rest of the
    // table must stay as it was.
    EXPECT_EQ(m[0], "36 matches, 23 repetitions of a match counted once, 1 repetition that ended otherwise");
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_EQ(m[i], a[i]);
    const std::size_t shown = merged.find("\nRepetitions that did not replay their match (only the first counts)\n");
    ASSERT_NE(shown, std::string::npos) << merged;
    const std::string w = changed["white"]["code"], bl = changed["black"]["code"];
    // The search starts at the heading found before, so the line has to stand below it and not
    // just somewhere in the text.
    EXPECT_NE(merged.find("  match 7: " + w + " (white) against " + bl + " (black), arena 0, seed 34, repetition 1: normal " +
                              std::to_string(changed["white"]["score"].get<int>()) + " to " +
                              std::to_string(changed["black"]["score"].get<int>()),
                          shown),
              std::string::npos)
        << merged;
    std::remove(repeated.c_str());
}

// ---------------------------------------------------------------------------------------------
// Smaller promises of the command line.

TEST(TournamentOptions, TheVersionIsTheProjects) {
    const std::string top = ReadFile(SOURCE_DIR + "/CMakeLists.txt");
    const std::size_t at = top.find("project(glim VERSION ");
    ASSERT_NE(at, std::string::npos);
    // Takes the version from the project line itself, from behind the word VERSION to the next
    // blank or parenthesis, so raising the version needs no change here.
    const std::size_t from = at + std::string("project(glim VERSION ").size();
    const std::string version = top.substr(from, top.find_first_of(" )", from) - from);
    std::string out;
    EXPECT_EQ(RunMain({"--version"}, out), 0);
    EXPECT_EQ(out, "glim-tournament " + version + "\n");
}

TEST(TournamentOptions, TheSameArenaSeedOrFileTwiceIsRefused) {
    const std::string cross = SOURCE_DIR + "/arenas/cross.txt";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Equality is judged by what an entry means and not by how it is spelled: 1020 - 1013 = 7 is
    // the same state, and a path through a parent folder or with a leading ./ is the same file.
    const Case cases[] = {
        {{"--arenas", "1,1"}, "glim-tournament: --arenas: arena 1 is given twice\n"},
        {{"--seed-list", "5,5"}, "glim-tournament: --seed-list: seeds 5 and 5 play the same games (the generator has 1013 states)\n"},
        {{"--seed-list", "7,1020"}, "glim-tournament: --seed-list: seeds 7 and 1020 play the same games (the generator has 1013 states)\n"},
        {{"--arena-file", cross, "--arena-file", SOURCE_DIR + "/arenas/../arenas/cross.txt"},
         "glim-tournament: --arena-file: '" + SOURCE_DIR + "/arenas/../arenas/cross.txt' is given twice\n"},
        {{"--json", "a.json", "--svg", "./a.json"}, "glim-tournament: --json 'a.json' and --svg './a.json' are one file\n"},
    };
    for (const Case& c : cases) {
        const ChildRunRc run = RunInChild(c.args);
        EXPECT_EQ(run.status, 2) << c.args[1];
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

// The number selects the name, for the same reason the procedure is a template argument in
// InitFailing: the entry takes a function's address and no further data.
template <int N>
void InitStatue(TeamRc& team) {
    team = TeamRc{};
    // The first name contains the sequence that clears a terminal's screen and the character that
    // rings its bell, so a table that printed it raw would act on the reader's terminal.
    team.name = MakeString(N == 1 ? "Statue\x1b[2J\a One" : "Statue Two");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &StandStill;
}

TEST(TournamentText, EqualPointsAreADrawThatTheGameGaveToBlackAndNamesReachNoTerminalRaw) {
    // Two teams that stand still end every match 0 to 0.
    std::vector<TeamEntry> teams = BuiltTeams();
    // 42 characters, far longer than the built teams' codes, so that fixed widths in the table and
    // in the picture would show.
    const std::string longCode = "statue-with-a-rather-long-plugin-file-name";
    teams.push_back(TeamEntry{longCode, "Statue\x1b[2J\a One", -1, &InitStatue<1>});
    teams.push_back(TeamEntry{"S2", "Statue Two", -1, &InitStatue<2>});
    const std::string csv = TempPath("statues.csv"), svg = TempPath("statues.svg");
    std::string out;
    ASSERT_EQ(RunMain({"--teams", longCode + ",S2", "--arenas", "0", "--no-self", "--no-progress", "--json", "-", "--csv",
                       csv, "--svg", svg},
                      out, teams),
              0);
    const nlohmann::json records = nlohmann::json::parse(out).at("records");
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        // The winner is a draw, as in the standings, while the separate mark keeps the fact that
        // the points were equal.
        EXPECT_EQ(r.at("winner"), "draw");
        EXPECT_EQ(r.at("equalPoints"), true);
    }
    const std::vector<std::string> rows = Lines(ReadFile(csv));
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> header = CsvRow(rows[0]);
    // The column is looked up by its heading, so its place may change. If it is missing, the
    // result equals the number of columns and the assertion stops the test before the index is
    // used.
    const std::size_t column = std::find(header.begin(), header.end(), "equal_points") - header.begin();
    ASSERT_LT(column, header.size());
    EXPECT_EQ(CsvRow(rows[1]).at(column), "1");

    // The table on standard error: both drew both, and the name's control characters show as '?'.
    const ChildRunRc run = RunInChild({"--teams", longCode + ",S2", "--arenas", "0", "--no-self", "--no-progress"}, teams);
    EXPECT_EQ(run.status, 0);
    // Each control character becomes one question mark, so the name keeps its width. The figures
    // after the code are played 2, won 0, drawn 2, lost 0.
    EXPECT_NE(run.out.find(" Statue?[2J? One  " + longCode + "    2    0    2    0"), std::string::npos) << run.out;
    // char may be signed, in which case bytes from 0x80 on would be negative and fail the
    // comparison without the cast.
    for (char c : run.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);

    // The picture: no control character (XML forbids them), and room for the long code left of the
    // matrix and of the Elo bars.
    const std::string picture = ReadFile(svg);
    for (char c : picture) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    int labels = 0;
    for (std::size_t at = picture.find("text-anchor=\"end\">" + longCode + "<"); at != std::string::npos;
         at = picture.find("text-anchor=\"end\">" + longCode + "<", at + 1)) {
        // Goes back from the label to the start of its own text element; the 9 added below is the
        // length of the search text, after which the number begins.
        const std::size_t x = picture.rfind("<text x=\"", at);
        const int right = std::stoi(picture.substr(x + 9));
        // The text is anchored at its end and grows to the left, so x must be at least its length
        // times the width of a character, or its beginning would be cut off at the picture's edge.
        EXPECT_GE(right, static_cast<int>(longCode.size()) * SVG_CHAR_WIDTH) << picture.substr(x, at - x);
        ++labels;
    }
    // One label at the row of the matrix and one at the Elo bar.
    EXPECT_EQ(labels, 2);
    std::remove(csv.c_str());
    std::remove(svg.c_str());
}

// ---------------------------------------------------------------------------------------------
// The documentation: every command shown after a "$ " prompt runs, in a folder of its own and
// with the built program first on the path, and prints what the documentation shows.

TEST(TournamentDocs, EveryPromptedCommandOfTheGuidePrintsWhatItShows) {
    const std::string program = GLIM_TOURNAMENT_PROGRAM;
    const std::string bin = program.substr(0, program.rfind('/'));
    const std::vector<ShownCommandRc> shown = ShownCommands(ReadFile(SOURCE_DIR + "/docs/tournaments.md"));
    // A guide in which no command was recognized would pass the loop without a single check, so a
    // least number is demanded.
    ASSERT_GE(shown.size(), 7u);
    // One folder serves all commands in order, so a later one can use the files that an earlier
    // one wrote.
    const std::string folder = TempPath("docs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const ShownCommandRc& c : shown) {
        const std::string out = TempPath("docs_out");
        // The built program's folder goes first in PATH, so the plain name in the guide finds it.
        // Both outputs go into one file, since the guide shows what a terminal would.
        const std::string script =
            "cd '" + folder + "' && export PATH='" + bin + "':\"$PATH\" && (" + c.command + ") > '" + out + "' 2>&1";
        (void)std::system(("sh -c " + ShellWord(script) + " </dev/null").c_str());
        // The status of the command is not looked at, only its text; the guide may show a command
        // that fails.
        EXPECT_EQ(MaskCallTimes(ReadFile(out)), MaskCallTimes(c.output)) << "$ " << c.command;
        std::remove(out.c_str());
    }
    (void)std::system(("rm -rf '" + folder + "'").c_str());
}

// The README's round-robin table is what the command above it prints.
TEST(TournamentDocs, TheReadmesRoundRobinIsWhatTheProgramPrints) {
    const std::vector<std::string> lines = Lines(ReadFile(SOURCE_DIR + "/README.md"));
    // Four blanks of indentation mark a code block in the README, and this line must occur there
    // exactly as written.
    const auto command = std::find(lines.begin(), lines.end(), "    ./build/release/glim-tournament");
    ASSERT_NE(command, lines.end());
    std::string shown;
    // Starts two lines on, past the command and the blank line after it, and goes on while lines
    // are indented or empty.
    for (auto it = command + 2; it != lines.end() && (it->rfind("    ", 0) == 0 || it->empty()); ++it) {
        // An empty line belongs to the output only if an indented one follows; otherwise the block
        // is over. The tables themselves contain empty lines, so stopping at the first would cut
        // the text short.
        if (it->empty() && (it + 1 == lines.end() || (it + 1)->rfind("    ", 0) != 0)) break;
        // The four blanks of the indentation are not part of what the program prints.
        shown += (it->empty() ? "" : it->substr(4)) + "\n";
    }
    const std::string out = TempPath("readme_out");
    ASSERT_EQ(std::system(("'" + std::string(GLIM_TOURNAMENT_PROGRAM) + "' > '" + out + "' 2>&1 </dev/null").c_str()), 0);
    EXPECT_EQ(MaskCallTimes(ReadFile(out)), MaskCallTimes(shown));
    std::remove(out.c_str());
}

// "ERROR for" lines leave a trace: counted per side in the records (JSON and CSV) and per team
// under the table. The misuser steps from a cell outside the arena at every call and in its
// start procedure (while no player is current).
void StepFromOutsideTheArena() {
    // A cell that the arena does not have. The step asked from it is the misuse that makes the
    // game print its error line, once for each call.
    PosRc outside{0, 0};
    (void)MoveIfInArena(outside, UP);
}

MoveRc* AsksOutsideTheArena(PropRc, ViewRc* view) {
    // The misuse comes before the list is released, once per call, so the number of error lines
    // can be derived from the number of calls.
    StepFromOutsideTheArena();
    while (view != nullptr) {
        // The next element is read before the current one is deleted, as its link is gone
        // afterwards.
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    return nullptr;
}

// Makes the same mistake before any player has its turn, so the line can only be charged to the
// team that is starting and not to a player.
void MisuserStarts(CampEn, StringAr) { StepFromOutsideTheArena(); }

void InitMisuser(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Misuser");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &AsksOutsideTheArena;
    team.initTeam = &MisuserStarts;
}

TEST(TournamentRecords, ErrorForLinesAreCountedPerSideAndShownUnderTheTable) {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"MIS", "Misuser", -1, &InitMisuser});
    const std::string json = TempPath("misuse.json"), csv = TempPath("misuse.csv");
    std::string out;
    // One colour and no self-play leave a single match with MIS as White, so its lines belong to
    // side 0 and the sound team's to side 1.
    ASSERT_EQ(RunMain({"--teams", "MIS,KWS", "--arenas", "0", "--no-self", "--one-colour", "-j", "1", "--no-progress",
                       "--json", json, "--csv", csv},
                      out, teams),
              0)
        << out;
    std::vector<MatchRecord> fromJson, fromCsv;
    std::string error;
    ASSERT_TRUE(RecordsFromText(ReadFile(json), fromJson, error)) << error;
    ASSERT_TRUE(RecordsFromText(ReadFile(csv), fromCsv, error)) << error;
    ASSERT_EQ(fromJson.size(), 1u);
    ASSERT_EQ(fromCsv.size(), 1u);
    const MatchRecord& r = fromJson[0];
    ASSERT_EQ(r.side[0].code, "MIS");
    // One line per behaviour call and one from the start procedure.
    EXPECT_EQ(r.side[0].errorLines, r.side[0].calls + 1);
    EXPECT_GT(r.side[0].calls, 0u);
    EXPECT_EQ(r.side[1].errorLines, 0u);
    // Compares the count through both file formats, and the zero of the other side as well, since
    // Fields leaves these counts out.
    EXPECT_EQ(fromCsv[0].side[0].errorLines, r.side[0].errorLines);
    EXPECT_EQ(fromCsv[0].side[1].errorLines, 0u);
    // The text under the table gives the sum for each team that has such lines; with one match
    // played it equals the count in the record.
    EXPECT_NE(out.find("\"ERROR for\" lines (faulty move lists, services called with unusable arguments): MIS " +
                       std::to_string(r.side[0].errorLines) + "\n"),
              std::string::npos)
        << out;
    std::remove(json.c_str());
    std::remove(csv.c_str());
}

}  // namespace
}  // namespace glim::tournament

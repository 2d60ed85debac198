// glim-tournament: its command line, seeds, standings and Elo, records, failing teams kept apart,
// arena files, shards against one run, and replays against the records.
#include <gtest/gtest.h>

#include <algorithm>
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
#include <sys/wait.h>
#include <unistd.h>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {
namespace {

const std::string SOURCE_DIR = GLIM_SOURCE_DIR;

// ---------------------------------------------------------------------------------------------
// Helpers.

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "glim_tournament_" + std::to_string(::getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int RunMain(std::vector<std::string> args, std::string& output,
            std::optional<std::vector<TeamEntry>> teams = std::nullopt) {
    args.insert(args.begin(), PROGRAM);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    StartConsoleCapture();
    const int status = Main(static_cast<int>(argv.size()), argv.data(), std::move(teams));
    output = StopConsoleCapture();
    return status;
}

// Runs `body` in a child with standard output into a pipe; returns what it printed.
std::string OutputOfChild(const std::function<void()>& body, int& status) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        body();
        FlushConsole();
        _exit(0);
    }
    ::close(fds[1]);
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

void Release(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

MoveRc* Throws(PropRc, ViewRc* view) {
    Release(view);
    throw std::runtime_error("thrown on purpose");
}

MoveRc* Crashes(PropRc, ViewRc* view) {
    Release(view);
    // The signal of an invalid memory access, without the undefined behaviour of making one.
    std::raise(SIGSEGV);
    return nullptr;
}

MoveRc* Loops(PropRc, ViewRc* view) {
    Release(view);
    volatile unsigned long spin = 0;
    for (;;) spin = spin + 1;
}

template <BehaviourProc Proc>
void InitFailing(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString(Proc == &Throws ? "Thrower" : Proc == &Crashes ? "Crasher" : "Looper");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = Proc;
}

std::vector<TeamEntry> TeamsWithFailing() {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"THROW", "Thrower", -1, &InitFailing<&Throws>});
    teams.push_back(TeamEntry{"CRASH", "Crasher", -1, &InitFailing<&Crashes>});
    teams.push_back(TeamEntry{"LOOP", "Looper", -1, &InitFailing<&Loops>});
    return teams;
}

int IndexOf(const std::vector<TeamEntry>& teams, const std::string& code) {
    for (std::size_t i = 0; i < teams.size(); ++i)
        if (teams[i].code == code) return static_cast<int>(i);
    ADD_FAILURE() << "no team " << code;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The command line.

TEST(TournamentOptions, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    const Case cases[] = {
        {{"--jobs", "0"}, "--jobs"},
        {{"--arenas", "4"}, "--arenas"},
        {{"--seeds", "2", "--seed-list", "5"}, "excludes"},
        {{"--seeds", "0"}, "--seeds"},
        {{"--time-limit", "-1"}, "--time-limit"},
        // Not a number would pass a range check and leave a match without a limit.
        {{"--time-limit", "nan"}, "--time-limit"},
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
        std::vector<const char*> argv{PROGRAM};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        OptionsRc o;
        std::string message;
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, message), 2) << c.args[0];
        EXPECT_NE(message.find(c.inMessage), std::string::npos) << c.args[0] << ": " << message;
    }
}

TEST(TournamentOptions, AGoodCommandLineFillsTheOptions) {
    const char* argv[] = {PROGRAM, "--teams", "RV,nq", "--arenas", "0,2", "--seeds", "3", "-j", "1", "--shard",
                          "2/3", "--json", "out.json", "--no-self", "--time-limit", "2.5", "--memory-limit", "64"};
    OptionsRc o;
    std::string message;
    ASSERT_EQ(ParseCommandLine(static_cast<int>(std::size(argv)), argv, o, message), -1) << message;
    EXPECT_EQ(o.command, OptionsRc::CommandEn::RUN);
    EXPECT_EQ(o.teams, (std::vector<std::string>{"RV", "nq"}));
    EXPECT_EQ(o.arenas, (std::vector<int>{0, 2}));
    EXPECT_EQ(o.seeds, 3);
    EXPECT_EQ(o.jobs, 1);
    EXPECT_EQ(o.shardK, 2);
    EXPECT_EQ(o.shardN, 3);
    EXPECT_TRUE(o.noSelf);
    EXPECT_DOUBLE_EQ(o.timeLimit, 2.5);
    EXPECT_EQ(o.memoryLimitMb, 64);

    const char* replay[] = {PROGRAM, "replay", "--white", "KWS", "--black", "VL", "--arena", "2", "--seed", "99"};
    OptionsRc r;
    ASSERT_EQ(ParseCommandLine(static_cast<int>(std::size(replay)), replay, r, message), -1) << message;
    EXPECT_EQ(r.command, OptionsRc::CommandEn::REPLAY);
    EXPECT_EQ(r.arena, "2");
    EXPECT_EQ(r.seed, 99u);
}

TEST(TournamentOptions, UnknownOrRepeatedTeamsStopBeforeAnyMatch) {
    std::string out;
    EXPECT_EQ(RunMain({"--teams", "RV,XYZ", "--no-progress"}, out), 2);
    EXPECT_EQ(RunMain({"--teams", "RV,The Rovalders", "--no-progress"}, out), 2);
    EXPECT_EQ(out.find("matches"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Seeds and the schedule.

TEST(TournamentSeeds, FirstIsTheGameNumberAndTheRestAreDistinctStates) {
    for (CARDINAL gameNbr : {0u, 27u, 34u, 46u, 1012u, 1013u, 5000u}) {
        EXPECT_EQ(DeriveSeed(gameNbr, 0), gameNbr);
        std::set<CARDINAL> states{gameNbr == 0 ? 94 : gameNbr % SEED_STATES};
        for (CARDINAL i = 1; i < SEED_STATES; ++i) {
            const CARDINAL seed = DeriveSeed(gameNbr, i);
            EXPECT_NE(seed, 0u);  // 0 would leave the generator unseeded
            EXPECT_TRUE(states.insert(seed % SEED_STATES).second) << "game " << gameNbr << " seed " << i;
        }
        EXPECT_EQ(DeriveSeed(gameNbr, 5), DeriveSeed(gameNbr, 5));
    }
}

TEST(TournamentSchedule, PairingsColoursSeedsAndShardsAddUp) {
    ScheduleRc s;
    s.teams = {0, 1, 2};
    s.arenaList = BuiltInArenas();
    s.arenas = {0, 3};
    s.nbrSeeds = 2;
    const auto all = BuildSchedule(s);
    ASSERT_EQ(all.size(), 3u * 3u * 2u * 2u);
    EXPECT_EQ(all[0].seed, 34u);                   // arena 0's game number first
    EXPECT_EQ(all[9].seed, DeriveSeed(34, 1));
    EXPECT_EQ(all.back().arena, 3);
    s.selfPlay = false;
    s.bothColours = false;
    s.repeat = 2;
    EXPECT_EQ(BuildSchedule(s).size(), 3u * 2u * 2u * 2u);
    s.seedList = {7, 8, 9};
    EXPECT_EQ(BuildSchedule(s).size(), 3u * 2u * 3u * 2u);

    std::set<int> seen;
    for (int k = 1; k <= 3; ++k)
        for (const MatchSpec& m : Shard(all, k, 3)) EXPECT_TRUE(seen.insert(m.index).second);
    EXPECT_EQ(seen.size(), all.size());
}

// ---------------------------------------------------------------------------------------------
// Standings and Elo from hand-made records.

MatchRecord Made(int index, const std::string& w, const std::string& b, CARDINAL sw, CARDINAL sb,
                 const std::string& outcome = "normal", const std::string& fault = "") {
    MatchRecord r;
    r.index = index;
    r.arena = "0";
    r.seed = 34;
    r.side[0].code = r.side[0].name = w;
    r.side[1].code = r.side[1].name = b;
    r.outcome = outcome;
    r.faultCamp = fault;
    if (outcome == "normal") {
        r.side[0].score = sw;
        r.side[1].score = sb;
        r.side[0].apples = sw;  // all points from apples, for the sums by source
        r.side[1].kills = sb;
        r.winner = sw > sb ? "white" : sw < sb ? "black" : "draw";
    } else if (!fault.empty()) {
        r.winner = fault == "white" ? "black" : "white";
    }
    return r;
}

TEST(TournamentStandings, CountsResultsPointsForfeitsAndLeavesSelfPlayOut) {
    const std::vector<MatchRecord> records = {
        Made(0, "A", "B", 30, 10), Made(1, "B", "A", 12, 12),  Made(2, "A", "C", 9, 3),
        Made(3, "C", "B", 0, 0, "timeout", "white"),           Made(4, "A", "A", 50, 40),
        Made(5, "B", "C", 4, 0, "engine-failure"),
    };
    const ResultsRc res = ComputeResults(records);
    ASSERT_EQ(res.table.size(), 3u);
    EXPECT_EQ(res.matches, 6);
    EXPECT_EQ(res.selfMatches, 1);
    EXPECT_EQ(res.failures, 2);
    const StandingRc& a = res.table[0];
    EXPECT_EQ(a.code, "A");
    EXPECT_EQ(a.played, 3);
    EXPECT_EQ(a.won, 2);
    EXPECT_EQ(a.drawn, 1);
    EXPECT_EQ(a.lost, 0);
    EXPECT_EQ(a.pointsFor, 30 + 12 + 9);
    EXPECT_EQ(a.pointsAgainst, 10 + 12 + 3);
    EXPECT_EQ(a.apples, 30 + 9);
    EXPECT_EQ(a.kills, 12);
    const StandingRc& b = res.table[1];
    EXPECT_EQ(b.code, "B");
    EXPECT_EQ(b.played, 3);  // the forfeit counts, the engine failure does not
    EXPECT_EQ(b.won, 1);
    EXPECT_EQ(b.pointsFor, 10 + 12);
    const StandingRc& c = res.table[2];
    EXPECT_EQ(c.lost, 2);
    EXPECT_EQ(c.forfeits, 1);
    EXPECT_GT(a.elo, b.elo);
    EXPECT_GT(b.elo, c.elo);
    EXPECT_NEAR(a.elo + b.elo + c.elo, 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(res.matrix[0][1], 75.0);  // A against B: a win and a draw
    EXPECT_DOUBLE_EQ(res.matrix[1][0], 25.0);
    EXPECT_DOUBLE_EQ(res.matrix[0][0], -1.0);
}

// A plugin's code is its file name and may be longer than the built-in codes: every column of
// the table and of the matrix still starts where its heading does.
TEST(TournamentStandings, LongCodesKeepTheColumnsAligned) {
    const std::string text =
        FormatResults(ComputeResults({Made(0, "A", "pathfinders", 30, 10), Made(1, "pathfinders", "A", 5, 12)}));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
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
        const std::size_t end = head.find(col) + std::string(col).size();
        EXPECT_NE(row[end - 1], ' ') << col << "\n" << head << "\n" << row;
        EXPECT_EQ(row[end], ' ') << col << "\n" << head << "\n" << row;
    }
    EXPECT_EQ(row.rfind("pathfinders"), head.find("Code"));  // the name comes first, then the code
    const std::string matrixHead = lineStarting("    "), matrixRow = lineStarting("pathfinders ");
    ASSERT_FALSE(matrixRow.empty()) << text;
    // Columns A, then pathfinders: pathfinders scored 0 % against A and has no match with itself.
    ASSERT_EQ(matrixHead.size(), matrixRow.size()) << matrixHead << "\n" << matrixRow;
    const std::size_t aEnd = matrixHead.find(" A ") + 1;
    EXPECT_EQ(matrixRow.substr(aEnd - 1, 3), " 0 ") << matrixHead << "\n" << matrixRow;
    EXPECT_EQ(matrixHead.substr(matrixHead.size() - 12), " pathfinders");
    EXPECT_EQ(matrixRow.back(), '.');
}

TEST(TournamentElo, EvenResultsGiveEqualRatingsAndMoreGamesANarrowerMargin) {
    std::vector<double> elo, margin;
    EstimateElo(2, {{0, 1, 1.0}, {0, 1, 0.0}}, elo, margin);
    EXPECT_NEAR(elo[0], 0.0, 1e-6);
    EXPECT_NEAR(elo[1], 0.0, 1e-6);
    const double fewMargin = margin[0];

    std::vector<GameResult> many;
    for (int i = 0; i < 50; ++i) many.push_back({0, 1, i % 4 == 0 ? 0.0 : 1.0});  // 75 %
    EstimateElo(2, many, elo, margin);
    EXPECT_LT(margin[0], fewMargin);
    // 75 % against an equal field is about 191 Elo between the two; the prior pulls a little in.
    EXPECT_NEAR(elo[0] - elo[1], 191.0, 25.0);

    // Winning everything still gives a finite rating.
    EstimateElo(2, {{0, 1, 1.0}, {0, 1, 1.0}, {1, 0, 0.0}}, elo, margin);
    EXPECT_TRUE(std::isfinite(elo[0]));
    EXPECT_GT(elo[0], elo[1]);
}

// ---------------------------------------------------------------------------------------------
// Records as CSV and JSON.

std::vector<std::string> CsvRow(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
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

TEST(TournamentRecords, CsvHasOneRowPerMatchWithEveryColumnAndJsonReadsBack) {
    std::vector<MatchRecord> records = {Made(0, "RV", "NQ", 30, 10), Made(1, "NQ", "RV", 0, 0, "team-failure", "black")};
    records[1].message = "a \"quoted\", text";
    records[0].replay = ReplayCommand(records[0], false, true);
    records[0].side[0].medianUs = 12.5;
    records[0].seconds = 0.25;

    const std::string csv = RecordsToCsv(records);
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    const std::size_t columns = CsvRow(header).size();
    int rows = 0;
    while (std::getline(lines, row)) {
        EXPECT_EQ(CsvRow(row).size(), columns) << row;
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(CsvRow(csv.substr(csv.rfind('\n', csv.size() - 2) + 1))[22], "a \"quoted\", text");

    const std::string json = RecordsToJson(records);
    EXPECT_TRUE(nlohmann::json::accept(json));
    std::vector<MatchRecord> back;
    std::string error;
    ASSERT_TRUE(RecordsFromJson(json, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].message, records[1].message);
    EXPECT_EQ(back[1].winner, "white");
    EXPECT_EQ(back[0].replay, "glim-tournament replay --white RV --black NQ --arena 0 --seed 34");
    EXPECT_DOUBLE_EQ(back[0].side[0].medianUs, 12.5);
    EXPECT_EQ(FormatResults(ComputeResults(back)), FormatResults(ComputeResults(records)));

    for (const std::string bad : {"", "{}", "[1,2]", "{\"program\":\"glim-tournament\",\"records\":[{\"index\":1}]}"}) {
        std::vector<MatchRecord> none;
        EXPECT_FALSE(RecordsFromJson(bad, none, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// Every field of a record, as the CSV file keeps it (times to its decimals).
std::string Fields(const MatchRecord& r) {
    std::ostringstream out;
    out << r.index << '|' << r.arena << '|' << r.seed << '|' << r.repetition << '|' << r.realRandom << '|' << r.winner
        << '|' << r.outcome << '|' << r.faultCamp << '|' << r.message << '|' << r.replay << '|' << r.seconds;
    for (const SideRc& s : r.side)
        out << '|' << s.code << '|' << s.name << '|' << s.score << '|' << s.apples << '|' << s.bonuses << '|' << s.kills
            << '|' << s.mines << '|' << s.calls << '|' << s.medianUs << '|' << s.slowestUs;
    return out.str();
}

TEST(TournamentRecords, CsvReadsBackFieldForFieldAndAFaultyFileGetsOneLineNamingItsLine) {
    std::vector<MatchRecord> records = {Made(0, "RV", "NQ", 30, 10), Made(7, "NQ", "RV", 0, 0, "team-failure", "black"),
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

    std::vector<MatchRecord> back{Made(99, "X", "Y", 1, 0)};  // records are added to those already read
    std::string error;
    ASSERT_TRUE(RecordsFromText(RecordsToCsv(records), back, error)) << error;
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(Fields(back[i + 1]), Fields(records[i]));
    // DOS line ends read the same.
    std::string dos;
    for (char c : RecordsToCsv({records[0], records[2]})) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::vector<MatchRecord> fromDos;
    ASSERT_TRUE(RecordsFromText(dos, fromDos, error)) << error;
    ASSERT_EQ(fromDos.size(), 2u);
    EXPECT_EQ(Fields(fromDos[0]), Fields(records[0]));
    EXPECT_EQ(Fields(fromDos[1]), Fields(records[2]));

    // Faulty files: the header and two rows of the records above, spoiled one way each.
    const std::string csv = RecordsToCsv({records[0], records[2]});
    const std::string header = csv.substr(0, csv.find('\n') + 1);
    const std::string row1 = csv.substr(header.size(), csv.find('\n', header.size()) + 1 - header.size());
    const std::string row2 = csv.substr(header.size() + row1.size());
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
        {header + replaced(row1, ",RV,", ",RV,extra,"), "line 2: expected 32 fields, found 33"},
        {header + replaced(row1, ",white,normal,", ",purple,normal,"), "line 2: unknown winner 'purple'"},
        {replaced(header, ",winner,", ",victor,") + row1, "line 1: not a record file of glim-tournament (no column 'winner')"},
        {header + "\n" + row1 + "\n" + replaced(row2, ",3,3,", ",3,,"), "line 5: the field 'black_score' is not a valid number: ''"},
        {"seed,index\n1,2\n", "neither JSON nor CSV records of glim-tournament"},
        {"", "neither JSON nor CSV records of glim-tournament"},
    };
    for (const Case& c : cases) {
        std::vector<MatchRecord> none;
        error.clear();
        EXPECT_FALSE(RecordsFromText(c.text, none, error)) << c.expected;
        EXPECT_EQ(error, c.expected);
        EXPECT_TRUE(none.empty()) << c.expected;
    }
}

// A quote is special on its own: a field holding one, with no comma or line end beside it, is
// still written quoted, so the file reads back (a bare quote inside a field is refused).
TEST(TournamentRecords, AFieldWithOnlyAQuoteReadsBackUnchanged) {
    std::vector<MatchRecord> records = {Made(3, "RV", "NQ", 12, 5)};
    records[0].arena = "arenas/o\"neill.txt";
    records[0].side[0].name = "The \"Best\" Team";
    records[0].message = "\"";
    const std::string csv = RecordsToCsv(records);
    std::vector<MatchRecord> back;
    std::string error;
    ASSERT_TRUE(RecordsFromText(csv, back, error)) << error << "\n" << csv;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(Fields(back[0]), Fields(records[0]));
}

TEST(TournamentRecords, SvgIsOneDocumentWithACellPerPairingAndABarPerTeam) {
    const ResultsRc res = ComputeResults({Made(0, "A", "B", 30, 10), Made(1, "B", "C", 12, 12)});
    const std::string svg = ResultsToSvg(res);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
        return n;
    };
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
    conf.timeLimit = 1.0;
    const int kws = IndexOf(conf.teams, "KWS");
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

    EXPECT_EQ(records[0].outcome, "team-failure");
    EXPECT_EQ(records[0].faultCamp, "black");
    EXPECT_EQ(records[0].winner, "white");
    EXPECT_EQ(records[0].message, "thrown on purpose");

    EXPECT_EQ(records[1].outcome, "team-failure");
    EXPECT_EQ(records[1].faultCamp, "white");
    EXPECT_NE(records[1].message.find("SIG"), std::string::npos) << records[1].message;

    EXPECT_EQ(records[2].outcome, "timeout");
    EXPECT_EQ(records[2].faultCamp, "black");
    EXPECT_EQ(records[2].winner, "white");
    EXPECT_GE(records[2].seconds, 1.0);

    EXPECT_EQ(records[3].outcome, "normal");
    EXPECT_GT(records[3].side[0].calls, 0u);
    EXPECT_GT(records[3].side[0].slowestUs, 0.0);
    EXPECT_LE(records[3].side[0].medianUs, records[3].side[0].slowestUs);

    const ResultsRc res = ComputeResults(records);
    EXPECT_EQ(res.failures, 3);
    const std::string text = FormatResults(res);
    EXPECT_NE(text.find("match 0: KWS (white) against THROW (black), arena 0, seed 34: team-failure of Thrower (black): "
                        "thrown on purpose\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("match 2: KWS (white) against LOOP (black), arena 0, seed 34: timeout of Looper (black)"),
              std::string::npos);
    for (const StandingRc& t : res.table)
        if (t.code != "KWS") {
            EXPECT_EQ(t.forfeits, 1) << t.code;
        }
}

// A team that counts the matches it has started in its process: more than one means that a match
// was not played by a fresh process (or the runner played one itself).
int gStartsSeen = 0;

void CountStart(CampEn, StringAr) { ++gStartsSeen; }

MoveRc* ChecksFreshState(PropRc, ViewRc* view) {
    Release(view);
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
    for (int i = 0; i < 6; ++i)
        matches.push_back(MatchSpec{i, i % 2 == 0 ? count : kws, i % 2 == 0 ? kws : count, i % 4, 1 + static_cast<CARDINAL>(i), 0});
    for (int jobs : {1, 2}) {
        conf.jobs = jobs;
        for (const MatchRecord& r : RunMatches(conf, matches)) {
            EXPECT_EQ(r.outcome, "normal") << jobs << " jobs, match " << r.index << ": " << r.message;
            EXPECT_GT(r.side[r.side[0].code == "COUNT" ? 0 : 1].calls, 0u);
        }
    }
    EXPECT_EQ(gStartsSeen, 0);  // the runner itself played nothing
}

// A match that prints without end: the record of its failure keeps what it printed first and
// what it printed last (the failure's report), and says how much was left out between them.
MoveRc* FloodsThenThrows(PropRc, ViewRc* view) {
    Release(view);
    const std::string line = std::string(99, '.') + "\n";
    for (int i = 0; i < 4000; ++i) WrStr(line.c_str());
    throw std::runtime_error("thrown after the flood");
}

// Prints without end, straight to its standard output.
MoveRc* FloodsForever(PropRc, ViewRc* view) {
    Release(view);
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

TEST(TournamentIsolation, AFailedMatchKeepsTheHeadAndTheTailOfItsConsole) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.teams.push_back(TeamEntry{"FLOOD", "Flooder", -1, &InitFlooding<&FloodsThenThrows>});
    conf.teams.push_back(TeamEntry{"FOREVER", "Flooder", -1, &InitFlooding<&FloodsForever>});
    conf.arenas = BuiltInArenas();
    const auto records = RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "FLOOD"), IndexOf(conf.teams, "KWS"), 0, 34, 0}});
    const MatchRecord& r = records.at(0);
    ASSERT_EQ(r.outcome, "team-failure") << r.message;
    const std::string& console = r.console;
    EXPECT_EQ(console.rfind("Start PlayGLIM\nFinished Initialisation\n", 0), 0u) << console.substr(0, 200);
    const std::string last = "Run-time error: thrown after the flood\n";
    ASSERT_GE(console.size(), last.size());
    EXPECT_EQ(console.substr(console.size() - last.size()), last);
    EXPECT_NE(console.find("The GLIMEngine has detected an error in a behaviour procedure of Flooder!"), std::string::npos);
    // 400 000 bytes of dots and the match's own lines; 16 KiB of each end are kept.
    const std::size_t gap = console.find("\n[... ");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_EQ(gap, 16u * 1024u);
    const std::size_t marker = console.find(" bytes left out ...]\n", gap);
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(console.size() - (marker + 21), 16u * 1024u);
    EXPECT_GT(std::stoul(console.substr(gap + 6, marker - gap - 6)), 400000u - 32u * 1024u);
    // A normal match keeps nothing.
    EXPECT_EQ(RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "KWS"), IndexOf(conf.teams, "KWR"), 0, 34, 0}}).at(0).console, "");

    // A team that never stops printing is stopped at the time limit like one that computes.
    conf.timeLimit = 1.0;
    const MatchRecord forever =
        RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "KWS"), IndexOf(conf.teams, "FOREVER"), 0, 34, 0}}).at(0);
    EXPECT_EQ(forever.outcome, "timeout");
    EXPECT_EQ(forever.faultCamp, "black");
    EXPECT_LT(forever.seconds, 10.0);
    EXPECT_LE(forever.console.size(), 32u * 1024u + 64u);
    EXPECT_EQ(forever.console.substr(forever.console.size() - 100), std::string(100, '~'));
}

// ---------------------------------------------------------------------------------------------
// Stopping the runner.

// Where the thinking-forever team notes the process that plays it (memory shared by the forks).
pid_t* gThinkerPid = nullptr;

MoveRc* NotesItselfAndLoops(PropRc prop, ViewRc* view) {
    *gThinkerPid = ::getpid();
    return Loops(prop, view);
}

void InitThinker(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Thinker");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &NotesItselfAndLoops;
}

bool Gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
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
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EINTR) break;  // every writer is gone
    }
}

TEST(TournamentStop, AStoppedRunnerClearsItsProgressLineAndLeavesNothingPlaying) {
    void* shared = ::mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    gThinkerPid = static_cast<pid_t*>(shared);
    *gThinkerPid = 0;
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);

    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.teams.push_back(TeamEntry{"THINK", "Thinker", -1, &InitThinker});
    conf.arenas = BuiltInArenas();
    conf.jobs = 1;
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

    std::string text;
    ReadTerminal(master, text, 60, [&] { return *gThinkerPid != 0 && text.find("matches") != std::string::npos; });
    const pid_t thinker = *gThinkerPid;
    ASSERT_NE(thinker, 0) << "the match never reached the team: " << text;
    ASSERT_NE(text.find("0/1 matches"), std::string::npos) << text;

    ASSERT_EQ(::kill(runner, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // The match process and its runner end with the runner (they held the terminal too), so the
    // terminal sees every writer go.
    ReadTerminal(master, text, 10, [] { return false; });
    const std::string clear = "\r\033[K";
    EXPECT_TRUE(text.size() >= clear.size() && text.compare(text.size() - clear.size(), clear.size(), clear) == 0)
        << "the progress line was left standing: " << text;
    bool gone = false;
    for (int i = 0; i < 100 && !(gone = Gone(thinker)); ++i) ::usleep(50000);
    EXPECT_TRUE(gone) << "the match process " << thinker << " is still playing";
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
    for (const char* name : {"cross.txt", "duel.txt", "maze.txt"}) {
        ArenaEntry arena;
        std::string error;
        ASSERT_TRUE(LoadArenaFile(SOURCE_DIR + "/arenas/" + name, true, arena, error)) << error;
        std::string messages;
        EXPECT_TRUE(CheckArena(arena, white, black, messages)) << name << "\n" << messages;
        conf.arenas.push_back(arena);
        matches.push_back(MatchSpec{static_cast<int>(matches.size()), IndexOf(teams, "RV"), IndexOf(teams, "NQ"),
                                    static_cast<int>(conf.arenas.size() - 1), 1, 0});
    }
    EXPECT_EQ(conf.arenas[1].conf.arenaHeight, 5u);
    EXPECT_EQ(conf.arenas[1].conf.arenaWidth, 9u);
    EXPECT_EQ(conf.arenas[2].conf.arenaHeight, 10u);
    EXPECT_EQ(conf.arenas[2].conf.arenaWidth, 20u);
    for (const MatchRecord& r : RunMatches(conf, matches)) {
        EXPECT_EQ(r.outcome, "normal") << r.arena << ": " << r.message;
        for (const SideRc& side : r.side) EXPECT_EQ(side.apples + side.bonuses + side.kills + side.mines, side.score);
        EXPECT_NE(r.replay.find("--letters"), std::string::npos);
    }
}

TEST(TournamentArenaFiles, FaultyFilesGetOneClearMessage) {
    struct Case {
        std::string name, content, inMessage;
    };
    std::string tooWide = "+";
    for (int i = 0; i < 21; ++i) tooWide += "-+";
    std::string tooTall;
    for (int i = 0; i < 11; ++i) tooTall += "+-+\n| |\n";
    tooTall += "+-+\n";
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
    EXPECT_EQ(arena.conf.arenaWidth, 2u);
    std::remove(dos.c_str());
}

TEST(TournamentArenaFiles, TheGamesDrawingChecksSpeakWithTheirOwnMessages) {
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
        ASSERT_TRUE(LoadArenaFile(path, c.letters, arena, error)) << error;
        EXPECT_EQ(CheckArena(arena, full, *c.black, messages), c.expected.empty()) << c.drawing;
        EXPECT_EQ(messages, c.expected) << c.drawing;
        std::remove(path.c_str());
    }
}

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
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    std::string out;
    const int status = RunMain({"--teams", "KWR,KWS", "--arenas", "0"}, out);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(err), "");
    EXPECT_EQ(out.rfind("4 matches (2 of a team against itself, not counted)", 0), 0u) << out;
    std::remove(err.c_str());
}

// ---------------------------------------------------------------------------------------------
// Shards and merge, replays.

TEST(TournamentShards, ShardsMergedGiveTheTableOfOneRun) {
    const std::string all = TempPath("all.json"), s1 = TempPath("s1.json"), s2 = TempPath("s2.json");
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
    EXPECT_NE(whole.find("36 matches (12 of a team against itself, not counted)"), std::string::npos) << whole;
    EXPECT_EQ(merged, whole);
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
    for (int k = 1; k <= 3; ++k) {
        const std::string json = TempPath("s" + std::to_string(k) + ".json");
        const std::string csv = TempPath("s" + std::to_string(k) + ".csv");
        ASSERT_EQ(RunMain(with({"--shard", std::to_string(k) + "/3", "--json", json, "--csv", csv}), part), 0);
        ASSERT_TRUE(RecordsFromText(ReadFile(csv), merged, error)) << csv << ": " << error;
        std::remove(json.c_str());
        std::remove(csv.c_str());
    }
    std::sort(merged.begin(), merged.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    EXPECT_EQ(FormatResults(ComputeResults(merged)), whole);
    ASSERT_EQ(merged.size(), 36u);
    ASSERT_EQ(one.size(), 36u);
    // The same matches with the same results; only the times differ from run to run.
    for (std::size_t i = 0; i < one.size(); ++i) {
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
    const CARDINAL seed = DeriveSeed(46, 3);
    const auto records =
        RunMatches(conf, {MatchSpec{0, IndexOf(conf.teams, "RV"), IndexOf(conf.teams, "TP"), 1, seed, 0}});
    ASSERT_EQ(records[0].outcome, "normal");
    const MatchRecord& r = records[0];

    // The replay command, word by word, run as the program would run it, headless.
    std::vector<std::string> words;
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
            _exit(Main(static_cast<int>(argv.size()), argv.data()) == 0 ? 0 : 1);
        },
        status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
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

}  // namespace
}  // namespace glim::tournament

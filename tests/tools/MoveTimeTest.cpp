// glim-tournament's move time limit (--move-time) and the call times of the standings table.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include "support/Console.h"
#include "tests/tools/TableTimingMask.h"
#include "tests/tools/TournamentTestSupport.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {
namespace {

using namespace glim::tournament::test;

std::vector<MatchRecord> RecordsOf(const std::string& path) {
    std::vector<MatchRecord> records;
    std::string error;
    EXPECT_TRUE(RecordsFromText(ReadFile(path), records, error)) << path << ": " << error;
    return records;
}

// ---------------------------------------------------------------------------------------------
// Slow teams: one kind's procedure spins on the processor, the others stand still.

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Spin(double seconds) {
    const double until = ThreadSeconds() + seconds;
    while (ThreadSeconds() < until) {
    }
}

// 300 ms in every call of its hunter.
MoveRc* SlowHunter(PropRc prop, ViewRc* view) {
    Spin(0.3);
    return StandStill(prop, view);
}

// Its ghosts block the signal of the move time's timer, then take 300 ms: the call comes back,
// and is measured.
MoveRc* MaskedGhost(PropRc prop, ViewRc* view) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXCPU);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    Spin(0.3);
    return StandStill(prop, view);
}

// Its eater never comes back.
MoveRc* EndlessEater(PropRc, ViewRc*) {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
}

template <int Kind, BehaviourProc Slow>
void InitSlowTeam(TeamRc& team, const char* name) {
    team = TeamRc{};
    team.name = MakeString(name);
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = kind == Kind ? Slow : &StandStill;
}

// Quick calls, but 300 ms in its start and its end procedure: they are not behaviour calls (the
// end procedure runs after the timer of the last call was set, and outlasts it).
void SlowStart(CampEn, StringAr) { Spin(0.3); }
void SlowEnd(bool) { Spin(0.3); }

void InitSlowEnds(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Slow Ends");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &StandStill;
    team.initTeam = &SlowStart;
    team.endTeam = &SlowEnd;
}

void InitSlowHunters(TeamRc& team) { InitSlowTeam<HUNTER, &SlowHunter>(team, "Slow Hunters"); }
void InitMaskedGhosts(TeamRc& team) { InitSlowTeam<GHOST, &MaskedGhost>(team, "Masked Ghosts"); }
void InitEndlessEaters(TeamRc& team) { InitSlowTeam<EATER, &EndlessEater>(team, "The Endless"); }

std::vector<TeamEntry> WithSlowTeams() {
    std::vector<TeamEntry> teams = BuiltTeams();
    teams.push_back(TeamEntry{"SLH", "Slow Hunters", -1, &InitSlowHunters});
    teams.push_back(TeamEntry{"MSG", "Masked Ghosts", -1, &InitMaskedGhosts});
    teams.push_back(TeamEntry{"END", "The Endless", -1, &InitEndlessEaters});
    teams.push_back(TeamEntry{"SLE", "Slow Ends", -1, &InitSlowEnds});
    return teams;
}

// A slow call loses the match for its team in either colour, whether it comes back late, comes
// back with the timer's signal blocked, or never comes back (the time limit of 60 s would make it
// a timeout); the records (JSON and CSV alike) and the list under the table name the team and the
// player kind.
TEST(MoveTime, ASlowCallForfeitsTheMatchNamingTheTeamAndTheKind) {
    struct Case {
        std::string code;
        std::string message;
    };
    const Case cases[] = {
        {"SLH", "Slow Hunters' hunter took more than 50 ms of processor time in one call"},
        {"MSG", "Masked Ghosts' ghost took more than 50 ms of processor time in one call"},
        {"END", "The Endless' eater took more than 50 ms of processor time in one call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string json = TempPath("slow.json"), csv = TempPath("slow.csv");
        std::string out;
        ASSERT_EQ(RunMain({"--teams", c.code + ",KWS", "--arenas", "0", "--no-self", "-j", "2", "--no-progress",
                           "--time-limit", "60", "--move-time", "50", "--json", json, "--csv", csv},
                          out, WithSlowTeams()),
                  0)
            << out;
        for (const std::vector<MatchRecord>& records : {RecordsOf(json), RecordsOf(csv)}) {
            ASSERT_EQ(records.size(), 2u);
            for (const MatchRecord& r : records) {
                const int slow = r.side[0].code == c.code ? 0 : 1;
                EXPECT_EQ(r.outcome, OutcomeEn::MOVE_TIME);
                EXPECT_EQ(r.faultCamp, slow == 0 ? FaultEn::WHITE : FaultEn::BLACK);
                EXPECT_EQ(r.winner, slow == 0 ? WinnerEn::BLACK : WinnerEn::WHITE);
                EXPECT_EQ(r.message, c.message);
            }
        }
        const std::string name = c.message.substr(0, c.message.find('\''));
        for (const char* colour : {"white", "black"})
            EXPECT_NE(out.find("move-time of " + name + " (" + colour + "): " + c.message + "\n"), std::string::npos)
                << out;
        EXPECT_NE(out.find("(2 forfeited)"), std::string::npos) << out;
        std::remove(json.c_str());
        std::remove(csv.c_str());
    }
}

// The sequential test takes the limit as a tournament does: the slow base team forfeits every
// match, the new team wins the pairs, and the test names the failures by kind and the slow team
// as a build that fails rather than a weaker one.
TEST(MoveTime, TheSequentialTestTakesTheLimit) {
    const std::string json = TempPath("sprt.json");
    std::string out;
    const int status = RunMain({"sprt", "--new", "KWS", "--base", "SLH", "--elo1", "200", "--arenas", "0", "-j", "2",
                                "--move-time", "50", "--json", json},
                               out, WithSlowTeams());
    EXPECT_EQ(status, STATUS_FORFEITS) << out;
    EXPECT_NE(out.find("H1 accepted after "), std::string::npos) << out;
    EXPECT_NE(out.find("Failed matches: 16 of 16: SLH 16 (move-time 16)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Most matches were forfeits of SLH (16 of 16)"), std::string::npos) << out;
    const std::vector<MatchRecord> records = RecordsOf(json);
    ASSERT_FALSE(records.empty());
    for (const MatchRecord& r : records) {
        EXPECT_EQ(r.outcome, OutcomeEn::MOVE_TIME) << "seed " << r.seed << ", " << r.side[0].code << " white";
        EXPECT_EQ(r.side[r.faultCamp == FaultEn::WHITE ? 0 : 1].code, "SLH");
    }
    std::remove(json.c_str());
}

// The limit is on behaviour calls: slow start and end procedures play their matches to the end.
TEST(MoveTime, StartAndEndProceduresAreNotLimited) {
    const std::string json = TempPath("ends.json");
    std::string out;
    ASSERT_EQ(RunMain({"--teams", "SLE,KWS", "--arenas", "0", "--no-self", "-j", "2", "--no-progress", "--move-time",
                       "50", "--json", json},
                      out, WithSlowTeams()),
              0)
        << out;
    const std::vector<MatchRecord> records = RecordsOf(json);
    ASSERT_EQ(records.size(), 2u);
    for (const MatchRecord& r : records) EXPECT_EQ(r.outcome, OutcomeEn::NORMAL) << r.message;
    std::remove(json.c_str());
}

// Teams well within the limit play exactly the matches they play without it: the same records,
// the same table (the call times aside).
TEST(MoveTime, TeamsWithinTheLimitPlayAsWithoutIt) {
    const std::vector<std::string> args = {"--teams", "RV,FZ,KWS", "--arenas", "1", "-j", "2", "--no-progress"};
    std::string free, limited;
    const std::string freeJson = TempPath("free.json"), limitedJson = TempPath("limited.json");
    std::vector<std::string> freeArgs = args, limitedArgs = args;
    freeArgs.insert(freeArgs.end(), {"--json", freeJson});
    limitedArgs.insert(limitedArgs.end(), {"--json", limitedJson, "--move-time", "500"});
    ASSERT_EQ(RunMain(freeArgs, free), 0) << free;
    ASSERT_EQ(RunMain(limitedArgs, limited), 0) << limited;
    EXPECT_EQ(free.find("failed"), std::string::npos) << free;
    EXPECT_EQ(MaskCallTimes(limited), MaskCallTimes(free));
    const std::vector<MatchRecord> a = RecordsOf(freeJson), b = RecordsOf(limitedJson);
    ASSERT_EQ(a.size(), 9u);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].outcome, OutcomeEn::NORMAL);
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(b[i].side[c].score, a[i].side[c].score) << i;
            EXPECT_EQ(b[i].side[c].calls, a[i].side[c].calls) << i;
        }
    }
    std::remove(freeJson.c_str());
    std::remove(limitedJson.c_str());
}

// --move-time takes milliseconds from 1 to 600000; anything else is refused with status 2. The
// limit is part of the run: a record file played under another limit (or none) is not resumed.
TEST(MoveTime, TheOptionIsCheckedAndNamesTheRun) {
    for (const char* bad : {"0", "0.5", "600001", "-5", "abc", "nan", ""}) {
        OptionsRc o;
        std::string message;
        const char* argv[] = {PROGRAM, "--move-time", bad};
        EXPECT_EQ(ParseCommandLine(3, argv, o, message), STATUS_REFUSED) << bad;
        EXPECT_NE(message.find("--move-time"), std::string::npos) << bad << ": " << message;
    }
    const std::string json = TempPath("run.json");
    std::string out;
    ASSERT_EQ(RunMain({"--teams", "KWS", "--arenas", "0", "--no-progress", "--move-time", "2.5", "--json", json}, out), 0)
        << out;
    RecordFileRc file;
    std::string error;
    ASSERT_TRUE(ReadRecordFile(ReadFile(json), file, error)) << error;
    ASSERT_TRUE(file.run.has_value());
    EXPECT_EQ(file.run->options, "--teams KWS --arenas 0 --seeds 1 --move-time 2.5");
    const std::string played = ReadFile(json);
    EXPECT_EQ(RunMain({"--teams", "KWS", "--arenas", "0", "--no-progress", "--resume", json}, out), STATUS_REFUSED);
    EXPECT_EQ(ReadFile(json), played);
    std::remove(json.c_str());
}

// ---------------------------------------------------------------------------------------------
// The call times in the table.

SideRc Side(const std::string& code, CARDINAL score, CARDINAL calls, double medianUs, double slowestUs) {
    SideRc s;
    s.code = code;
    s.name = "Team " + code;
    s.score = score;
    s.calls = calls;
    s.medianUs = medianUs;
    s.slowestUs = slowestUs;
    return s;
}

MatchRecord Match(int index, const SideRc& white, const SideRc& black, OutcomeEn outcome = OutcomeEn::NORMAL) {
    MatchRecord r;
    r.index = index;
    r.arena = "0";
    r.seed = static_cast<CARDINAL>(100 + index);
    r.side[0] = white;
    r.side[1] = black;
    r.outcome = outcome;
    if (outcome == OutcomeEn::NORMAL)
        r.winner = white.score > black.score ? WinnerEn::WHITE : white.score < black.score ? WinnerEn::BLACK : WinnerEn::DRAW;
    else {
        r.faultCamp = FaultEn::BLACK;
        r.winner = WinnerEn::WHITE;
        r.message = "Team C's eater took more than 5 ms of processor time in one call";
    }
    return r;
}

// A's matches to their end have the medians 10, 20, 30 and 40 (one of them against itself, which
// times A twice): 25; B's 2 and 4: 3. The slowest call is the slowest of every such match. C's
// only match ended with its move time: no times, ".".
std::vector<MatchRecord> TimedRecords() {
    return {
        Match(0, Side("A", 30, 100, 10, 100), Side("B", 10, 90, 2, 30)),
        Match(1, Side("B", 12, 80, 4, 50), Side("A", 40, 70, 20, 300)),
        Match(2, Side("A", 20, 60, 30, 200), Side("A", 25, 60, 40, 250)),
        Match(3, Side("A", 0, 0, 0, 0), Side("C", 0, 0, 0, 0), OutcomeEn::MOVE_TIME),
        // A repetition counts once: its times do not count again.
        [] {
            MatchRecord again = Match(4, Side("A", 30, 100, 1000, 9000), Side("B", 10, 90, 2, 30));
            again.seed = 100;
            again.repetition = 1;
            return again;
        }(),
    };
}

TEST(CallTimes, TheTableShowsEachTeamsMedianAndSlowestCall) {
    const ResultsRc res = ComputeResults(TimedRecords());
    const std::string text = FormatResults(res);
    const std::string table = text.substr(text.find(" # Team"), text.find("\n\n", text.find(" # Team")) + 1 - text.find(" # Team"));
    EXPECT_EQ(table,
              " # Team    Code  Pld    W    D    L    For  Against  Apples  Bonus  Kills  Mines  Median us  Slowest us    Elo\n"
              " 1 Team A  A       3    3    0    0     70       22       0      0      0      0       25.0         300   +184 +/- 277\n"
              " 2 Team C  C       1    0    0    1      0        0       0      0      0      0          .           .    -70 +/- 338  (1 forfeited)\n"
              " 3 Team B  B       2    0    0    2     22       70       0      0      0      0        3.0          50   -114 +/- 313\n")
        << text;
    EXPECT_NE(text.find("move-time of Team C (black): Team C's eater took more than 5 ms"), std::string::npos) << text;
}

// The mask of the docs' tables hides the call times and nothing else.
TEST(CallTimes, TheMaskHidesOnlyTheCallTimes) {
    const std::string table = FormatResults(ComputeResults(TimedRecords()));
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = table;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    EXPECT_NE(MaskCallTimes(table), table);
    EXPECT_EQ(MaskCallTimes(table).find("25.0"), std::string::npos);
    // Other call times: the same text once masked.
    EXPECT_EQ(MaskCallTimes(changed("  25.0         300", "1234.5       98765")), MaskCallTimes(table));
    EXPECT_EQ(MaskCallTimes(changed("   .           .", "  7.5         11")), MaskCallTimes(table));
    // Anything else still differs.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"+184", "+185"},                        // Elo
             {"22       0      0      0      0 ", "22       0      0      0      9 "},  // Mines
             {"Team B  B ", "Team X  B "},            // a name
             {"  25.0         300", "  25.0         3x0"},  // not a figure where the times are
             {"  25.0         300", "   25.0         300"},  // a row shifted by one
             {"Score matrix", "Score Matrix"}}) {      // below the table
        EXPECT_NE(MaskCallTimes(changed(from, to)), MaskCallTimes(table)) << from << " -> " << to;
    }
}

}  // namespace
}  // namespace glim::tournament

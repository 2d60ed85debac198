// glim-tournament: many matches between the built teams, headless, in parallel and reproducibly,
// with standings, a score matrix, Elo estimates, per-match records and replays.
//
// Every match runs in a child process forked from a parent that never plays, so each team starts
// exactly as it does at the start of a `glim` run. The child plays the match through the
// interface's PlayGLIM in a session of its own, under a time and a memory limit, and hands
// its result back as values in a small shared memory region: the engine's outcome (how the match
// ended, the camp and player at fault, the failure's message), the scores, and which team's code
// was running. Whatever ends the child while a team's code runs is that team's forfeit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/GLIMInterface.h"

namespace glim::tournament {

constexpr const char* PROGRAM = "glim-tournament";

// ---------------------------------------------------------------------------------------------
// Teams and arenas.

struct TeamEntry {
    std::string code;                  // "RV"; chosen on the command line by code or by name
    std::string name;                  // the team's display name
    int builtIn = -1;                  // its code in the registry, or -1 for a team of its own
    std::function<void(TeamRc&)> init; // fills the record of a team outside the registry
    std::string plugin{};              // the shared library of a plugin team (an absolute path)
    PlKindAr<bool> kinds{};            // a plugin team's kinds with a procedure, as its probe filled them
    std::string pluginSha256{};        // a plugin team's library: the SHA-256 of its content (lower-case hex)
    std::string pluginWord{};          // how a replay names the library ("path=CODE:SUFFIX"); empty: `plugin`
    std::string program{};             // a team program's command, its files named by absolute paths
    std::string programSha256{};       // a SHA-256 of the files its command names (lower-case hex)
};

// The teams of the registry that are built into this program, in the order of their codes.
std::vector<TeamEntry> BuiltTeams();

// Loads a plugin team: a shared library exporting glim_team_plugin (see <glim/GLIMTeam.h>). The
// library is first tried in a child process, so one that cannot be loaded, lacks the function,
// was built for another ABI version, or throws, crashes or takes more than `seconds` while
// filling its team is refused with one line in `error` and leaves this program as it was. This
// program never fills the team itself: every match does, as the team's own code. Its code is the
// file's name without a leading "lib" and the extension ("libmyteam.so" -> "myteam").
constexpr double PLUGIN_PROBE_SECONDS = 10.0;
bool LoadPluginTeam(const std::string& path, TeamEntry& entry, std::string& error,
                    double seconds = PLUGIN_PROBE_SECONDS);

// A plugin as the command line names it: `FILE[=CODE[:SUFFIX]]`, split at the last '='. A code of
// its own (1 to 16 letters, digits, '_' and '-') replaces the file's, and the team's name gains
// " SUFFIX", or " (CODE)" without a suffix, so that two builds of one team play side by side.
// `FILE=` keeps the file's own code (for a file whose name holds '=').
struct PluginRequestRc {
    std::string file;
    std::string code;            // empty: the file's own code
    std::string suffix;
    std::string sha256;          // the content the library must have (lower-case hex); empty: any
};
// Reads the words of --plugin; FALSE with one line in `error`.
bool ParsePluginRequest(const std::string& text, PluginRequestRc& request, std::string& error);
// Reads the words of --plugin-sha256, `CODE=HEX`; FALSE with one line in `error`.
bool ParsePluginSha256(const std::string& text, std::string& code, std::string& sha256, std::string& error);
// The code a plugin library has of its own: its file's name without "lib" and the extension.
std::string PluginFileCode(const std::string& path);
// Loads the library of a request as LoadPluginTeam does. The library's content is read once,
// hashed, and loaded from that very copy in memory, so a file replaced on disk meanwhile cannot
// pass for the hashed one, and two codes of one file load two copies that share no state. A
// content that differs from the request's `sha256` is refused before any of its code runs.
bool LoadPluginTeam(const PluginRequestRc& request, TeamEntry& entry, std::string& error,
                    double seconds = PLUGIN_PROBE_SECONDS);

// A team program: any program that speaks the team protocol (docs/protocol.md) on its standard
// input and output, named on the command line as `COMMAND=CODE` (split at the last '='). The
// command is split into words here, never by a shell: blanks separate words, '...' and "..."
// quote, a backslash takes the next character as it is.
struct ProgramRequestRc {
    std::string command;
    std::string code;
};
// Reads the words of --program; FALSE with one line in `error`.
bool ParseProgramRequest(const std::string& text, ProgramRequestRc& request, std::string& error);
// The words of a command; FALSE with one line in `error` (an open quote, no word at all).
bool SplitCommandWords(const std::string& command, std::vector<std::string>& words, std::string& error);
// Starts the program once, confined, to read its ready line (its name and kinds), and makes a team
// of it whose every match starts the program afresh. A program that cannot be started, breaks the
// protocol, ends or stays silent for `seconds` is refused with one line in `error`. The record names
// the command with every word that names a file made absolute, and a SHA-256 of those files.
bool LoadProgramTeam(const ProgramRequestRc& request, TeamEntry& entry, std::string& error,
                     double seconds = PLUGIN_PROBE_SECONDS);

struct ArenaEntry {
    std::string id;                    // "0".."3" for a built-in arena, the file's path otherwise
    GameConfRc conf{};
    bool fromFile = false;
    bool generated = false;            // drawn from a seed: its id is "gen:SEED" (see TournamentArenaGen.h)
};

// The four built-in arenas of the front end.
std::vector<ArenaEntry> BuiltInArenas();

// Reads a drawing from a text file: its height and width follow from the drawing. On a fault
// (unreadable, not text, ragged, too large) returns FALSE with one line in `error`.
bool LoadArenaFile(const std::string& path, bool plElFromInput, ArenaEntry& arena, std::string& error);

// Runs the drawing checks of the game on `arena` for a white and a black team with the given
// records (only which kinds have a procedure counts; no team code runs). Returns TRUE when the
// drawing is sound; otherwise `messages` holds the checks' console lines, exactly as the game
// prints them.
bool CheckArena(const ArenaEntry& arena, const TeamRc& white, const TeamRc& black, std::string& messages);

// ---------------------------------------------------------------------------------------------
// Seeds and the schedule.

// The games a seed can tell apart: the game's generator has 1013 states.
constexpr CARDINAL SEED_STATES = 1013;

// Seed number i of an arena: seed 0 is the arena's game number, the others are further states of
// the generator, each different from the game number's and from each other (i < SEED_STATES).
CARDINAL DeriveSeed(CARDINAL gameNbr, CARDINAL i);

struct MatchSpec {
    int index = 0;        // place in the whole tournament, from 0
    int white = 0;        // indexes into the tournament's teams
    int black = 0;
    int arena = 0;        // index into the tournament's arenas
    CARDINAL seed = 0;
    int repetition = 0;
};

struct ScheduleRc {
    std::vector<int> teams;               // indexes into the team list
    std::vector<int> arenas;              // indexes into the arena list
    std::vector<ArenaEntry> arenaList;
    int nbrSeeds = 1;
    std::vector<CARDINAL> seedList;       // when given, the seeds of every arena
    bool bothColours = true;
    bool selfPlay = true;
    int repeat = 1;
    int gauntlet = -1;                    // an index into the team list: only its matches, against every other team
};

std::vector<MatchSpec> BuildSchedule(const ScheduleRc& schedule);

// Slice k (1..n) of n: every n-th match from the k-th on.
std::vector<MatchSpec> Shard(const std::vector<MatchSpec>& all, int k, int n);

// ---------------------------------------------------------------------------------------------
// Records.

struct SideRc {
    std::string code;
    std::string name;
    CARDINAL score = 0;
    CARDINAL apples = 0;
    CARDINAL bonuses = 0;
    CARDINAL kills = 0;
    CARDINAL mines = 0;
    CARDINAL calls = 0;          // behaviour calls made
    CARDINAL errorLines = 0;     // "ERROR for" lines: faulty move lists, services misused
    double medianUs = 0;         // median behaviour call, microseconds of processor time
    double slowestUs = 0;
    std::string plugin;          // a plugin team's library (absolute path); empty for a built-in team
    std::string pluginSha256;    // the SHA-256 of the library's content, lower-case hex
    std::string program;         // a team program's command (its files by absolute paths); empty otherwise
    std::string programSha256;   // a SHA-256 of the files the command names, lower-case hex
};

// How a match ended. The runner and the standings work with these values; their words in the
// record files ("normal", "team-failure", ...) are made and read in one place (OutcomeWord).
// MOVE_TIME: one behaviour call took more processor time than --move-time allows.
// SANDBOX: a plugin team's code made a system call its confinement does not allow.
enum class OutcomeEn { NORMAL, TEAM_FAILURE, TIMEOUT, MEMORY, CRASH, ENGINE_FAILURE, QUIT, ERROR, MOVE_TIME, SANDBOX, NOT_STARTED, OUTCOME_NB };
// Who the standings give the match to: NONE when the match gave no result. Equal points are a
// DRAW here, although the game itself gives such a match to BLACK (see EqualPoints).
enum class WinnerEn { NONE, WHITE, BLACK, DRAW, WINNER_NB };
// The camp whose team's code failed or ran too long.
enum class FaultEn { NONE, WHITE, BLACK, FAULT_NB };

struct MatchRecord {
    int index = 0;
    std::string arena;
    CARDINAL seed = 0;
    int repetition = 0;
    bool realRandom = false;
    SideRc side[2];              // WHITE, BLACK
    // NOT_STARTED: the runner could not start the match (no process, no file descriptor); such a
    // match has no record in the files and a later --resume plays it.
    OutcomeEn outcome = OutcomeEn::NORMAL;
    FaultEn faultCamp = FaultEn::NONE;
    std::string message;         // the failure's message
    WinnerEn winner = WinnerEn::NONE;
    double seconds = 0;
    std::string replay;          // the command that replays the match
    // What a match that did not end normally printed: its head and its tail when it printed more
    // than the runner keeps (not written to the record files).
    std::string console;
};

// A match played to its end with equal points: the game gives it to BLACK (its end procedures and
// its report say so), the standings count it as a draw.
inline bool EqualPoints(const MatchRecord& r) {
    return r.outcome == OutcomeEn::NORMAL && r.side[0].score == r.side[1].score;
}

// The command that replays a match (empty for a team outside the registry).
std::string ReplayCommand(const MatchRecord& r, bool letters, bool builtInTeams);

// ---------------------------------------------------------------------------------------------
// Playing.

// A match uses about 10 MB; the limit stops a team that allocates without end long before the
// machine runs short.
constexpr int DEFAULT_MEMORY_LIMIT_MB = 512;

struct RunConfRc {
    std::vector<TeamEntry> teams;
    std::vector<ArenaEntry> arenas;
    bool letters = false;        // arena files place players and elements
    bool realRandom = false;
    int jobs = 1;
    double timeLimit = 30.0;     // seconds per match, not counting the time the tournament is suspended
    int memoryLimitMb = DEFAULT_MEMORY_LIMIT_MB;  // the memory a match may allocate
    double moveTimeMs = 0;       // processor time one behaviour call may take (0: no limit)
    bool progress = false;       // a live progress line on standard error
    std::string tracesDir;       // a match trace per match is written into this folder (empty: none)
};

// Plays the matches, at most `jobs` at a time, and returns their records in schedule order.
// `finished`, when given, receives each record as soon as its match has ended (in the order the
// matches end), so that the caller can keep it before the next one ends.
// `stop`, when given, is asked before each match is handed out: once it says TRUE no further
// match starts (those under way end as usual); the matches left are NOT_STARTED in the returned
// records and are not passed to `finished`.
std::vector<MatchRecord> RunMatches(const RunConfRc& conf, const std::vector<MatchSpec>& matches,
                                    const std::function<void(const MatchRecord&)>& finished = {},
                                    const std::function<bool()>& stop = {});

// ---------------------------------------------------------------------------------------------
// Results.

struct StandingRc {
    std::string code;
    std::string name;
    int played = 0, won = 0, drawn = 0, lost = 0, forfeits = 0;
    long pointsFor = 0, pointsAgainst = 0;
    long apples = 0, bonuses = 0, kills = 0, mines = 0;
    long errorLines = 0;         // "ERROR for" lines of its code, in every match it played
    // Its behaviour calls, in microseconds of processor time: the median of the medians of the
    // matches it played to their end, and the slowest call of them all (timedMatches: how many).
    int timedMatches = 0;
    double medianCallUs = 0, slowestCallUs = 0;
    double score = 0;            // won + drawn / 2
    double elo = 0;
    double eloMargin = 0;        // 95% margin
};

struct ResultsRc {
    std::vector<StandingRc> table;          // in ranking order
    // matrix[i][j]: the score percentage of table[i] against table[j] (-1: never met); the
    // diagonal holds nothing (a team against itself does not count).
    std::vector<std::vector<double>> matrix;
    std::vector<std::vector<int>> games;
    std::vector<std::vector<int>> wins, draws;  // of table[i] against table[j]
    int matches = 0, selfMatches = 0, failures = 0;
    std::vector<MatchRecord> failed;        // the matches that did not end normally
    // A repetition of a pseudo-random match replays it: it counts once. `repeated` are the
    // repetitions that replayed their match identically; `notReproduced` pairs the match as it
    // counts with a repetition that ended otherwise (a reproducibility failure).
    int repeated = 0;
    std::vector<std::pair<MatchRecord, MatchRecord>> notReproduced;
};

ResultsRc ComputeResults(std::vector<MatchRecord> records);

// Elo ratings (mean 0) and their 95% margins of the teams 0..n-1 from game results.
struct GameResult {
    int a, b;
    double scoreA;   // 1 win, 0.5 draw, 0 loss
};
void EstimateElo(int n, const std::vector<GameResult>& games, std::vector<double>& elo, std::vector<double>& margin);

std::string FormatResults(const ResultsRc& results);

// One team against each opponent of the table: games, wins, draws, losses, its score in % and
// the Elo difference of the two (their games alone, estimated as the table's) with its 95% margin.
struct GauntletRowRc {
    std::string code, name;
    int games = 0, won = 0, drawn = 0, lost = 0;
    double score = -1;           // % (-1: no game with a result)
    double eloDiff = 0, eloMargin = 0;
};
std::vector<GauntletRowRc> GauntletRows(const ResultsRc& results, const std::string& code);
// The section under the table of a gauntlet: the team `code`'s result against each opponent.
std::string FormatGauntlet(const ResultsRc& results, const std::string& code);

// What makes record files the records of one run: merge and --resume hold files against it, so
// that no match is counted twice, none of another run slips in, and missing ones are named.
struct RunIdentityRc {
    std::string version;         // of the program that played
    std::string options;         // the options that define the match list, in one canonical form
    int shardK = 1, shardN = 1;  // the slice of the run the file holds
    int matches = 0;             // matches of the whole run (every shard)
    std::string date;            // when the run started, UTC (ISO 8601); told, never compared
};
// The same run and the same slice of it (the date aside).
bool SameRun(const RunIdentityRc& a, const RunIdentityRc& b);

// Record files: one record per match in match order, with the run's identity when it is given.
std::string RecordsToCsv(const std::vector<MatchRecord>& records, const std::optional<RunIdentityRc>& run = std::nullopt);
std::string RecordsToJson(const std::vector<MatchRecord>& records, const std::optional<RunIdentityRc>& run = std::nullopt);
// Reads records written by RecordsToJson. On a fault returns FALSE with one line in `error`.
bool RecordsFromJson(const std::string& text, std::vector<MatchRecord>& records, std::string& error);
std::string ResultsToSvg(const ResultsRc& results);

// ---------------------------------------------------------------------------------------------
// The program.

struct OptionsRc {
    enum class CommandEn { RUN, REPLAY, MERGE, ARENA, SPRT, REPORT } command = CommandEn::RUN;
    std::vector<std::string> teams;        // codes or names; empty: every team
    std::vector<int> arenas;               // built-in arenas; empty: all four unless files or generated ones are given
    std::vector<std::string> arenaFiles;
    int generated = 0;                     // generated arenas gen:1..gen:N after the others
    bool letters = false;
    int seeds = 1;
    std::vector<CARDINAL> seedList;
    bool oneColour = false;
    bool noSelf = false;
    int repeat = 1;
    bool realRandom = false;
    int jobs = 1;
    double timeLimit = 30.0;
    int memoryLimitMb = DEFAULT_MEMORY_LIMIT_MB;
    double moveTimeMs = 0;                 // --move-time (0: no limit)
    std::string csv, json, svg;
    int shardK = 1, shardN = 1;
    std::string resume;                    // a record file of this run: play only what it lacks
    std::string traces;                    // --traces: a folder for one match trace per match
    std::string trace;                     // replay --trace: the file for the replayed match's trace
    bool progress = true;
    // A progress line of its own on standard error every this many seconds, also into a file (a
    // shard's log); negative: none.
    double logProgressSeconds = -1;
    bool checkOnly = false;                // check the options, say how many matches, play none
    // replay
    std::string white, black, arena;
    std::optional<CARDINAL> seed;
    std::optional<int> generator;          // the version of the generator a generated arena came from
    bool headless = false;
    // merge
    std::vector<std::string> mergeFiles;
    bool allowPartial = false;             // print the table of a run with matches missing
    std::vector<std::string> plugins;      // plugin team libraries (tournament and replay)
    std::string pluginsDir;                // a folder whose every library is a plugin team (a class tournament)
    std::vector<std::string> pluginSha256; // CODE=HEX: the content a plugin team's library must have
    std::vector<std::string> programs;     // team programs, 'COMMAND'=CODE (tournament, replay, sprt)
    std::string gauntlet;                  // only the matches of this team (code or name)
    // arena: the drawing of a generated arena
    CARDINAL generateSeed = 0;
    CARDINAL generateHeight = 10, generateWidth = 20;
    // sprt: pairs of the new team against the base team until a verdict
    std::string sprtNew, sprtBase;
    double elo0 = 0, elo1 = 10, alpha = 0.05, beta = 0.05;
    int maxPairs = 1000;
    // the HTML report (of a run, a sequential test, or record files with `report`)
    std::string html;                      // the report's folder; empty: none
    std::vector<std::string> reportFiles;  // report: the record files
};

// Reads the command line. Returns -1 when the program should go on, otherwise the status to end
// with (0 after --help, 2 after a fault), with the text to print in `message`.
int ParseCommandLine(int argc, const char* const* argv, OptionsRc& options, std::string& message);

// The statuses glim-tournament ends with. Matches that failed are results, in the records: DONE.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_OUTPUT_FAILED = 1;   // an output could not be opened or written
constexpr int STATUS_REFUSED = 2;         // a bad command line, arena file, plugin or record file
constexpr int STATUS_NOT_STARTED = 3;     // matches the runner could not start (--resume plays them)
// sprt ends with STATUS_DONE when H1 is accepted (the new team is the stronger), and with:
constexpr int STATUS_H0_ACCEPTED = 4;
constexpr int STATUS_NO_VERDICT = 5;      // neither hypothesis within --max-pairs
// Most matches were forfeits of one team: its build is broken, and the verdict says nothing of
// the teams' strength.
constexpr int STATUS_FORFEITS = 6;

// Runs glim-tournament with its command line; `teams` replaces the registry (tests bring teams of
// their own). Returns the process status (STATUS_...).
int Main(int argc, const char* const* argv, std::optional<std::vector<TeamEntry>> teams = std::nullopt);

}  // namespace glim::tournament

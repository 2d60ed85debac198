// Pieces shared by the files of glim-tournament.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interface/GLIMInterface.h"
#include "tools/Tournament.h"

namespace glim::tournament {

// The game mode of a tournament match: no window, no waiting, nothing printed beyond the report.
GameModeRc HeadlessMode(bool realRandom);

// Sets up the front end (registry, arenas) once, without touching the terminal.
void EnsureFrontEnd();
// TRUE once the front end is set up (the replay sets it up itself, with the real keyboard).
extern bool gFrontEndReady;

// The program's version: the project's, as its build file names it.
std::string ProgramVersion();

// ---------------------------------------------------------------------------------------------
// Words and text at the output edge.

// The words of the record files for the values of a record, and their parsers (FALSE for a word
// that is not one of them).
const char* OutcomeWord(OutcomeEn outcome);
bool ParseOutcome(const std::string& word, OutcomeEn& outcome);
const char* WinnerWord(WinnerEn winner);
bool ParseWinner(const std::string& word, WinnerEn& winner);
const char* FaultWord(FaultEn camp);
bool ParseFault(const std::string& word, FaultEn& camp);

// Text fit for a terminal and an XML document: control characters and bytes that are not UTF-8
// become '?'. Team names and codes come from team code and file names.
std::string Printable(const std::string& text);

// A number with a fixed number of decimals.
std::string Fixed(double value, int decimals);
// A rating as the table shows it, with its sign and rounded to a whole number: "+12", "-7", "+0".
std::string SignedRating(double value);

// A number as short as it is exact: "50", "2.5".
std::string Shortest(double value);

// The widest character of the picture's 12-pixel font, in pixels, for the room its labels need.
constexpr int SVG_CHAR_WIDTH = 8;

// A team's record as the drawing checks need it: which kinds have a procedure. A plugin team's
// comes from its probe, so no plugin code runs in the runner.
TeamRc KindsOfTeam(const TeamEntry& entry);

// The word as the shell reads it: unchanged when plain, otherwise in single quotes.
std::string ShellWord(const std::string& word);

// The command that replays a match on `arena` (an arena file by its absolute path), with the
// plugin libraries its teams come from (with the SHA-256 each must have, "CODE=HEX"). Every word
// is quoted for the shell.
std::string ReplayCommandOf(const MatchRecord& r, const ArenaEntry& arena, bool letters,
                            const std::vector<std::string>& plugins, const std::vector<std::string>& pluginHashes = {},
                            const std::vector<std::string>& programs = {});

// K/N with 1 <= K <= N.
bool ParseShard(const std::string& text, int& k, int& n);

// ---------------------------------------------------------------------------------------------
// Record files.

enum class RecordFormatEn { CSV, JSON };

// A record file as read: its records, the identity of its run (none in files of older programs),
// and whether the run stopped before it wrote the file's end (its records are whole all the same).
struct RecordFileRc {
    RecordFormatEn format = RecordFormatEn::JSON;
    std::optional<RunIdentityRc> run;
    std::vector<MatchRecord> records;
    bool stopped = false;
};

// Reads a record file of either kind, told apart by its content: JSON starts with '{' (or '['),
// CSV with its header line. A file whose run was stopped while it wrote (a JSON file without its
// end, a last CSV line cut short) reads up to its last whole record. On a fault returns FALSE
// with one line in `error`.
bool ReadRecordFile(const std::string& text, RecordFileRc& file, std::string& error);

// Reads records written by RecordsToCsv: the columns are found by the names of the header line, so
// a file with columns added or reordered still reads. On a fault returns FALSE with one line in
// `error` that names the line of the file.
bool RecordsFromCsv(const std::string& text, std::vector<MatchRecord>& records, std::string& error);

// Reads the records of a record file of either kind (see ReadRecordFile) and adds them to `records`.
bool RecordsFromText(const std::string& text, std::vector<MatchRecord>& records, std::string& error);

// The pieces of a record file: the head (CSV header line, or JSON up to the opening of the record
// list), one record (`first`: the first of the file), and the end.
std::string RecordFileHead(RecordFormatEn format, const std::optional<RunIdentityRc>& run);
std::string RecordText(RecordFormatEn format, const MatchRecord& r, const std::optional<RunIdentityRc>& run, bool first);
std::string RecordFileEnd(RecordFormatEn format);

// One output of the runner, opened before the first match, written through as records come (so
// that a run that is stopped keeps what it played) and checked at every write: "-" is standard
// output. A failed write is kept and reported by Close; the run goes on for the other outputs.
// A file on disk is locked while it is open: a second run that names it is refused.
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
    const std::string& Path() const { return path_; }
    // Creates (or empties) the file; FALSE with one line in `error`, also when another run holds it.
    bool Open(std::string& error);
    // Writes `text` into a new file beside the path, which then takes the file's place at once (so
    // that the file is never seen half written); the new file stays open for further writes. With
    // `onlyNew`, a file that appeared at the path meanwhile is left alone and refused as another
    // run's.
    bool OpenReplacing(const std::string& text, std::string& error, bool onlyNew = false);
    // From now on the file ends with `end` after every write (a JSON record file's closing
    // brackets), so that it is a whole document however the run stops; standard output and
    // other streams get it at Close.
    void KeepEnd(const std::string& end);
    void Write(const std::string& text);
    // Everything written reached the file (or standard output); FALSE with one line in `error`.
    bool Close(std::string& error);

private:
    std::string path_;
    int fd_ = -1;
    bool console_ = false;
    bool seekable_ = false;   // a file on disk: the end is written after every write
    std::string end_;
    int failure_ = 0;   // errno of the first failed write
};

// Takes the lock of a record file on disk open as `fd` (the lock every OutputFile takes); FALSE
// with one line in `error` when another run holds it. Other files, and file systems without
// locks, pass.
bool LockOutput(int fd, const std::string& path, std::string& error);

// Writes `text` as the whole of `path` at once: into a new file beside it that then takes its
// place, so that the file is never seen half written.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error);

// Reads at most `maxBytes` of a file. A directory, a file that cannot be read, one that holds a NUL
// byte (not text) or more than `maxBytes` gets one line in `error` (without the file's name);
// endless sources (/dev/zero, a FIFO that is never closed) are cut off at the limit.
bool ReadTextFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);

// Reads what `fd` holds up to its end into `bytes`, at most `maxBytes` (a source that goes on is cut
// off there and refused as too large); with `textOnly`, a NUL byte refuses it as not text. FALSE
// with one line in `error` (without a file's name); `fd` stays open.
bool ReadUpTo(int fd, std::size_t maxBytes, bool textOnly, std::string& bytes, std::string& error);
// The SHA-256 of `bytes` in lowercase hexadecimal (what sha256sum prints); empty if it cannot be
// computed. The one hash of the runner: plugin libraries, team programs' files.
std::string Sha256Hex(const std::string& bytes);

// Writes all `len` bytes to `fd`, again after an interruption. FALSE when it could not, with the
// reason in errno (ENOSPC when a write took nothing).
bool WriteAll(int fd, const void* data, std::size_t len);


// ---------------------------------------------------------------------------------------------
// The commands (run, replay, merge, sprt) and what they share.

// The commands of the program, each with its options read; each returns the program's status
// (STATUS_...). `given` replaces the registry's teams (tests bring teams of their own).
int Run(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given);
int Replay(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given);
int Merge(const OptionsRc& o);
int Sprt(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given);
// arena --generate: the drawing, as an arena file holds it, on standard output.
int PrintGeneratedArena(const OptionsRc& o);

std::string Lower(std::string s);

// Two names of one file: the same words, or names of one file on disk (a hard link or a symbolic
// link included), or paths that lead to the same place when the file is not there yet ("-" is
// standard output, the same only as itself).
bool SameFile(const std::string& a, const std::string& b);

// A team by its code, its name (any case) or its number among the built-in teams.
bool FindTeam(const std::vector<TeamEntry>& teams, const std::string& what, int& index);
std::string KnownTeams(const std::vector<TeamEntry>& teams);

// Prints "glim-tournament: TEXT" on standard error and returns `status`.
int Fail(const std::string& text, int status = STATUS_REFUSED);

// The largest record file read: some hundreds of bytes a match, for the largest tournaments
// anyone plays; a source that goes on beyond it is not a record file.
constexpr std::size_t MAX_RECORD_FILE_BYTES = std::size_t{1} << 30;

// The table goes to standard output unless the records do; it is checked like every output.
int PrintTable(const OptionsRc& o, const std::string& table);

// The built teams (or the ones a test brings) followed by the plugin teams; FALSE after a refused
// plugin, with the message printed. A library may be given twice under two codes (two copies of
// it play, sharing nothing), not twice under one.
bool GatherTeams(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given, std::vector<TeamEntry>& teams);
// The lines under the table that name the libraries of --plugins-dir that do not play ("" when
// every one plays).
std::string NotAdmittedText();

// What the runner adds to a record of a match that has ended: the command that replays it, and on
// each side the library a plugin team comes from, with its content. A tournament and a sequential
// test keep the same records.
void CompleteRecord(MatchRecord& r, const ArenaEntry& arena, bool letters, const std::vector<TeamEntry>& teams);

// One line that tells how two runs differ.
std::string RunDifference(const RunIdentityRc& a, const RunIdentityRc& b);

// The gauntlet team's code in the options of a run identity; empty when the run is no gauntlet.
std::string GauntletOfRun(const std::string& options);

// The teams and arenas the options choose, into `schedule`: the teams by code or name (every
// team when none is named), the built-in arenas and the arena files, each file held against the
// drawing checks for every pattern of kinds the chosen teams bring. A status (STATUS_...) after a
// refusal, with the message printed; -1 when the run can go on.
int ChooseTeamsAndArenas(const OptionsRc& o, const std::vector<TeamEntry>& teams, ScheduleRc& schedule);

// How the matches of a run are played, as the options say: the teams and arenas, the kind of play
// and every limit. A tournament and a sequential test play their matches alike.
RunConfRc RunConfOf(const OptionsRc& o, const std::vector<TeamEntry>& teams, const ScheduleRc& schedule);

// A record output of the run: a file that takes every record in match order as its match ends.
// The file being resumed takes only the records it lacks, after those it has (it is rewritten in
// match order when the run ends).
struct RecordOutputRc {
    std::unique_ptr<OutputFile> file;
    RecordFormatEn format = RecordFormatEn::JSON;
    bool resumed = false;
    bool any = false;          // a record is in it
};

}  // namespace glim::tournament

// Pieces shared by the files of glim-tournament.
#pragma once

#include <cstddef>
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
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
    const std::string& Path() const { return path_; }
    // Creates (or empties) the file; FALSE with one line in `error`.
    bool Open(std::string& error);
    // Opens an existing file to write after its end.
    bool OpenToAppend(std::string& error);
    void Write(const std::string& text);
    // Everything written reached the file (or standard output); FALSE with one line in `error`.
    bool Close(std::string& error);

private:
    std::string path_;
    int fd_ = -1;
    bool console_ = false;
    int failure_ = 0;   // errno of the first failed write
};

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

// Writes all `len` bytes to `fd`, again after an interruption. FALSE when it could not, with the
// reason in errno (ENOSPC when a write took nothing).
bool WriteAll(int fd, const void* data, std::size_t len);

}  // namespace glim::tournament

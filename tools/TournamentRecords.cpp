// The match records as files: the words of their values, CSV and JSON written and read, the run
// identity they carry, the outputs that take them while the matches are played, and the replay
// command each record carries.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <variant>

#include <nlohmann/json.hpp>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentInternal.h"

#ifndef GLIM_VERSION
#error "GLIM_VERSION names the project's version (set by the build)"
#endif

namespace glim::tournament {

std::string ProgramVersion() { return GLIM_VERSION; }

// ---------------------------------------------------------------------------------------------
// The words of the values. These switches are the only place where a record's values become text,
// and the parsers below the only place where text becomes values.

const char* OutcomeWord(OutcomeEn outcome) {
    switch (outcome) {
        case OutcomeEn::NORMAL: return "normal";
        case OutcomeEn::TEAM_FAILURE: return "team-failure";
        case OutcomeEn::TIMEOUT: return "timeout";
        case OutcomeEn::MEMORY: return "memory";
        case OutcomeEn::CRASH: return "crash";
        case OutcomeEn::ENGINE_FAILURE: return "engine-failure";
        case OutcomeEn::QUIT: return "quit";
        case OutcomeEn::ERROR: return "error";
        case OutcomeEn::MOVE_TIME: return "move-time";
        case OutcomeEn::NOT_STARTED: return "not-started";
        case OutcomeEn::SANDBOX: return "sandbox";
        case OutcomeEn::OUTCOME_NB: break;
    }
    return "error";
}

const char* WinnerWord(WinnerEn winner) {
    switch (winner) {
        case WinnerEn::NONE: return "";
        case WinnerEn::WHITE: return "white";
        case WinnerEn::BLACK: return "black";
        case WinnerEn::DRAW: return "draw";
        case WinnerEn::WINNER_NB: break;
    }
    return "";
}

const char* FaultWord(FaultEn camp) {
    switch (camp) {
        case FaultEn::NONE: return "";
        case FaultEn::WHITE: return "white";
        case FaultEn::BLACK: return "black";
        case FaultEn::FAULT_NB: break;
    }
    return "";
}

namespace {

template <class En, En COUNT, const char* (*WORD)(En)>
bool ParseWord(const std::string& word, En& value) {
    for (int i = 0; i < static_cast<int>(COUNT); ++i) {
        if (word == WORD(static_cast<En>(i))) {
            value = static_cast<En>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseOutcome(const std::string& word, OutcomeEn& outcome) {
    // A match that was not started has no record in a file.
    return ParseWord<OutcomeEn, OutcomeEn::NOT_STARTED, &OutcomeWord>(word, outcome);
}
bool ParseWinner(const std::string& word, WinnerEn& winner) {
    return ParseWord<WinnerEn, WinnerEn::WINNER_NB, &WinnerWord>(word, winner);
}
bool ParseFault(const std::string& word, FaultEn& camp) {
    return ParseWord<FaultEn, FaultEn::FAULT_NB, &FaultWord>(word, camp);
}

// ---------------------------------------------------------------------------------------------
// Text helpers.

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length from the lead byte, continuation bytes 10xxxxxx, no
        // overlong forms, no surrogates, nothing beyond U+10FFFF.
        std::size_t len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        bool valid = len > 0 && i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (valid && len >= 3) {
            const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
            if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 >= 0xa0) || (c == 0xf0 && c1 < 0x90) || (c == 0xf4 && c1 >= 0x90))
                valid = false;
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        // C1 control characters (U+0080..U+009F) act on a terminal as well.
        if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) out += '?';
        else out.append(text, i, len);
        i += len;
    }
    return out;
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Shortest(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string ShellWord(const std::string& word) {
    bool plain = !word.empty();
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-' || c == ',' ||
              c == ':' || c == '+' || c == '='))
            plain = false;
    if (plain) return word;
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool ParseShard(const std::string& text, int& k, int& n) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    try {
        std::size_t used1 = 0, used2 = 0;
        const std::string a = text.substr(0, slash), b = text.substr(slash + 1);
        if (a.empty() || b.empty() || !std::isdigit(static_cast<unsigned char>(a[0])) ||
            !std::isdigit(static_cast<unsigned char>(b[0])))
            return false;
        k = std::stoi(a, &used1);
        n = std::stoi(b, &used2);
        if (used1 != a.size() || used2 != b.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    return n >= 1 && k >= 1 && k <= n;
}

// ---------------------------------------------------------------------------------------------
// Replay commands. Every word is quoted for the shell: a team's code is a plugin's file name and
// may hold anything a file name can, and the command is meant to be pasted into a shell.

namespace {

bool IsBuiltInArenaWord(const std::string& id) { return id.size() == 1 && id[0] >= '0' && id[0] <= '3'; }

std::string ReplayWords(const MatchRecord& r, const std::string& arenaWord, bool letters,
                        const std::vector<std::string>& plugins, const std::vector<std::string>& pluginHashes = {},
                        const std::vector<std::string>& programs = {}) {
    std::string cmd = std::string(PROGRAM) + " replay";
    for (const std::string& p : plugins) cmd += " --plugin " + ShellWord(p);
    for (const std::string& p : programs) cmd += " --program " + ShellWord(p);
    for (const std::string& h : pluginHashes) cmd += " --plugin-sha256 " + ShellWord(h);
    cmd += " --white " + ShellWord(r.side[0].code) + " --black " + ShellWord(r.side[1].code) + " --arena " +
           ShellWord(arenaWord) + " --seed " + std::to_string(r.seed);
    if (letters) cmd += " --letters";
    // A generated arena is its name and the generator's version: a program that draws another
    // version refuses the replay instead of playing another maze.
    if (IsGeneratedArenaWord(arenaWord)) cmd += " --generator " + std::to_string(ARENA_GENERATOR_VERSION);
    return cmd;
}

// An arena file by its absolute path, so that the command replays from any folder.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

}  // namespace

std::string ReplayCommand(const MatchRecord& r, bool letters, bool builtInTeams) {
    // A match of real random play cannot be replayed, nor one of a team outside the registry.
    if (r.realRandom || !builtInTeams) return "";
    const bool named = IsBuiltInArenaWord(r.arena) || IsGeneratedArenaWord(r.arena);
    return ReplayWords(r, named ? r.arena : AbsolutePath(r.arena), letters, {});
}

std::string ReplayCommandOf(const MatchRecord& r, const ArenaEntry& arena, bool letters,
                            const std::vector<std::string>& plugins, const std::vector<std::string>& pluginHashes,
                            const std::vector<std::string>& programs) {
    if (r.realRandom) return "";
    // A file named like a built-in arena ("2") would be read as that arena: its path says "./2".
    return ReplayWords(r, arena.fromFile ? AbsolutePath(arena.id) : arena.id, letters && arena.fromFile, plugins,
                       pluginHashes, programs);
}

// ---------------------------------------------------------------------------------------------
// The run identity.

bool SameRun(const RunIdentityRc& a, const RunIdentityRc& b) {
    return a.version == b.version && a.options == b.options && a.shardK == b.shardK && a.shardN == b.shardN &&
           a.matches == b.matches;
}

namespace {

using nlohmann::json;

std::string ShardText(const RunIdentityRc& run) { return std::to_string(run.shardK) + "/" + std::to_string(run.shardN); }

json RunToJson(const RunIdentityRc& run) {
    return json{{"version", run.version}, {"options", run.options}, {"shard", ShardText(run)},
                {"matches", run.matches}, {"date", run.date}};
}

bool RunFromJson(const json& j, RunIdentityRc& run, std::string& error) {
    try {
        run.version = j.at("version").get<std::string>();
        run.options = j.at("options").get<std::string>();
        run.matches = j.at("matches").get<int>();
        run.date = j.value("date", std::string());
        const std::string shard = j.at("shard").get<std::string>();
        if (!ParseShard(shard, run.shardK, run.shardN) || run.matches < 0) {
            error = "the run identity is damaged (shard '" + shard + "', " + std::to_string(run.matches) + " matches)";
            return false;
        }
    } catch (const std::exception& e) {
        error = std::string("the run identity is damaged: ") + e.what();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The fields of a record. Each is declared once, in the table below, and the writers and readers
// of both kinds of file go through the table: its CSV column (the table's order is the order of
// the columns), its key in a JSON record (in the side's object for a side's field), the value it
// holds, and whether every file has it.

// Every field that holds a comma, a quote or a line end is quoted (RFC 4180).
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A CSV field as a whole number up to `max`, or as a real that is finite and not negative.
bool CsvNumber(const std::string& field, unsigned long long max, unsigned long long& value) {
    if (field.empty() || field.size() > 20) return false;
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
        if (value > max) return false;
    }
    return true;
}

bool CsvReal(const std::string& field, double& value) {
    if (field.empty()) return false;
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size() && std::isfinite(value) && value >= 0;
}

std::string FaultTeam(const MatchRecord& r) {
    return r.faultCamp == FaultEn::WHITE ? r.side[0].code : r.faultCamp == FaultEn::BLACK ? r.side[1].code : "";
}

// The run's identity as the columns of every CSV row carry it (a JSON file carries it once, in
// its head).
struct RunColumnsRc {
    std::string version, options, shard, matches, date;
};

RunColumnsRc RunColumnsOf(const RunIdentityRc& run) {
    return {run.version, run.options, ShardText(run), std::to_string(run.matches), run.date};
}

// What a field holds: a value of the record or of one of its sides; a value worked out from the
// record (written, never read back); or a piece of the run's identity (CSV only).
using HoldsVa = std::variant<int MatchRecord::*, CARDINAL MatchRecord::*, double MatchRecord::*, bool MatchRecord::*,
                             std::string MatchRecord::*, WinnerEn MatchRecord::*, OutcomeEn MatchRecord::*,
                             FaultEn MatchRecord::*, CARDINAL SideRc::*, double SideRc::*, std::string SideRc::*,
                             bool (*)(const MatchRecord&), std::string (*)(const MatchRecord&), std::string RunColumnsRc::*>;

constexpr int NO_SIDE = -1;

struct FieldRc {
    const char* column;        // in CSV
    const char* key;           // in a JSON record, or in its side's object; nullptr: none
    HoldsVa holds;
    int side = NO_SIDE;        // 0 white, 1 black: a field of that side
    // Every record file has it (the standings need it; the run's fields: every file of a run).
    // Files of older programs may lack the others, which then read as their defaults.
    bool always = false;
    int decimals = 0;          // of a real, in CSV
    bool filled = false;       // a CSV row may not leave it empty
};

const FieldRc FIELDS[] = {
    {.column = "index", .key = "index", .holds = &MatchRecord::index, .always = true},
    {.column = "arena", .key = "arena", .holds = &MatchRecord::arena, .always = true},
    {.column = "seed", .key = "seed", .holds = &MatchRecord::seed, .always = true},
    {.column = "repetition", .key = "repetition", .holds = &MatchRecord::repetition},
    {.column = "white", .key = "code", .holds = &SideRc::code, .side = 0, .always = true, .filled = true},
    {.column = "black", .key = "code", .holds = &SideRc::code, .side = 1, .always = true, .filled = true},
    {.column = "white_name", .key = "name", .holds = &SideRc::name, .side = 0, .always = true},
    {.column = "black_name", .key = "name", .holds = &SideRc::name, .side = 1, .always = true},
    {.column = "white_score", .key = "score", .holds = &SideRc::score, .side = 0, .always = true},
    {.column = "black_score", .key = "score", .holds = &SideRc::score, .side = 1, .always = true},
    {.column = "white_apples", .key = "apples", .holds = &SideRc::apples, .side = 0, .always = true},
    {.column = "white_bonuses", .key = "bonuses", .holds = &SideRc::bonuses, .side = 0, .always = true},
    {.column = "white_kills", .key = "kills", .holds = &SideRc::kills, .side = 0, .always = true},
    {.column = "white_mines", .key = "mines", .holds = &SideRc::mines, .side = 0, .always = true},
    {.column = "black_apples", .key = "apples", .holds = &SideRc::apples, .side = 1, .always = true},
    {.column = "black_bonuses", .key = "bonuses", .holds = &SideRc::bonuses, .side = 1, .always = true},
    {.column = "black_kills", .key = "kills", .holds = &SideRc::kills, .side = 1, .always = true},
    {.column = "black_mines", .key = "mines", .holds = &SideRc::mines, .side = 1, .always = true},
    {.column = "winner", .key = "winner", .holds = &MatchRecord::winner, .always = true},
    {.column = "outcome", .key = "outcome", .holds = &MatchRecord::outcome, .always = true, .filled = true},
    {.column = "fault_camp", .key = "faultCamp", .holds = &MatchRecord::faultCamp},
    {.column = "fault_team", .key = "faultTeam", .holds = &FaultTeam},
    {.column = "message", .key = "message", .holds = &MatchRecord::message},
    {.column = "seconds", .key = "seconds", .holds = &MatchRecord::seconds, .decimals = 4},
    {.column = "white_calls", .key = "calls", .holds = &SideRc::calls, .side = 0},
    {.column = "white_median_us", .key = "medianUs", .holds = &SideRc::medianUs, .side = 0, .decimals = 1},
    {.column = "white_slowest_us", .key = "slowestUs", .holds = &SideRc::slowestUs, .side = 0, .decimals = 1},
    {.column = "black_calls", .key = "calls", .holds = &SideRc::calls, .side = 1},
    {.column = "black_median_us", .key = "medianUs", .holds = &SideRc::medianUs, .side = 1, .decimals = 1},
    {.column = "black_slowest_us", .key = "slowestUs", .holds = &SideRc::slowestUs, .side = 1, .decimals = 1},
    {.column = "replay", .key = "replay", .holds = &MatchRecord::replay},
    {.column = "real_random", .key = "realRandom", .holds = &MatchRecord::realRandom},
    {.column = "equal_points", .key = "equalPoints", .holds = &EqualPoints},
    {.column = "version", .key = nullptr, .holds = &RunColumnsRc::version, .always = true},
    {.column = "run_options", .key = nullptr, .holds = &RunColumnsRc::options, .always = true},
    {.column = "shard", .key = nullptr, .holds = &RunColumnsRc::shard, .always = true},
    {.column = "run_matches", .key = nullptr, .holds = &RunColumnsRc::matches, .always = true},
    {.column = "run_date", .key = nullptr, .holds = &RunColumnsRc::date},
    {.column = "white_error_lines", .key = "errorLines", .holds = &SideRc::errorLines, .side = 0},
    {.column = "black_error_lines", .key = "errorLines", .holds = &SideRc::errorLines, .side = 1},
    {.column = "white_plugin", .key = "plugin", .holds = &SideRc::plugin, .side = 0},
    {.column = "white_plugin_sha256", .key = "pluginSha256", .holds = &SideRc::pluginSha256, .side = 0},
    {.column = "black_plugin", .key = "plugin", .holds = &SideRc::plugin, .side = 1},
    {.column = "black_plugin_sha256", .key = "pluginSha256", .holds = &SideRc::pluginSha256, .side = 1},
    {.column = "white_program", .key = "program", .holds = &SideRc::program, .side = 0},
    {.column = "white_program_sha256", .key = "programSha256", .holds = &SideRc::programSha256, .side = 0},
    {.column = "black_program", .key = "program", .holds = &SideRc::program, .side = 1},
    {.column = "black_program_sha256", .key = "programSha256", .holds = &SideRc::programSha256, .side = 1},
};

bool IsRunField(const FieldRc& f) { return std::holds_alternative<std::string RunColumnsRc::*>(f.holds); }

// The value a field of a record or of a side names.
template <class T>
T& ValueOf(MatchRecord& r, int, T MatchRecord::*member) {
    return r.*member;
}
template <class T>
T& ValueOf(MatchRecord& r, int side, T SideRc::*member) {
    return r.side[side].*member;
}
template <class T>
const T& ValueOf(const MatchRecord& r, int, T MatchRecord::*member) {
    return r.*member;
}
template <class T>
const T& ValueOf(const MatchRecord& r, int side, T SideRc::*member) {
    return r.side[side].*member;
}

template <class T>
constexpr bool IS_MEMBER = std::is_member_object_pointer_v<T> && !std::is_same_v<T, std::string RunColumnsRc::*>;

// The values that are words in the files, with what a faulty word is called.
template <class En>
struct WordsOf;
template <>
struct WordsOf<WinnerEn> {
    static constexpr const char* WHAT = "winner";
    static const char* Word(WinnerEn v) { return WinnerWord(v); }
    static bool Parse(const std::string& w, WinnerEn& v) { return ParseWinner(w, v); }
};
template <>
struct WordsOf<OutcomeEn> {
    static constexpr const char* WHAT = "outcome";
    static const char* Word(OutcomeEn v) { return OutcomeWord(v); }
    static bool Parse(const std::string& w, OutcomeEn& v) { return ParseOutcome(w, v); }
};
template <>
struct WordsOf<FaultEn> {
    static constexpr const char* WHAT = "fault camp";
    static const char* Word(FaultEn v) { return FaultWord(v); }
    static bool Parse(const std::string& w, FaultEn& v) { return ParseFault(w, v); }
};

template <class T>
constexpr bool IS_WORD = std::is_enum_v<T>;

// A value as a CSV field.
template <class T>
std::string CsvText(const T& v, int decimals) {
    if constexpr (std::is_same_v<T, std::string>) return CsvField(v);
    else if constexpr (std::is_same_v<T, bool>) return v ? "1" : "0";
    else if constexpr (std::is_same_v<T, double>) return Fixed(v, decimals);
    else if constexpr (IS_WORD<T>) return WordsOf<T>::Word(v);
    else return std::to_string(v);
}

// A value as JSON.
template <class T>
json JsonOf(const T& v) {
    if constexpr (IS_WORD<T>) return WordsOf<T>::Word(v);
    else return v;
}

const std::string& CsvHeader() {
    static const std::string header = [] {
        std::string text;
        for (const FieldRc& f : FIELDS) {
            if (!text.empty()) text += ',';
            text += f.column;
        }
        return text + '\n';
    }();
    return header;
}

std::string CsvRow(const MatchRecord& r, const std::optional<RunIdentityRc>& run) {
    const RunColumnsRc columns = run ? RunColumnsOf(*run) : RunColumnsRc{};
    std::string row;
    for (const FieldRc& f : FIELDS) {
        if (&f != FIELDS) row += ',';
        row += std::visit(
            [&](auto holds) -> std::string {
                using H = decltype(holds);
                if constexpr (std::is_same_v<H, std::string RunColumnsRc::*>) return CsvField(columns.*holds);
                else if constexpr (IS_MEMBER<H>) return CsvText(ValueOf(r, f.side, holds), f.decimals);
                else return CsvText(holds(r), f.decimals);
            },
            f.holds);
    }
    return row + '\n';
}

const char* SideKey(int side) { return side == 0 ? "white" : "black"; }

json RecordToJson(const MatchRecord& r) {
    json j = json::object();
    for (const FieldRc& f : FIELDS) {
        if (f.key == nullptr) continue;
        json& into = f.side == NO_SIDE ? j : j[SideKey(f.side)];
        into[f.key] = std::visit(
            [&](auto holds) -> json {
                using H = decltype(holds);
                if constexpr (std::is_same_v<H, std::string RunColumnsRc::*>) return nullptr;  // no key
                else if constexpr (IS_MEMBER<H>) return JsonOf(ValueOf(r, f.side, holds));
                else return holds(r);
            },
            f.holds);
    }
    return j;
}

// Invalid UTF-8 in a message (a team's own text) is replaced rather than refused.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool RecordFromJson(const json& j, MatchRecord& r, std::string& error) {
    // The words are checked once every field is read, after the index.
    std::vector<std::pair<const FieldRc*, std::string>> words;
    for (const FieldRc& f : FIELDS) {
        if (f.key == nullptr) continue;
        const json& from = f.side == NO_SIDE ? j : j.at(SideKey(f.side));
        std::visit(
            [&](auto holds) {
                using H = decltype(holds);
                if constexpr (IS_MEMBER<H>) {
                    auto& value = ValueOf(r, f.side, holds);
                    using T = std::remove_reference_t<decltype(value)>;
                    if constexpr (IS_WORD<T>)
                        words.emplace_back(&f, f.always ? from.at(f.key).template get<std::string>()
                                                        : from.value(f.key, std::string()));
                    else
                        value = f.always ? from.at(f.key).template get<T>() : from.value(f.key, T{});
                }
            },
            f.holds);
    }
    const std::string where = "record " + std::to_string(r.index) + ": ";
    if (r.index < 0) {
        error = where + "a match index is never negative";
        return false;
    }
    // (Named copies, not a structured binding: some compilers cannot capture bindings in lambdas.)
    for (const auto& entry : words) {
        const FieldRc* const f = entry.first;
        const std::string& word = entry.second;
        std::visit(
            [&](auto holds) {
                if constexpr (IS_MEMBER<decltype(holds)>) {
                    auto& value = ValueOf(r, f->side, holds);
                    using T = std::remove_reference_t<decltype(value)>;
                    if constexpr (IS_WORD<T>)
                        if (error.empty() && !WordsOf<T>::Parse(word, value))
                            error = where + "unknown " + WordsOf<T>::WHAT + " '" + word + "'";
                }
            },
            f->holds);
    }
    return error.empty();
}

// ---------------------------------------------------------------------------------------------
// Reading JSON.

// The head of a JSON record file, as a document of its own: the program and the run.
bool JsonHead(const json& doc, RecordFileRc& file, std::string& error) {
    if (!doc.is_object() || doc.value("program", std::string()) != PROGRAM || !doc.contains("records") ||
        !doc["records"].is_array()) {
        error = std::string("not a record file of ") + PROGRAM;
        return false;
    }
    if (doc.contains("run")) {
        RunIdentityRc run;
        if (!RunFromJson(doc["run"], run, error)) return false;
        file.run = run;
    }
    return true;
}

bool ReadJson(const std::string& text, RecordFileRc& file, std::string& error) {
    file.format = RecordFormatEn::JSON;
    std::vector<MatchRecord> read;
    try {
        const json doc = json::parse(text);
        if (!JsonHead(doc, file, error)) return false;
        for (const json& j : doc["records"]) {
            MatchRecord r;
            if (!RecordFromJson(j, r, error)) return false;
            read.push_back(r);
        }
        file.records.insert(file.records.end(), read.begin(), read.end());
        return true;
    } catch (const std::exception& e) {
        error = std::string("not valid JSON records: ") + e.what();
    }
    // A run that was stopped leaves its file without the end: the head on the first line and one
    // whole record on each line after it, but perhaps the last, which may have been cut short.
    const std::string whole = error;
    const std::size_t headEnd = text.find('\n');
    if (headEnd == std::string::npos) return false;
    const std::string head = text.substr(0, headEnd);
    const std::string listOpen = "\"records\":[";
    if (head.size() < listOpen.size() || head.compare(head.size() - listOpen.size(), listOpen.size(), listOpen) != 0) return false;
    try {
        error.clear();
        if (!JsonHead(json::parse(head + "]}"), file, error)) return false;
        std::size_t at = headEnd + 1;
        int line = 2;
        for (; at < text.size(); ++line) {
            std::size_t end = text.find('\n', at);
            const bool last = end == std::string::npos || text.find_first_not_of(" \r\n", end) == std::string::npos;
            std::string entry = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            if (!entry.empty() && entry.back() == ',') entry.pop_back();
            if (entry.empty()) continue;
            const json j = json::parse(entry, nullptr, false);
            if (j.is_discarded()) {
                if (last) break;  // the record being written when the run stopped
                error = "line " + std::to_string(line) + ": not a whole record (" + whole + ")";
                return false;
            }
            MatchRecord r;
            if (!RecordFromJson(j, r, error)) return false;
            read.push_back(r);
        }
    } catch (const std::exception& e) {
        error = whole;
        return false;
    }
    file.stopped = true;
    file.records.insert(file.records.end(), read.begin(), read.end());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading CSV.

// Splits CSV text into rows of fields: fields in double quotes may hold commas, line ends and
// doubled quotes; lines may end in CR LF. `lines[i]` is the file's line on which row i starts.
bool SplitCsv(const std::string& text, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines,
              std::string& error) {
    rows.clear();
    lines.clear();
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> row(1);
        lines.push_back(line);
        bool endOfRow = false;
        while (!endOfRow) {
            std::string& field = row.back();
            if (i < text.size() && text[i] == '"') {
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        error = "line " + std::to_string(opened) + ": a quoted field is not closed";
                        return false;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
                if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    error = "line " + std::to_string(line) + ": text after the closing quote of a field";
                    return false;
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                    if (text[i] == '"') {
                        error = "line " + std::to_string(line) + ": a quote inside a field that is not quoted";
                        return false;
                    }
                    field += text[i++];
                }
            }
            if (i < text.size() && text[i] == ',') {
                ++i;
                row.emplace_back();
                continue;
            }
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            endOfRow = true;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

bool ReadCsv(std::string text, RecordFileRc& file, std::string& error) {
    file.format = RecordFormatEn::CSV;
    // Every row is written whole with its line end, in one write: a last line without one was cut
    // short when the run stopped (even one that holds every field may have lost the end of its
    // last), so it is no record.
    if (!text.empty() && text.back() != '\n') {
        const std::size_t lastEnd = text.rfind('\n');
        text.erase(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        file.stopped = true;
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    if (!SplitCsv(text, rows, lines, error)) return false;
    if (rows.empty()) {
        error = file.stopped ? "the header line is cut short" : "no header line";
        return false;
    }
    const std::vector<std::string>& header = rows[0];
    std::map<std::string, std::size_t> column;
    for (std::size_t c = 0; c < header.size(); ++c) column.emplace(header[c], c);
    // Where each field is in a row; a file of an older program may lack the fields that not every
    // file has (they read as their defaults), and a file without a run's fields names no run.
    constexpr std::size_t NONE = std::string::npos;
    std::vector<std::size_t> at;
    bool hasRun = true;
    for (const FieldRc& f : FIELDS) {
        const auto it = column.find(f.column);
        at.push_back(it == column.end() ? NONE : it->second);
        if (at.back() != NONE || !f.always) continue;
        if (IsRunField(f)) {
            hasRun = false;
        } else {
            error = std::string("line 1: not a record file of ") + PROGRAM + " (no column '" + f.column + "')";
            return false;
        }
    }
    std::vector<MatchRecord> read;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        const std::string where = "line " + std::to_string(lines[r]) + ": ";
        if (row.size() == 1 && row[0].empty()) continue;  // a blank line
        if (row.size() != header.size()) {
            error = where + "expected " + std::to_string(header.size()) + " fields, found " + std::to_string(row.size());
            return false;
        }
        static const std::string empty;
        auto text = [&](std::size_t i) -> const std::string& { return at[i] == NONE ? empty : row[at[i]]; };
        MatchRecord m;
        RunColumnsRc columns;
        // 1. The numbers and the texts; the first field that is not a number is named.
        std::size_t bad = NONE;
        for (std::size_t i = 0; i < std::size(FIELDS); ++i) {
            const FieldRc& f = FIELDS[i];
            const std::string& field = text(i);
            const bool valid = std::visit(
                [&](auto holds) {
                    using H = decltype(holds);
                    if constexpr (std::is_same_v<H, std::string RunColumnsRc::*>) {
                        columns.*holds = field;
                    } else if constexpr (IS_MEMBER<H>) {
                        auto& value = ValueOf(m, f.side, holds);
                        using T = std::remove_reference_t<decltype(value)>;
                        if constexpr (std::is_same_v<T, std::string>) {
                            value = field;
                        } else if constexpr (std::is_same_v<T, bool>) {
                            if (field == "1") value = true;
                            else if (!field.empty() && field != "0") return false;
                        } else if constexpr (std::is_same_v<T, double>) {
                            if (!field.empty()) return CsvReal(field, value);
                        } else if constexpr (std::is_integral_v<T>) {
                            if (f.always || !field.empty()) {
                                unsigned long long v = 0;
                                if (!CsvNumber(field, static_cast<unsigned long long>(std::numeric_limits<T>::max()), v))
                                    return false;
                                value = static_cast<T>(v);
                            }
                        }
                    }
                    return true;
                },
                f.holds);
            if (!valid && bad == NONE) bad = i;
        }
        if (bad != NONE) {
            error = where + "the field '" + FIELDS[bad].column + "' is not a valid number: '" + text(bad) + "'";
            return false;
        }
        // 2. The words, and the fields a row may not leave empty.
        for (std::size_t i = 0; i < std::size(FIELDS) && error.empty(); ++i) {
            const FieldRc& f = FIELDS[i];
            const std::string& field = text(i);
            if (f.filled && field.empty()) {
                error = where + "a team code or the outcome is empty";
                break;
            }
            std::visit(
                [&](auto holds) {
                    if constexpr (IS_MEMBER<decltype(holds)>) {
                        auto& value = ValueOf(m, f.side, holds);
                        using T = std::remove_reference_t<decltype(value)>;
                        if constexpr (IS_WORD<T>)
                            if (!WordsOf<T>::Parse(field, value))
                                error = where + "unknown " + WordsOf<T>::WHAT + " '" + field + "'";
                    }
                },
                f.holds);
        }
        if (!error.empty()) return false;
        const bool rowHasRun = hasRun && !(columns.version.empty() && columns.options.empty() && columns.shard.empty());
        if (rowHasRun != file.run.has_value() && !read.empty()) {
            error = where + "records with and without the identity of their run are mixed";
            return false;
        }
        if (rowHasRun) {
            // Every row names its run; they all name the same.
            RunIdentityRc run;
            run.version = columns.version;
            run.options = columns.options;
            run.date = columns.date;
            unsigned long long total = 0;
            if (!ParseShard(columns.shard, run.shardK, run.shardN) || !CsvNumber(columns.matches, 0x7fffffff, total)) {
                error = where + "the run identity is damaged (shard '" + columns.shard + "', matches '" + columns.matches + "')";
                return false;
            }
            run.matches = static_cast<int>(total);
            if (!file.run) file.run = run;
            else if (!SameRun(*file.run, run)) {
                error = where + "the record names another run than the file's first record";
                return false;
            }
        }
        read.push_back(std::move(m));
    }
    file.records.insert(file.records.end(), read.begin(), read.end());
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Record files.

std::string RecordFileHead(RecordFormatEn format, const std::optional<RunIdentityRc>& run) {
    if (format == RecordFormatEn::CSV) return CsvHeader();
    std::string head = "{\"program\":" + Dump(json(PROGRAM));
    if (run) head += ",\"run\":" + Dump(RunToJson(*run));
    return head + ",\"records\":[";
}

std::string RecordText(RecordFormatEn format, const MatchRecord& r, const std::optional<RunIdentityRc>& run, bool first) {
    if (format == RecordFormatEn::CSV) return CsvRow(r, run);
    // One record a line, so that a file whose run was stopped reads up to its last whole record.
    return (first ? "\n" : ",\n") + Dump(RecordToJson(r));
}

std::string RecordFileEnd(RecordFormatEn format) { return format == RecordFormatEn::CSV ? "" : "\n]}\n"; }

namespace {

std::string WholeFile(RecordFormatEn format, const std::vector<MatchRecord>& records,
                      const std::optional<RunIdentityRc>& run) {
    std::string text = RecordFileHead(format, run);
    for (std::size_t i = 0; i < records.size(); ++i) text += RecordText(format, records[i], run, i == 0);
    return text + RecordFileEnd(format);
}

}  // namespace

std::string RecordsToCsv(const std::vector<MatchRecord>& records, const std::optional<RunIdentityRc>& run) {
    return WholeFile(RecordFormatEn::CSV, records, run);
}

std::string RecordsToJson(const std::vector<MatchRecord>& records, const std::optional<RunIdentityRc>& run) {
    return WholeFile(RecordFormatEn::JSON, records, run);
}

bool ReadRecordFile(const std::string& text, RecordFileRc& file, std::string& error) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) return ReadJson(text, file, error);
    if (text.rfind("index,", 0) == 0) return ReadCsv(text, file, error);
    error = std::string("neither JSON nor CSV records of ") + PROGRAM;
    return false;
}

bool RecordsFromJson(const std::string& text, std::vector<MatchRecord>& records, std::string& error) {
    RecordFileRc file;
    if (!ReadJson(text, file, error)) return false;
    records.insert(records.end(), file.records.begin(), file.records.end());
    return true;
}

bool RecordsFromCsv(const std::string& text, std::vector<MatchRecord>& records, std::string& error) {
    RecordFileRc file;
    if (!ReadCsv(text, file, error)) return false;
    records.insert(records.end(), file.records.begin(), file.records.end());
    return true;
}

bool RecordsFromText(const std::string& text, std::vector<MatchRecord>& records, std::string& error) {
    RecordFileRc file;
    if (!ReadRecordFile(text, file, error)) return false;
    records.insert(records.end(), file.records.begin(), file.records.end());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Outputs.

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool LockOutput(int fd, const std::string& path, std::string& error) {
    // Only a file on disk: a device such as /dev/null is shared by every program that writes to it.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return true;  // no locks there: as before
    error = "cannot write '" + path + "': another " + PROGRAM + " is writing it";
    return false;
}

namespace {

bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool OutputFile::Open(std::string& error) {
    if (path_ == "-") {
        console_ = true;
        return true;
    }
    // Emptied only once its lock is ours: a run that finds the file locked leaves the other's records alone.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = "cannot write '" + path_ + "' (" + std::strerror(errno) + ")";
        return false;
    }
    if (!LockOutput(fd_, path_, error)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    seekable_ = IsRegularFile(fd_);
    if (seekable_ && ::ftruncate(fd_, 0) != 0) failure_ = errno;
    return true;
}

bool OutputFile::OpenReplacing(const std::string& text, std::string& error, bool onlyNew) {
    const std::string temp = path_ + ".tmp" + std::to_string(::getpid());
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = "cannot write '" + path_ + "' (" + std::strerror(errno) + ")";
        return false;
    }
    // Locked before it takes the file's place, so that no other run finds it unlocked.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    seekable_ = true;
    Write(text);
    bool taken = false;
    if (failure_ == 0 && onlyNew) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
            taken = true;
        } else if (errno == EEXIST) {
            error = "cannot write '" + path_ + "': another " + PROGRAM + " is writing it";
            ::close(fd_);
            fd_ = -1;
            std::remove(temp.c_str());
            return false;
        }  // else a file system that cannot say: replaced as usual
    }
    if (failure_ == 0 && !taken && std::rename(temp.c_str(), path_.c_str()) != 0) failure_ = errno;
    if (failure_ != 0) {
        error = "cannot write '" + path_ + "' (" + std::strerror(failure_) + ")";
        ::close(fd_);
        fd_ = -1;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void OutputFile::KeepEnd(const std::string& end) {
    end_ = end;
    if (fd_ >= 0 && seekable_) Write("");
}

void OutputFile::Write(const std::string& text) {
    if (failure_ != 0) return;
    if (console_) {
        WrStr(text.c_str());
        FlushConsole();
        failure_ = ConsoleFailure();
        return;
    }
    if (!seekable_ || end_.empty()) {
        if (!WriteAll(fd_, text.data(), text.size())) failure_ = errno;
        return;
    }
    // The text and the end in one write, then back to where the next text goes: whenever the run
    // stops, even by a signal that nothing can catch, the file ends with its end.
    const std::string both = text + end_;
    if (!WriteAll(fd_, both.data(), both.size()) || ::lseek(fd_, -static_cast<off_t>(end_.size()), SEEK_CUR) < 0)
        failure_ = errno;
}

bool OutputFile::Close(std::string& error) {
    // Where the end could not be kept after every write, it comes last.
    if (!end_.empty() && !seekable_ && failure_ == 0) {
        const std::string end = end_;
        end_.clear();
        Write(end);
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && failure_ == 0) failure_ = errno;
        fd_ = -1;
    }
    if (failure_ == 0) return true;
    error = (console_ ? std::string("cannot write the records to standard output") : "cannot write '" + path_ + "'") + " (" +
            std::strerror(failure_) + ")";
    return false;
}

bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
    OutputFile out(path);
    return out.OpenReplacing(text, error) && out.Close(error);
}

bool ReadTextFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    // Opened without waiting for a writer (a FIFO that nobody writes to reads as empty), then read
    // as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = "is a directory, not a file";
        return false;
    }
    const bool read = ReadUpTo(fd, maxBytes, true, text, error);
    ::close(fd);
    return read;
}

bool ReadUpTo(int fd, std::size_t maxBytes, bool textOnly, std::string& bytes, std::string& error) {
    char buf[1 << 16];
    for (;;) {
        const std::size_t want = std::min(sizeof buf, maxBytes + 1 - bytes.size());
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) return true;
        if (textOnly && std::memchr(buf, '\0', static_cast<std::size_t>(n)) != nullptr) {
            error = "is not a text file";
            return false;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) {
            error = "is too large (more than " + std::to_string(maxBytes) + " bytes)";
            return false;
        }
    }
}

bool WriteAll(int fd, const void* data, std::size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = ::write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace glim::tournament

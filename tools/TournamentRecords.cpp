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
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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
// CSV.

// Every field that holds a comma, a quote or a line end is quoted (RFC 4180).
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

const char CSV_HEADER[] =
    "index,arena,seed,repetition,white,black,white_name,black_name,white_score,black_score,"
    "white_apples,white_bonuses,white_kills,white_mines,black_apples,black_bonuses,black_kills,black_mines,"
    "winner,outcome,fault_camp,fault_team,message,seconds,white_calls,white_median_us,white_slowest_us,"
    "black_calls,black_median_us,black_slowest_us,replay,real_random,equal_points,"
    "version,run_options,shard,run_matches,run_date,white_error_lines,black_error_lines,"
    "white_plugin,white_plugin_sha256,black_plugin,black_plugin_sha256,"
    "white_program,white_program_sha256,black_program,black_program_sha256\n";

std::string FaultTeam(const MatchRecord& r) {
    return r.faultCamp == FaultEn::WHITE ? r.side[0].code : r.faultCamp == FaultEn::BLACK ? r.side[1].code : "";
}

std::string CsvRow(const MatchRecord& r, const std::optional<RunIdentityRc>& run) {
    const SideRc& w = r.side[0];
    const SideRc& b = r.side[1];
    std::ostringstream out;
    out << r.index << ',' << CsvField(r.arena) << ',' << r.seed << ',' << r.repetition << ',' << CsvField(w.code) << ','
        << CsvField(b.code) << ',' << CsvField(w.name) << ',' << CsvField(b.name) << ',' << w.score << ',' << b.score
        << ',' << w.apples << ',' << w.bonuses << ',' << w.kills << ',' << w.mines << ',' << b.apples << ','
        << b.bonuses << ',' << b.kills << ',' << b.mines << ',' << WinnerWord(r.winner) << ',' << OutcomeWord(r.outcome)
        << ',' << FaultWord(r.faultCamp) << ',' << CsvField(FaultTeam(r)) << ',' << CsvField(r.message) << ','
        << Fixed(r.seconds, 4) << ',' << w.calls << ',' << Fixed(w.medianUs, 1) << ',' << Fixed(w.slowestUs, 1) << ','
        << b.calls << ',' << Fixed(b.medianUs, 1) << ',' << Fixed(b.slowestUs, 1) << ',' << CsvField(r.replay) << ','
        << (r.realRandom ? 1 : 0) << ',' << (EqualPoints(r) ? 1 : 0) << ',';
    if (run)
        out << CsvField(run->version) << ',' << CsvField(run->options) << ',' << ShardText(*run) << ',' << run->matches
            << ',' << CsvField(run->date);
    else
        out << ",,,,";
    out << ',' << w.errorLines << ',' << b.errorLines;
    out << ',' << CsvField(w.plugin) << ',' << CsvField(w.pluginSha256) << ',' << CsvField(b.plugin) << ','
        << CsvField(b.pluginSha256);
    out << ',' << CsvField(w.program) << ',' << CsvField(w.programSha256) << ',' << CsvField(b.program) << ','
        << CsvField(b.programSha256);
    out << '\n';
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// JSON.

json SideToJson(const SideRc& s) {
    return json{{"code", s.code},       {"name", s.name},       {"score", s.score},   {"apples", s.apples},
                {"bonuses", s.bonuses}, {"kills", s.kills},     {"mines", s.mines},   {"calls", s.calls},
                {"medianUs", s.medianUs}, {"slowestUs", s.slowestUs}, {"errorLines", s.errorLines},
                {"plugin", s.plugin}, {"pluginSha256", s.pluginSha256}, {"program", s.program},
                {"programSha256", s.programSha256}};
}

void SideFromJson(const json& j, SideRc& s) {
    s.code = j.at("code").get<std::string>();
    s.name = j.at("name").get<std::string>();
    s.score = j.at("score").get<CARDINAL>();
    s.apples = j.at("apples").get<CARDINAL>();
    s.bonuses = j.at("bonuses").get<CARDINAL>();
    s.kills = j.at("kills").get<CARDINAL>();
    s.mines = j.at("mines").get<CARDINAL>();
    s.calls = j.value("calls", 0u);
    s.errorLines = j.value("errorLines", 0u);
    s.medianUs = j.value("medianUs", 0.0);
    s.slowestUs = j.value("slowestUs", 0.0);
    s.plugin = j.value("plugin", std::string());
    s.pluginSha256 = j.value("pluginSha256", std::string());
    s.program = j.value("program", std::string());
    s.programSha256 = j.value("programSha256", std::string());
}

json RecordToJson(const MatchRecord& r) {
    return json{{"index", r.index},
                {"arena", r.arena},
                {"seed", r.seed},
                {"repetition", r.repetition},
                {"realRandom", r.realRandom},
                {"white", SideToJson(r.side[0])},
                {"black", SideToJson(r.side[1])},
                {"winner", WinnerWord(r.winner)},
                {"equalPoints", EqualPoints(r)},
                {"outcome", OutcomeWord(r.outcome)},
                {"faultCamp", FaultWord(r.faultCamp)},
                {"faultTeam", FaultTeam(r)},
                {"message", r.message},
                {"seconds", r.seconds},
                {"replay", r.replay}};
}

// Invalid UTF-8 in a message (a team's own text) is replaced rather than refused.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool RecordFromJson(const json& j, MatchRecord& r, std::string& error) {
    r.index = j.at("index").get<int>();
    r.arena = j.at("arena").get<std::string>();
    r.seed = j.at("seed").get<CARDINAL>();
    r.repetition = j.value("repetition", 0);
    r.realRandom = j.value("realRandom", false);
    SideFromJson(j.at("white"), r.side[0]);
    SideFromJson(j.at("black"), r.side[1]);
    const std::string winner = j.at("winner").get<std::string>();
    const std::string outcome = j.at("outcome").get<std::string>();
    const std::string fault = j.value("faultCamp", std::string());
    r.message = j.value("message", std::string());
    r.seconds = j.value("seconds", 0.0);
    r.replay = j.value("replay", std::string());
    const std::string where = "record " + std::to_string(r.index) + ": ";
    if (!ParseWinner(winner, r.winner)) error = where + "unknown winner '" + winner + "'";
    else if (!ParseOutcome(outcome, r.outcome)) error = where + "unknown outcome '" + outcome + "'";
    else if (!ParseFault(fault, r.faultCamp)) error = where + "unknown fault camp '" + fault + "'";
    return error.empty();
}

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

bool ReadCsv(std::string text, RecordFileRc& file, std::string& error) {
    file.format = RecordFormatEn::CSV;
    // Every row is written whole with its line end: a last line without one was cut short when the
    // run stopped, unless it holds every field.
    std::string cut;
    if (!text.empty() && text.back() != '\n') {
        const std::size_t lastEnd = text.rfind('\n');
        if (lastEnd != std::string::npos) {
            cut = text.substr(lastEnd + 1);
            text.erase(lastEnd + 1);
        }
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    if (!SplitCsv(text, rows, lines, error)) return false;
    if (rows.empty()) {
        error = "no header line";
        return false;
    }
    const std::vector<std::string>& header = rows[0];
    if (!cut.empty()) {
        std::vector<std::vector<std::string>> last;
        std::vector<int> lastLines;
        std::string ignored;
        if (SplitCsv(cut, last, lastLines, ignored) && last.size() == 1 && last[0].size() == header.size()) {
            rows.push_back(last[0]);
            lines.push_back(lines.empty() ? 1 : static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
        } else {
            file.stopped = true;
        }
    }
    std::map<std::string, std::size_t> column;
    for (std::size_t c = 0; c < header.size(); ++c) column.emplace(header[c], c);
    // The columns the standings need; the others may be missing (files of an older program).
    const char* const required[] = {"index",        "arena",         "seed",          "white",        "black",
                                    "white_name",   "black_name",    "white_score",   "black_score",  "white_apples",
                                    "white_bonuses", "white_kills",  "white_mines",   "black_apples", "black_bonuses",
                                    "black_kills",  "black_mines",   "winner",        "outcome"};
    for (const char* name : required) {
        if (column.count(name) == 0) {
            error = std::string("line 1: not a record file of ") + PROGRAM + " (no column '" + name + "')";
            return false;
        }
    }
    const bool hasRun = column.count("run_options") > 0 && column.count("version") > 0 && column.count("shard") > 0 &&
                        column.count("run_matches") > 0;
    std::vector<MatchRecord> read;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        const std::string where = "line " + std::to_string(lines[r]) + ": ";
        if (row.size() == 1 && row[0].empty()) continue;  // a blank line
        if (row.size() != header.size()) {
            error = where + "expected " + std::to_string(header.size()) + " fields, found " + std::to_string(row.size());
            return false;
        }
        auto field = [&](const char* name) -> const std::string& {
            static const std::string none;
            const auto it = column.find(name);
            return it == column.end() ? none : row[it->second];
        };
        std::string bad;
        auto card = [&](const char* name, CARDINAL& into, bool optional = false) {
            unsigned long long v = 0;
            if (optional && field(name).empty()) return;
            if (!CsvNumber(field(name), 0xffffffffULL, v)) {
                if (bad.empty()) bad = name;
                return;
            }
            into = static_cast<CARDINAL>(v);
        };
        auto real = [&](const char* name, double& into) {
            if (field(name).empty()) return;
            if (!CsvReal(field(name), into) && bad.empty()) bad = name;
        };
        MatchRecord m;
        CARDINAL index = 0, repetition = 0;
        card("index", index);
        card("seed", m.seed);
        card("repetition", repetition, true);
        if (index > 0x7fffffffU && bad.empty()) bad = "index";
        if (repetition > 0x7fffffffU && bad.empty()) bad = "repetition";
        m.index = static_cast<int>(index);
        m.repetition = static_cast<int>(repetition);
        m.arena = field("arena");
        const char* camps[2] = {"white", "black"};
        for (int c = 0; c < 2; ++c) {
            const std::string p = camps[c];
            SideRc& s = m.side[c];
            s.code = field(camps[c]);
            s.name = field((p + "_name").c_str());
            card((p + "_score").c_str(), s.score);
            card((p + "_apples").c_str(), s.apples);
            card((p + "_bonuses").c_str(), s.bonuses);
            card((p + "_kills").c_str(), s.kills);
            card((p + "_mines").c_str(), s.mines);
            card((p + "_calls").c_str(), s.calls, true);
            card((p + "_error_lines").c_str(), s.errorLines, true);
            real((p + "_median_us").c_str(), s.medianUs);
            real((p + "_slowest_us").c_str(), s.slowestUs);
            s.plugin = field((p + "_plugin").c_str());
            s.pluginSha256 = field((p + "_plugin_sha256").c_str());
            s.program = field((p + "_program").c_str());
            s.programSha256 = field((p + "_program_sha256").c_str());
        }
        m.message = field("message");
        real("seconds", m.seconds);
        m.replay = field("replay");
        const std::string& random = field("real_random");
        if (random == "1") m.realRandom = true;
        else if (!random.empty() && random != "0" && bad.empty()) bad = "real_random";
        if (!bad.empty()) {
            error = where + "the field '" + bad + "' is not a valid number: '" + field(bad.c_str()) + "'";
            return false;
        }
        if (!ParseWinner(field("winner"), m.winner)) {
            error = where + "unknown winner '" + field("winner") + "'";
            return false;
        }
        if (!ParseFault(field("fault_camp"), m.faultCamp)) {
            error = where + "unknown fault camp '" + field("fault_camp") + "'";
            return false;
        }
        if (m.side[0].code.empty() || m.side[1].code.empty() || field("outcome").empty()) {
            error = where + "a team code or the outcome is empty";
            return false;
        }
        if (!ParseOutcome(field("outcome"), m.outcome)) {
            error = where + "unknown outcome '" + field("outcome") + "'";
            return false;
        }
        const bool rowHasRun = hasRun && !(field("version").empty() && field("run_options").empty() && field("shard").empty());
        if (rowHasRun != file.run.has_value() && !read.empty()) {
            error = where + "records with and without the identity of their run are mixed";
            return false;
        }
        if (rowHasRun) {
            // Every row names its run; they all name the same.
            RunIdentityRc run;
            run.version = field("version");
            run.options = field("run_options");
            run.date = field("run_date");
            unsigned long long total = 0;
            if (!ParseShard(field("shard"), run.shardK, run.shardN) || !CsvNumber(field("run_matches"), 0x7fffffff, total)) {
                error = where + "the run identity is damaged (shard '" + field("shard") + "', matches '" +
                        field("run_matches") + "')";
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
    if (format == RecordFormatEn::CSV) return CSV_HEADER;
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

bool OutputFile::Open(std::string& error) {
    if (path_ == "-") {
        console_ = true;
        return true;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = "cannot write '" + path_ + "' (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool OutputFile::OpenToAppend(std::string& error) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot write '" + path_ + "' (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void OutputFile::Write(const std::string& text) {
    if (failure_ != 0) return;
    if (console_) {
        WrStr(text.c_str());
        FlushConsole();
        failure_ = ConsoleFailure();
        return;
    }
    if (!WriteAll(fd_, text.data(), text.size())) failure_ = errno;
}

bool OutputFile::Close(std::string& error) {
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
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    OutputFile out(temp);
    if (!out.Open(error)) return false;
    out.Write(text);
    if (!out.Close(error)) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "' (" + std::strerror(errno) + ")";
        std::remove(temp.c_str());
        return false;
    }
    return true;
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

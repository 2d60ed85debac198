// The HTML report of a tournament and the `report` command. See TournamentHtml.h.
#include "tools/TournamentHtml.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "support/Console.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A trace is some hundreds of kilobytes; a file far beyond that is no trace of one match.
constexpr std::size_t MAX_TRACE_BYTES = std::size_t{64} << 20;

// Gives the camp at fault for the rows of failed matches in ReportData. A value other than WHITE
// or BLACK becomes an empty text, so the row's "fault" is a string in every case.
const char* FaultText(FaultEn camp) {
    switch (camp) {
        case FaultEn::WHITE: return "white";
        case FaultEn::BLACK: return "black";
        default: return "";
    }
}

// JSON inside a <script> element: "</" would end the element, so it is written "<\/".
std::string ScriptSafe(const json& value) {
    // Indent -1 writes compact JSON on one line. The replace handler turns bytes that are not
    // valid UTF-8 into U+FFFD; with the default handler dump() would throw, and one bad byte in a
    // name or message would stop the whole report.
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // A '<' can stand only inside a JSON string, where "\/" is a legal escape for "/". So
        // "</b>" is written "<\/b>" and a script reads it back as "</b>".
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += '\\';
    }
    return out;
}

// Replaces the file if it exists. False with a line in `error` when opening, writing or closing
// fails; a file cut short may then be left behind.
bool WriteFile(const fs::path& path, const char* data, std::size_t size, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(data, static_cast<std::streamsize>(size));
    // Closed here and not by the destructor, because the last buffered bytes are written at the
    // close and a failure there, such as a full disk, must still reach the test below.
    if (out) out.close();
    if (!out) {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
    return WriteFile(path, text.data(), text.size(), error);
}

// The page up to the middle of a statement: ReportData's JSON follows directly as the value of
// window.GLIM_REPORT. That script is inline, so the policy needs 'unsafe-inline'; the file:
// sources are for a page opened from disk.
constexpr const char* PAGE_HEAD = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'self' file: 'unsafe-inline'; style-src 'self' file: 'unsafe-inline'; img-src 'self' file: data:">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>glim tournament report</title>
<link rel="stylesheet" href="glim.css">
</head>
<body class="report">
<noscript>This report needs JavaScript to show its tables.</noscript>
<div id="message" class="message" hidden></div>
<main id="report"></main>
<script>window.GLIM_REPORT = )";

// Begins with the ';' that ends the assignment opened in PAGE_HEAD. report.js is loaded after it,
// so the data is already set when that script runs.
constexpr const char* PAGE_TAIL = R"(;</script>
<script src="report.js"></script>
</body>
</html>
)";

}  // namespace

// Maps a match index to the path of its trace file. An empty folder name gives an empty map, and
// an error while opening or walking the folder ends the loop without a message, leaving what was
// found so far.
std::map<int, std::string> TraceFilesIn(const std::string& tracesDir) {
    std::map<int, std::string> files;
    if (tracesDir.empty()) return files;
    std::error_code ec;
    for (fs::directory_iterator it(tracesDir, ec), end; !ec && it != end; it.increment(ec)) {
        // match-<index>-<white>-<black>.jsonl, the index with at least six digits.
        const std::string name = it->path().filename().string();
        // 12 is the length of "match-" plus ".jsonl"; a shorter name must be dropped before size()
        // - 6 is used as a position.
        if (name.rfind("match-", 0) != 0 || name.size() < 12 || name.substr(name.size() - 6) != ".jsonl") continue;
        // A position in the name, not a count: it starts just after "match-" and stops at the
        // first character that is no digit. For "match-000012-A-B.jsonl" it goes from 6 to 12, and
        // substr(6, 6) gives index 12.
        std::size_t digits = 6;
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
        // Refuses an index with no digits or with more than nine. Nine digits are at most
        // 999999999, which fits a 32-bit int, so std::stoi below cannot throw. The ".jsonl" ending
        // keeps name[digits] inside the name.
        if (digits == 6 || digits - 6 > 9 || name[digits] != '-') continue;
        std::error_code regular;
        if (!it->is_regular_file(regular)) continue;
        // emplace keeps the first file met for an index. Two names with the same number, such as
        // 000012 and 0000012, leave one entry, and the order of a directory walk is not specified.
        files.emplace(std::stoi(name.substr(6, digits - 6)), it->path().string());
    }
    return files;
}

// The trace is not parsed here: the whole text becomes one JSON string, its quotes and line ends
// escaped, and is passed as the single argument of GlimTraceLoaded.
std::string TraceScript(const std::string& traceText) {
    return "// A match trace, wrapped so that the viewer can load it from a file.\nGlimTraceLoaded(" +
           ScriptSafe(json(traceText)) + ");\n";
}

// Builds the JSON that the page's script reads. `traceLinks` runs parallel to report.records; an
// empty or missing entry means the match has no trace to show. The keys "run", "gauntlet" and
// "sprt" are left out when there is nothing to put in them, so a reader must test for them.
std::string ReportData(const HtmlReportRc& report, const ResultsRc& results, const std::vector<std::string>& traceLinks) {
    json data;
    if (report.run) {
        data["run"] = {{"version", report.run->version}, {"options", report.run->options}, {"date", report.run->date},
                       {"matches", report.run->matches}, {"shard", std::to_string(report.run->shardK) + "/" + std::to_string(report.run->shardN)}};
    }
    data["sources"] = report.sources;
    // Made an array explicitly, because a default json value is null and a report with no
    // standings would otherwise hold null in place of an empty list. The other lists below start
    // the same way.
    json table = json::array();
    for (std::size_t i = 0; i < results.table.size(); ++i) {
        // The rank is the position in results.table, so the order ComputeResults gives is kept and
        // equal scores still get different ranks. With 6 points from 8 matches scorePct is 75;
        // with no match played it is -1, which avoids a division by zero and stands for "no
        // figure".
        const StandingRc& s = results.table[i];
        table.push_back({{"rank", i + 1}, {"code", s.code}, {"name", s.name}, {"played", s.played}, {"won", s.won},
                         {"drawn", s.drawn}, {"lost", s.lost}, {"forfeits", s.forfeits}, {"pointsFor", s.pointsFor},
                         {"pointsAgainst", s.pointsAgainst}, {"apples", s.apples}, {"bonuses", s.bonuses},
                         {"kills", s.kills}, {"mines", s.mines}, {"errorLines", s.errorLines},
                         {"timedMatches", s.timedMatches}, {"medianCallUs", s.medianCallUs},
                         {"slowestCallUs", s.slowestCallUs}, {"score", s.score},
                         {"scorePct", s.played > 0 ? 100.0 * s.score / s.played : -1.0}, {"elo", s.elo},
                         {"eloMargin", s.eloMargin},
                         // The figures as the console's table writes them, so that both read alike.
                         {"scoreText", s.played > 0 ? Fixed(100.0 * s.score / s.played, 1) + "%" : "."},
                         {"eloText", SignedRating(s.elo)}, {"marginText", Fixed(s.eloMargin, 0)},
                         {"medianText", s.timedMatches > 0 ? Fixed(s.medianCallUs, 1) : "."},
                         {"slowestText", s.timedMatches > 0 ? Fixed(s.slowestCallUs, 0) : "."}});
    }
    data["table"] = table;
    data["matrix"] = results.matrix;
    json matrixText = json::array();
    // A negative cell means there is no figure for that pair and is written "."; the raw number
    // stays in "matrix".
    for (const std::vector<double>& row : results.matrix) {
        json texts = json::array();
        for (double v : row) texts.push_back(v < 0 ? "." : Fixed(v, 0));
        matrixText.push_back(texts);
    }
    data["matrixText"] = matrixText;
    data["games"] = results.games;
    data["counts"] = {{"matches", results.matches}, {"selfMatches", results.selfMatches}, {"failures", results.failures},
                      {"repeated", results.repeated}, {"notReproduced", results.notReproduced.size()}};
    // The console's table, word for word, for whoever wants to paste it.
    data["tableText"] = FormatResults(results);
    json failed = json::array();
    for (const MatchRecord& r : results.failed) {
        failed.push_back({{"index", r.index}, {"white", r.side[0].code}, {"black", r.side[1].code}, {"arena", r.arena},
                          {"seed", r.seed}, {"outcome", OutcomeWord(r.outcome)}, {"fault", FaultText(r.faultCamp)},
                          {"message", r.message}, {"replay", r.replay}});
    }
    data["failed"] = failed;
    if (!report.gauntlet.empty()) {
        json rows = json::array();
        for (const GauntletRowRc& g : GauntletRows(results, report.gauntlet))
            rows.push_back({{"code", g.code}, {"name", g.name}, {"games", g.games}, {"won", g.won}, {"drawn", g.drawn},
                            {"lost", g.lost}, {"score", g.score}, {"eloDiff", g.eloDiff}, {"eloMargin", g.eloMargin},
                            {"scoreText", g.games == 0 ? "." : Fixed(g.score, 0) + "%"},
                            {"eloText", g.games == 0 ? "." : SignedRating(g.eloDiff) + " +/- " + Fixed(g.eloMargin, 0)}});
        data["gauntlet"] = {{"code", report.gauntlet}, {"rows", rows}, {"text", FormatGauntlet(results, report.gauntlet)}};
    }
    if (!report.sprtLines.empty()) data["sprt"] = report.sprtLines;
    // Every match as one row of plain values (10,000 of them stay a few megabytes).
    std::map<std::string, std::string> names;
    // One name for each code: the first record that mentions a code decides, and later names for
    // it are ignored.
    for (const MatchRecord& r : report.records)
        for (const SideRc& side : r.side) names.emplace(side.code, side.name);
    data["names"] = names;
    // The rows below carry no keys, so these names must keep the same order and number as the
    // values pushed for each match. A column added in one place must be added at the same position
    // in the other.
    data["matchColumns"] = {"index", "white", "black", "arena", "seed", "outcome", "winner", "whiteScore",
                            "blackScore", "seconds", "replay", "trace", "message"};
    json matches = json::array();
    for (std::size_t i = 0; i < report.records.size(); ++i) {
        const MatchRecord& r = report.records[i];
        matches.push_back({r.index, r.side[0].code, r.side[1].code, r.arena, r.seed, OutcomeWord(r.outcome),
                           WinnerWord(r.winner), r.side[0].score, r.side[1].score, r.seconds, r.replay,
                           i < traceLinks.size() ? traceLinks[i] : "", r.message});
    }
    data["matches"] = matches;
    return ScriptSafe(data);
}

// Writes the viewer's files, then the trace scripts, and index.html last, so the page appears only
// after the files it links to. The first failed write stops the work and leaves the files already
// written.
bool WriteHtmlReport(const std::string& dir, const HtmlReportRc& report, std::string& error) {
    std::error_code ec;
    const fs::path root(dir);
    fs::create_directories(root, ec);
    // The second test also catches a path that exists but is not a folder.
    if (ec || !fs::is_directory(root, ec)) {
        error = "--html: cannot make the folder '" + dir + "'";
        return false;
    }
    for (std::size_t i = 0; i < VIEWER_FILE_COUNT; ++i)
        if (!WriteFile(root / VIEWER_FILES[i].name, VIEWER_FILES[i].data, VIEWER_FILES[i].size, error)) return false;
    // Each trace that exists is copied as a script the viewer can load from the folder.
    std::vector<std::string> links(report.records.size());
    bool tracesMade = false;
    const std::map<int, std::string> traces = TraceFilesIn(report.tracesDir);
    for (std::size_t i = 0; i < report.records.size(); ++i) {
        const auto found = traces.find(report.records[i].index);
        if (found == traces.end()) continue;
        const std::string& file = found->second;
        // A trace that cannot be read costs its match the link, not the report its other pages.
        std::string text, readError;
        if (!ReadTextFile(file, MAX_TRACE_BYTES, text, readError)) {
            WrErrorLine(std::string(PROGRAM) + ": warning: trace '" + file + "' is left out: " + readError);
            continue;
        }
        if (!tracesMade) {
            // Made at the first readable trace, so a report without traces gets no such folder.
            // The result is not tested here: if the folder is missing, the WriteFile below fails
            // and reports it.
            fs::create_directories(root / "traces", ec);
            tracesMade = true;
        }
        // The script is named by the plain index, without leading zeros: match 12 becomes
        // "traces/match-12.js". The same relative path serves as the link, with forward slashes on
        // every platform.
        const std::string name = "traces/match-" + std::to_string(report.records[i].index) + ".js";
        if (!WriteFile(root / name, TraceScript(text), error)) return false;
        links[i] = name;
    }
    const ResultsRc results = ComputeResults(report.records);
    return WriteFile(root / "index.html", PAGE_HEAD + ReportData(report, results, links) + PAGE_TAIL, error);
}

// Reads and checks all record files before anything is written, so refused input leaves the output
// folder untouched. Unusable input gives STATUS_REFUSED, a failed write STATUS_OUTPUT_FAILED.
int Report(const OptionsRc& o) {
    auto fail = [](const std::string& text, int status) {
        WrErrorLine(std::string(PROGRAM) + ": report: " + text);
        return status;
    };
    HtmlReportRc report;
    report.tracesDir = o.traces;
    if (!o.traces.empty()) {
        std::error_code ec;
        if (!fs::is_directory(o.traces, ec)) return fail("--traces: '" + o.traces + "' is not a folder", STATUS_REFUSED);
    }
    std::map<int, std::string> seen;
    for (const std::string& path : o.reportFiles) {
        std::string text, error;
        RecordFileRc file;
        if (!ReadTextFile(path, std::size_t{1} << 30, text, error) || !ReadRecordFile(text, file, error))
            return fail("'" + path + "': " + error, STATUS_REFUSED);
        if (file.run) {
            // Version, options and number of matches must agree. Date and shard may differ, which
            // lets the files of several shards be joined into one report. A file without run data
            // is not compared.
            if (report.run && (report.run->version != file.run->version || report.run->options != file.run->options ||
                               report.run->matches != file.run->matches))
                return fail("'" + path + "' holds matches of another run than '" + report.sources.front() +
                                "'; give the files of one run",
                            STATUS_REFUSED);
            if (!report.run) report.run = file.run;
        }
        for (const MatchRecord& r : file.records) {
            // Remembers which file each index came from, so the message can name both. This also
            // refuses the same file given twice, and an index repeated within one file.
            const auto [at, isNew] = seen.emplace(r.index, path);
            if (!isNew)
                return fail("match " + std::to_string(r.index) + " is in '" + at->second + "' and in '" + path +
                                "'; a match is counted once",
                            STATUS_REFUSED);
            report.records.push_back(r);
        }
        report.sources.push_back(path);
    }
    // Shards may be given in any order, so the matches are put back in index order. The indexes
    // are unique by now, so the result does not depend on the order of the files.
    std::sort(report.records.begin(), report.records.end(),
              [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    if (report.run) {
        // The kept run data came from one file and names that file's shard. The records are joined
        // now, so the page shows 1/1.
        report.run->shardK = report.run->shardN = 1;
        report.gauntlet = GauntletOfRun(report.run->options);
    }
    std::string error;
    if (!WriteHtmlReport(o.html, report, error)) return fail(error, STATUS_OUTPUT_FAILED);
    return STATUS_DONE;
}

}  // namespace glim::tournament

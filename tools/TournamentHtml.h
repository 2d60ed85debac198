// The HTML report of a tournament: one page (index.html) with the standings, the Elo estimates,
// the score matrix, points by source, call times, the gauntlet and sequential test when the run
// has them, the failed matches and every match, beside the match viewer (viewer.html) that the
// match list links to when a match's trace exists. Static files that open from the folder,
// offline. Every figure on the page comes from ComputeResults; the page's script only shows,
// sorts and filters them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/Tournament.h"

namespace glim::tournament {

// The viewer's files as the build made them (pages, scripts, the window's pictures).
struct EmbeddedFileRc {
    const char* name;
    const char* data;
    std::size_t size;
};
extern const EmbeddedFileRc VIEWER_FILES[];
extern const std::size_t VIEWER_FILE_COUNT;

struct HtmlReportRc {
    std::vector<MatchRecord> records;       // in match order
    std::optional<RunIdentityRc> run;
    std::string gauntlet;                   // the gauntlet team's code; empty: no gauntlet
    std::vector<std::string> sprtLines;     // the lines of a sequential test; empty: none
    std::string tracesDir;                  // where the matches' traces lie; empty: none
    std::vector<std::string> sources;       // the record files read, as the user named them
};

// Writes the report into `dir` (made when missing): index.html, the viewer's files, and a
// loadable copy of every trace found (traces/). FALSE with one line in `error`.
bool WriteHtmlReport(const std::string& dir, const HtmlReportRc& report, std::string& error);

// The page's data as JSON (the report's script reads it): exposed for tests.
std::string ReportData(const HtmlReportRc& report, const ResultsRc& results,
                       const std::vector<std::string>& traceLinks);

// The traces in `tracesDir` by match index, as the runner names them with --traces:
// match-<index>-<white code>-<black code>.jsonl.
std::map<int, std::string> TraceFilesIn(const std::string& tracesDir);

// The script that hands a trace to the viewer when the page loads it with a <script> element
// (a page opened from a file may not read other files, but it may load scripts).
std::string TraceScript(const std::string& traceText);

// `glim-tournament report --html DIR RECORDS... [--traces DIR]`: the report of existing record
// files (the shards of one run too). Returns the program's status.
int Report(const OptionsRc& options);

}  // namespace glim::tournament

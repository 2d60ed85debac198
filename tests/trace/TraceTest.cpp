// Match traces as their users meet them: the reader's verdict on corrupt and cut traces, the
// documented commands, the traces of a tournament split in shards, and the trace of a match a
// plugin team lost, read without the plugin.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/tools/ShownCommands.h"
#include "trace/TraceReader.h"

using namespace glim;

namespace {

// Shell puts BIN_DIR on the path after it has changed folder, so that one has to be an absolute
// path; a relative one would be looked up inside the test's own folder.
const std::string SOURCE_DIR = GLIM_SOURCE_DIR;
const std::string BIN_DIR = GLIM_BIN_DIR;

// A file that cannot be opened reads as empty text, without an error of its own; for a trace, the
// reader's verdict on empty input then fails the test.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Line ends are dropped. A last line without one still counts, and a line end at the very end adds
// no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Puts a line end after every line, the last one included, so a trace rebuilt from Lines is not
// taken for one cut short.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The verdict is empty for a sound trace; otherwise it is the line number, a colon and the reason.
std::string Verdict(const std::string& text, trace::TraceSummary& summary) {
    std::istringstream in(text);
    return trace::ReadTrace(in, summary);
}

std::string Verdict(const std::string& text) {
    trace::TraceSummary summary;
    return Verdict(text, summary);
}

// The number of the first line of `lines` (from 1) that contains `part`.
std::size_t LineWith(const std::vector<std::string>& lines, const std::string& part) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return i + 1;
    // Lines count from 1, so 0 is free to mean "not found"; it must not be used as `lines[n - 1]`.
    return 0;
}

// Changes the first occurrence only. When `from` is missing the text comes back as it was, so a
// case meant to break the trace leaves it sound and fails on its empty verdict.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs a shell command in `folder` with the built programs first on the path; its output.
std::string Shell(const std::string& folder, const std::string& command) {
    const std::string out = folder + "/.out";
    // The brackets make the redirection cover a whole chain such as `a && b`. Errors go into the
    // same file as output, and a command that reads its input gets end of file instead of waiting.
    const std::string script = "cd '" + folder + "' && export PATH='" + BIN_DIR + "':\"$PATH\" && (" + command + ") > '" +
                               out + "' 2>&1 </dev/null";
    std::string quoted = "'";
    // The script must reach the inner sh as one word. Each single quote in it becomes '\'' (close,
    // escaped quote, reopen), so cd 'a' is passed as 'cd '\''a'\'''; the last closing quote is
    // added in the call below.
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    (void)std::system(("sh -c " + quoted + "'").c_str());
    // The exit status is dropped, so callers learn of a failure only from the text or from the
    // files left behind.
    const std::string text = ReadFile(out);
    std::remove(out.c_str());
    return text;
}

// The name is the same on every run, so what an earlier run left is deleted first; mkdir would
// fail on an existing folder. The caller removes the folder when done.
std::string TempFolder(const char* name) {
    const std::string folder = ::testing::TempDir() + "glim_trace_" + name;
    (void)std::system(("rm -rf '" + folder + "'").c_str());
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    return folder;
}

TEST(TraceReader, TheExampleIsSoundAndTellsTheDefaultMatch) {
    trace::TraceSummary summary;
    ASSERT_EQ(Verdict(ReadFile(SOURCE_DIR + "/docs/trace-example.jsonl"), summary), "");
    EXPECT_EQ(summary.teamNames[WHITE], "The KW Simples");
    EXPECT_EQ(summary.teamCodes[BLACK], "VL");
    EXPECT_EQ(summary.board.points[WHITE], 50u);
    EXPECT_EQ(summary.board.points[BLACK], 40u);
    EXPECT_EQ(summary.winner, "WHITE");
    EXPECT_EQ(summary.board.turn, 30u);
}

// Every way a trace can break is named by its line, in one line.
TEST(TraceReader, NamesTheFirstLineThatBreaks) {
    const std::string whole = ReadFile(SOURCE_DIR + "/docs/trace-example.jsonl");
    const std::vector<std::string> lines = Lines(whole);
    ASSERT_GT(lines.size(), 100u);
    const std::size_t firstStep = LineWith(lines, "\"type\":\"step\"");
    const std::size_t firstScore = LineWith(lines, "\"type\":\"score\"");
    const std::size_t firstTake = LineWith(lines, "\"type\":\"take\"");
    const std::size_t n = lines.size();
    // `make` builds the broken text only when its case runs. An empty `verdict` asks only that the
    // reader complains; the checks after the loop then pin the line.
    struct Case {
        const char* what;
        std::function<std::string()> make;
        std::string verdict;
    };
    // `line` counts from 1, as in the verdicts. The copy keeps `lines` whole for the next case.
    auto with = [&](std::size_t line, const std::string& text) {
        std::vector<std::string> l = lines;
        l[line - 1] = text;
        return Joined(l);
    };
    auto changed = [&](std::size_t line, const std::string& from, const std::string& to) {
        return with(line, Replaced(lines[line - 1], from, to));
    };
    // Reaches from the "from" key to the end of the line, which is why the replacement text brings
    // its own closing brace.
    const std::string stepFrom = lines[firstStep - 1].substr(lines[firstStep - 1].find("\"from\":"));
    // Putting a 1 before a number keeps the JSON valid but makes the value wrong: 5 points become
    // 15. Cutting ten characters takes the last line end away, so line n is blamed; keeping 500
    // whole lines blames 501, the line that should have followed.
    const Case cases[] = {
        {"empty file", [] { return std::string(); }, "1: the trace ends before its start"},
        {"cut inside the last line", [&] { return whole.substr(0, whole.size() - 10); },
         std::to_string(n) + ": the last line is cut short (no line end)"},
        {"cut after a whole line", [&] { return Joined(std::vector<std::string>(lines.begin(), lines.begin() + 500)); },
         "501: the trace ends before its end record (cut short)"},
        {"a line that is not JSON", [&] { return with(40, "{\"type\":\"step\",\"pl\":"); }, "40: not a JSON record"},
        {"another format version", [&] { return changed(1, "\"version\":1", "\"version\":2"); }, "1: unknown trace version 2"},
        {"not a trace", [&] { return changed(1, "glim-trace", "glim-tracer"); }, "1: not a glim trace (format)"},
        {"a step from where the player is not",
         [&] { return changed(firstStep, stepFrom, "\"from\":[9,9],\"to\":[9,10]}"); },
         std::to_string(firstStep) + ": step from [9,9] but the player stands at [1,1]"},
        {"a total that does not add up", [&] { return changed(firstScore, "\"points\":", "\"points\":1"); }, ""},
        {"a take of what is not there", [&] { return changed(firstTake, "\"pos\":[", "\"pos\":[1"); }, ""},
        {"a record after the end", [&] { return whole + lines[2] + "\n"; }, std::to_string(n + 1) + ": a record after the end record"},
        {"nesting a parser would recurse into", [&] { return with(7, std::string(5000, '[')); },
         "7: nested too deeply for a trace record"},
        {"an unknown record type", [&] { return changed(5, "\"type\":\"", "\"type\":\"x"); }, ""},
        {"a name with a line end in it", [&] { return changed(firstStep, "\"WHITE\"", "\"WH\\nITE\""); },
         std::to_string(firstStep) + ": unknown camp \"WH?ITE\""},
    };
    for (const Case& c : cases) {
        const std::string verdict = Verdict(c.make());
        EXPECT_EQ(verdict.find('\n'), std::string::npos) << c.what;
        if (!c.verdict.empty()) {
            EXPECT_EQ(verdict, c.verdict) << c.what;
        } else {
            // The line is named; the reason is the reader's.
            EXPECT_FALSE(verdict.empty()) << c.what;
        }
    }
    // The cases whose line is known but whose wording is the reader's own.
    EXPECT_EQ(Verdict(changed(firstScore, "\"points\":", "\"points\":1")).rfind(std::to_string(firstScore) + ": points ", 0), 0u);
    // `rfind(prefix, 0)` can match only at the start, so a result of 0 means the verdict begins
    // with that line number.
    EXPECT_EQ(Verdict(changed(firstTake, "\"pos\":[", "\"pos\":[1")).rfind(std::to_string(firstTake) + ": ", 0), 0u);
    EXPECT_EQ(Verdict(changed(5, "\"type\":\"", "\"type\":\"x")).rfind("5: unknown record type", 0), 0u);
}

// The commands of docs/trace-format.md print what the document shows.
TEST(TraceDocs, EveryPromptedCommandPrintsWhatItShows) {
    const auto shown = tournament::ShownCommands(ReadFile(SOURCE_DIR + "/docs/trace-format.md"));
    // Without this, a document in which no commands were found would pass, as the loop would have
    // nothing to compare.
    ASSERT_GE(shown.size(), 5u);
    // One folder serves all the commands, so a later one can use files an earlier one wrote.
    const std::string folder = TempFolder("docs");
    for (const auto& c : shown) EXPECT_EQ(Shell(folder, c.command), c.output) << "$ " << c.command;
    (void)std::system(("rm -rf '" + folder + "'").c_str());
}

// The slices of a tournament fill one folder with the traces of the whole run, each sound.
TEST(TournamentTraces, ShardsWriteEveryMatchOnce) {
    const std::string folder = TempFolder("shards");
    // Ends in the trace folder's name, so appending "-1" sends both shards to `traces-1`, apart
    // from the whole run's `traces`.
    const std::string run = "glim-tournament --teams KWS,KWM,VL --arenas 0,1 --no-progress --traces traces";
    Shell(folder, run + " --json all.json > /dev/null");
    Shell(folder, run + "-1 --shard 1/2 --json one.json > /dev/null && " + run +
                      "-1 --shard 2/2 --json two.json > /dev/null");
    const std::string whole = Shell(folder, "ls traces");
    // `ls` sorts its names, so equal listings mean the same set of files, whichever shard wrote
    // them.
    EXPECT_EQ(Shell(folder, "ls traces-1"), whole);
    // Three teams as WHITE against three as BLACK, a team against itself included, make 9
    // pairings; on two arenas that is 18 matches.
    EXPECT_EQ(Lines(whole).size(), 18u) << whole;
    for (const std::string& name : Lines(whole)) {
        trace::TraceSummary a, b;
        EXPECT_EQ(Verdict(ReadFile(folder + "/traces/" + name), a), "") << name;
        EXPECT_EQ(Verdict(ReadFile(folder + "/traces-1/" + name), b), "") << name;
        EXPECT_EQ(a.board.points[WHITE], b.board.points[WHITE]) << name;
        EXPECT_EQ(a.board.points[BLACK], b.board.points[BLACK]) << name;
    }
    (void)std::system(("rm -rf '" + folder + "'").c_str());
}

// A plugin team that fails: its trace names the library by its digest and shows the call that
// failed, and it is read after the library is gone.
TEST(TournamentTraces, APluginMatchIsReadWithoutThePlugin) {
    const std::string folder = TempFolder("plugin");
    const std::string plugin = std::string(GLIM_TEST_PLUGIN_DIR) + "/libthrower.so";
    // The digest is taken now because the next command deletes the library. `cut` keeps the 64
    // digits and drops the file name; any output here is an error message.
    ASSERT_EQ(Shell(folder, "cp '" + plugin + "' thrower.so && sha256sum thrower.so | cut -c1-64 > sum"), "");
    // The `;` removes the library whatever status the tournament ends with, so everything below is
    // read without it.
    Shell(folder, "glim-tournament --plugin ./thrower.so=THR --teams THR,KWS --arenas 1 --one-colour --no-self "
                  "--no-progress --traces traces > /dev/null; rm thrower.so");
    const std::string name = "traces/match-000000-THR-KWS.jsonl";
    trace::TraceSummary summary;
    const std::string text = ReadFile(folder + "/" + name);
    ASSERT_EQ(Verdict(text, summary), "") << text.substr(0, 400);
    EXPECT_EQ(summary.end, "TEAM_FAILURE");
    EXPECT_EQ(summary.teamNames[WHITE], "Plugin Thrower");
    const std::string sum = Lines(ReadFile(folder + "/sum")).at(0);
    EXPECT_NE(Lines(text).at(0).find("\"sha256\":\"" + sum + "\""), std::string::npos) << Lines(text).at(0);
    const std::vector<std::string> lines = Lines(text);
    const std::size_t failed = LineWith(lines, "\"failure\":\"the plugin eater gives up\"");
    // Has to stop the test here: with 0, `failed - 1` would wrap round to a huge index.
    ASSERT_GT(failed, 0u);
    EXPECT_NE(lines[failed - 1].find("[\"WHITE\",\"EATER\",1]"), std::string::npos);
    // The end record is the last line of a sound trace, so the cause of the failure is looked for
    // there.
    EXPECT_NE(lines.back().find("\"end\":\"TEAM_FAILURE\",\"where\":\"BEHAVIOUR\",\"camp\":\"WHITE\",\"kind\":\"EATER\""),
              std::string::npos)
        << lines.back();
    (void)std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace

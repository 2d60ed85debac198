// Record files, tested by damage: a reference run in three shards, written as JSON and as CSV,
// then many seeded damages to one file of it (a record dropped, duplicated in its own file or in
// another, the records reordered, the file cut at every kind of place, a field of the run identity
// changed, the file of a run with one option changed, an index out of range). `merge` of the shards
// and `--resume` of the damaged shard, run through the command line, must either refuse with the
// one line that names the damage (status 2, nothing written), or give exactly the reference: the
// same table, and records equal to the reference's record for record, in index order, in every
// output of the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"
#include "tests/tools/TableTimingMask.h"
#include "tests/tools/TournamentTestSupport.h"

namespace {

using namespace glim;
using namespace glim::tournament;
using namespace glim::tournament::test;

struct RunRc {
    int status = 0;
    std::string out, err;
};

// The program with `args`, in this process: its console and its standard error.
RunRc RunProgram(std::vector<std::string> args) {
    args.insert(args.begin(), PROGRAM);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    RunRc run;
    ::testing::internal::CaptureStderr();
    StartConsoleCapture();
    run.status = Main(static_cast<int>(argv.size()), argv.data());
    run.out = StopConsoleCapture();
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// What a match decided, as one line: everything but the machine's times.
std::string Decided(const MatchRecord& r) {
    nlohmann::json j = {{"index", r.index}, {"arena", r.arena},     {"seed", r.seed},
                        {"rep", r.repetition}, {"random", r.realRandom}, {"outcome", OutcomeWord(r.outcome)},
                        {"fault", FaultWord(r.faultCamp)}, {"message", r.message}, {"winner", WinnerWord(r.winner)},
                        {"replay", r.replay}};
    for (const SideRc& s : r.side)
        j["sides"].push_back({s.code, s.name, s.score, s.apples, s.bonuses, s.kills, s.mines, s.calls, s.errorLines,
                              s.plugin, s.pluginSha256});
    return j.dump();
}

std::vector<std::string> DecidedOfFile(const std::string& path) {
    RecordFileRc file;
    std::string error;
    EXPECT_TRUE(ReadRecordFile(ReadFile(path), file, error)) << path << ": " << error;
    std::vector<std::string> out;
    for (const MatchRecord& r : file.records) out.push_back(Decided(r));
    return out;
}

// ---------------------------------------------------------------------------------------------
// A record file as text in pieces: its head (the JSON head line, or the CSV header line), one
// line per record, and the end. Damages work on the pieces and build the file again.

struct PiecesRc {
    RecordFormatEn format = RecordFormatEn::JSON;
    std::string head;
    std::vector<std::string> records;   // JSON: one object a line; CSV: one row (without its line end)
};

PiecesRc Split(const std::string& text) {
    PiecesRc p;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    p.format = text[0] == '{' ? RecordFormatEn::JSON : RecordFormatEn::CSV;
    p.head = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (p.format == RecordFormatEn::JSON) {
            if (line == "]}") break;
            if (!line.empty() && line.back() == ',') line.pop_back();
        }
        p.records.push_back(line);
    }
    return p;
}

std::string Build(const PiecesRc& p) {
    std::string text = p.head + "\n";
    for (std::size_t i = 0; i < p.records.size(); ++i) {
        if (p.format == RecordFormatEn::JSON) text += p.records[i] + (i + 1 < p.records.size() ? ",\n" : "\n");
        else text += p.records[i] + "\n";
    }
    return text + (p.format == RecordFormatEn::JSON ? "]}\n" : "");
}

// The fields of a CSV row (quoted fields as RFC 4180 has them), and back.
std::vector<std::string> CsvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') fields.back() += '"', ++i;
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

std::string CsvRowOf(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string f = fields[i];
        if (f.find_first_of(",\"\n") != std::string::npos) {
            std::string q = "\"";
            for (char c : f) q += c == '"' ? std::string("\"\"") : std::string(1, c);
            f = q + "\"";
        }
        row += (i == 0 ? "" : ",") + f;
    }
    return row;
}

int Column(const PiecesRc& p, const std::string& name) {
    const std::vector<std::string> header = CsvFields(p.head);
    return static_cast<int>(std::find(header.begin(), header.end(), name) - header.begin());
}

// A record's index, read and set, in either format.
int IndexOf(const PiecesRc& p, std::size_t k) {
    if (p.format == RecordFormatEn::JSON) return nlohmann::json::parse(p.records[k]).at("index").get<int>();
    return std::stoi(CsvFields(p.records[k])[0]);
}

void SetIndex(PiecesRc& p, std::size_t k, int index) {
    if (p.format == RecordFormatEn::JSON) {
        nlohmann::json j = nlohmann::json::parse(p.records[k]);
        j["index"] = index;
        p.records[k] = j.dump();
    } else {
        std::vector<std::string> f = CsvFields(p.records[k]);
        f[0] = std::to_string(index);
        p.records[k] = CsvRowOf(f);
    }
}

// A field of the run identity, by its JSON name ("version", "options", "shard", "matches", "date"):
// in the JSON head, or in CSV rows (`row` -1: every row).
void SetRunField(PiecesRc& p, const std::string& field, const std::string& value, int row = -1) {
    if (p.format == RecordFormatEn::JSON) {
        nlohmann::json head = nlohmann::json::parse(p.head + "]}");
        head["run"][field] = field == "matches" ? nlohmann::json(std::stoi(value)) : nlohmann::json(value);
        std::string text = head.dump();   // {"program":...,"records":[],"run":{...}}: the records last again
        head.erase("records");
        text = head.dump();
        p.head = text.substr(0, text.size() - 1) + ",\"records\":[";
        return;
    }
    const std::map<std::string, std::string> columns = {
        {"version", "version"}, {"options", "run_options"}, {"shard", "shard"}, {"matches", "run_matches"}, {"date", "run_date"}};
    const int c = Column(p, columns.at(field));
    for (std::size_t k = 0; k < p.records.size(); ++k) {
        if (row >= 0 && static_cast<int>(k) != row) continue;
        std::vector<std::string> f = CsvFields(p.records[k]);
        f[static_cast<std::size_t>(c)] = value;
        p.records[k] = CsvRowOf(f);
    }
}

// ---------------------------------------------------------------------------------------------
// The reference run, its shards, and runs that differ from it in one option.

const std::vector<std::string> OPTIONS = {"--teams", "KWR,KWS,KWM", "--arenas", "0", "--seed-list", "5,6", "--no-self",
                                          "-j", "2", "--no-progress"};
constexpr int SHARDS = 3, MATCHES = 12, PER_SHARD = 4;
const std::string OPTIONS_TEXT = "--teams KWR,KWS,KWM --arenas 0 --seed-list 5,6 --no-self";

std::vector<std::string> ShardOptions(int k, std::vector<std::string> options = OPTIONS) {
    return With(options, {"--shard", std::to_string(k) + "/" + std::to_string(SHARDS)});
}

struct ReferenceRc {
    std::string table, svg;                         // of the whole run
    std::vector<std::string> records;               // decided, in index order
    std::string shardTable[SHARDS + 1], shardSvg[SHARDS + 1];
    std::vector<std::string> shardRecords[SHARDS + 1];
    std::string text[SHARDS + 1][2];                // [k][JSON, CSV]: the shard's files
};

// The runs that differ from the reference in one option of the run identity, each with the
// options text its files name.
struct VariantRc {
    std::vector<std::string> options;
    std::string text;
};
const VariantRc VARIANTS[] = {
    {{"--seed-list", "7,8"}, "--teams KWR,KWS,KWM --arenas 0 --seed-list 7,8 --no-self"},
    {{"--seed-list", "6,5"}, "--teams KWR,KWS,KWM --arenas 0 --seed-list 6,5 --no-self"},
    {{"--arenas", "1"}, "--teams KWR,KWS,KWM --arenas 1 --seed-list 5,6 --no-self"},
    {{"--teams", "KWR,KWM,KWS"}, "--teams KWR,KWM,KWS --arenas 0 --seed-list 5,6 --no-self"},
    {{"--time-limit", "20"}, OPTIONS_TEXT + " --time-limit 20"},
    {{"--memory-limit", "256"}, OPTIONS_TEXT + " --memory-limit 256"},
    {{"--move-time", "60000"}, OPTIONS_TEXT + " --move-time 60000"},
    {{"--letters"}, OPTIONS_TEXT + " --letters"},
};

// The reference options with one changed (or added).
std::vector<std::string> VariantOptions(const VariantRc& v) {
    std::vector<std::string> options = OPTIONS;
    const auto at = std::find(options.begin(), options.end(), v.options[0]);
    if (at == options.end()) return With(options, v.options);
    *(at + 1) = v.options[1];
    return options;
}

class RecordsDamage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ref_ = new ReferenceRc;
        const std::string json = TempPath("ref.json"), csv = TempPath("ref.csv"), svg = TempPath("ref.svg");
        const RunRc whole = RunProgram(With(OPTIONS, {"--json", json, "--svg", svg}));
        ASSERT_EQ(whole.status, 0) << whole.err;
        ref_->table = whole.out;
        ref_->svg = ReadFile(svg);
        ref_->records = DecidedOfFile(json);
        ASSERT_EQ(ref_->records.size(), static_cast<std::size_t>(MATCHES));
        for (int k = 1; k <= SHARDS; ++k) {
            const RunRc shard = RunProgram(With(ShardOptions(k), {"--json", json, "--csv", csv, "--svg", svg}));
            ASSERT_EQ(shard.status, 0) << shard.err;
            ref_->shardTable[k] = shard.out;
            ref_->shardSvg[k] = ReadFile(svg);
            ref_->shardRecords[k] = DecidedOfFile(json);
            ref_->text[k][0] = ReadFile(json);
            ref_->text[k][1] = ReadFile(csv);
            ASSERT_EQ(DecidedOfFile(csv), ref_->shardRecords[k]);
            ASSERT_EQ(ref_->shardRecords[k].size(), static_cast<std::size_t>(PER_SHARD));
        }
        for (const VariantRc& v : VARIANTS) {
            const RunRc run = RunProgram(With(ShardOptions(2, VariantOptions(v)), {"--json", json, "--csv", csv}));
            ASSERT_EQ(run.status, 0) << run.err;
            variant_.push_back({ReadFile(json), ReadFile(csv)});
        }
        for (const std::string& f : {json, csv, svg}) std::remove(f.c_str());
    }
    static void TearDownTestSuite() { delete ref_; }

    static ReferenceRc* ref_;
    static std::vector<std::array<std::string, 2>> variant_;   // shard 2 of each variant: JSON, CSV
};
ReferenceRc* RecordsDamage::ref_ = nullptr;
std::vector<std::array<std::string, 2>> RecordsDamage::variant_;

// One damaged shard set: the text of each shard's file (in the format the case chose for it),
// which shard is damaged, and what merge and --resume must answer (empty: the reference).
struct DamageRc {
    std::string what;
    std::string text[SHARDS + 1];
    std::string path[SHARDS + 1];
    int damaged = 1;
    std::string mergeRefusal;        // the whole line, or its start when it ends in "..."
    std::string resumeRefusal;
    int resumeKept = -1;             // matches the resumed file keeps (when it is not refused)
};

// The files of a case, each shard in the format `csv[k]` says.
std::string FileName(int k, bool csv) {
    std::string name = "d";
    name += std::to_string(k);
    name += csv ? ".csv" : ".json";
    return TempPath(name);
}

bool LineMatches(const std::string& err, const std::string& expected) {
    if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0)
        return err.rfind(expected.substr(0, expected.size() - 3), 0) == 0 && err.find('\n') == err.size() - 1;
    return err == expected + "\n";
}

// Merge of the three shards: refused with the expected line and nothing written, or the
// reference exactly (table, picture, records in index order in both formats).
void CheckMerge(const DamageRc& d, const ReferenceRc& ref) {
    SCOPED_TRACE("merge: " + d.what);
    for (int k = 1; k <= SHARDS; ++k) WriteFile(d.path[k], d.text[k]);
    const std::string json = TempPath("merged.json"), csv = TempPath("merged.csv"), svg = TempPath("merged.svg");
    const RunRc run = RunProgram({"merge", d.path[1], d.path[2], d.path[3], "--json", json, "--csv", csv, "--svg", svg});
    if (!d.mergeRefusal.empty()) {
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(LineMatches(run.err, d.mergeRefusal)) << run.err << "expected: " << d.mergeRefusal;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Exists(json) || Exists(csv) || Exists(svg));
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(MaskCallTimes(run.out), MaskCallTimes(ref.table));
        EXPECT_EQ(ReadFile(svg), ref.svg);
        EXPECT_EQ(DecidedOfFile(json), ref.records);
        EXPECT_EQ(DecidedOfFile(csv), ref.records);
    }
    for (const std::string& f : {json, csv, svg}) std::remove(f.c_str());
}

// --resume of the damaged shard's file with the reference options: refused with the expected line
// and the file left as it was, or every output equal to the reference shard's: the table, the
// picture, the resumed file and the --json and --csv of the run, the records in index order. The
// records the file kept are not played again (their times stay).
void CheckResume(const DamageRc& d, const ReferenceRc& ref) {
    SCOPED_TRACE("resume: " + d.what);
    const int k = d.damaged;
    const std::string& file = d.path[k];
    WriteFile(file, d.text[k]);
    RecordFileRc before;
    std::string error;
    (void)ReadRecordFile(d.text[k], before, error);
    const std::string json = TempPath("resumed.json"), csv = TempPath("resumed.csv"), svg = TempPath("resumed.svg");
    const RunRc run = RunProgram(With(ShardOptions(k), {"--resume", file, "--json", json, "--csv", csv, "--svg", svg}));
    if (!d.resumeRefusal.empty()) {
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(LineMatches(run.err, d.resumeRefusal)) << run.err << "expected: " << d.resumeRefusal;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFile(file), d.text[k]) << "a refused file is left as it was";
        EXPECT_FALSE(Exists(json) || Exists(csv) || Exists(svg));
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "glim-tournament: --resume: '" + file + "' kept " + std::to_string(d.resumeKept) + " of the " +
                               std::to_string(PER_SHARD) + " matches of shard " + std::to_string(k) + "/" +
                               std::to_string(SHARDS) + ", " + std::to_string(PER_SHARD - d.resumeKept) + " to play\n");
        EXPECT_EQ(MaskCallTimes(run.out), MaskCallTimes(ref.shardTable[k]));
        EXPECT_EQ(ReadFile(svg), ref.shardSvg[k]);
        for (const std::string& output : {file, json, csv}) EXPECT_EQ(DecidedOfFile(output), ref.shardRecords[k]) << output;
        RecordFileRc after;
        ASSERT_TRUE(ReadRecordFile(ReadFile(file), after, error)) << error;
        for (const MatchRecord& had : before.records)
            for (const MatchRecord& now : after.records)
                if (now.index == had.index) {
                    EXPECT_EQ(now.seconds, had.seconds) << "match " << had.index << " was played again";
                }
    }
    for (const std::string& f : {json, csv, svg}) std::remove(f.c_str());
}

// A file that holds no record names no run (a CSV file's rows carry it): its shard counts as not given.
std::string MissingLine(int count, int shard, bool fileNamed = true) {
    const std::string n = std::to_string(count) + (count == 1 ? " match" : " matches");
    return "glim-tournament: " + n + (count == 1 ? " is" : " are") + " missing: shard " + std::to_string(shard) + "/3 (" + n +
           (fileNamed ? ", its file is incomplete" : ", no file given") +
           "); give every shard's file, or --allow-partial for the table of these";
}

// The seeded damages. Every case draws the formats of the three files and what it damages.
std::vector<DamageRc> Damages(const ReferenceRc& ref, const std::vector<std::array<std::string, 2>>& variants) {
    std::mt19937 rng(20250429);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<DamageRc> cases;
    // A fresh case: shard `k` damaged (0: drawn), in the format `format` (-1: drawn).
    auto fresh = [&](const std::string& what, int k = 0, int format = -1) {
        DamageRc d;
        d.damaged = k > 0 ? k : 1 + pick(SHARDS);
        for (int s = 1; s <= SHARDS; ++s) {
            const bool csv = s == d.damaged && format >= 0 ? format == 1 : pick(2) == 1;
            d.text[s] = ref.text[s][csv ? 1 : 0];
            d.path[s] = FileName(s, csv);
        }
        d.what = what + " (shard " + std::to_string(d.damaged) + ", " + d.path[d.damaged] + ")";
        d.resumeKept = PER_SHARD;
        cases.push_back(d);
        return &cases.back();
    };
    auto pieces = [](DamageRc* d) { return Split(d->text[d->damaged]); };
    auto isCsv = [](DamageRc* d) { return Split(d->text[d->damaged]).format == RecordFormatEn::CSV; };

    // 1. A record dropped, anywhere: the first, one in the middle (a gap before the last kept), the last.
    for (int i = 0; i < 8; ++i) {
        DamageRc* d = fresh("record " + std::to_string(i % PER_SHARD) + " dropped", 0, i % 2);
        PiecesRc p = pieces(d);
        p.records.erase(p.records.begin() + i % PER_SHARD);
        d->text[d->damaged] = Build(p);
        d->mergeRefusal = MissingLine(1, d->damaged);
        d->resumeKept = PER_SHARD - 1;
    }
    // Two dropped, the rest reordered.
    for (int i = 0; i < 2; ++i) {
        DamageRc* d = fresh("two records dropped, the others swapped", 0, i);
        PiecesRc p = pieces(d);
        p.records.erase(p.records.begin() + 1);
        p.records.erase(p.records.begin());
        std::swap(p.records[0], p.records[1]);
        d->text[d->damaged] = Build(p);
        d->mergeRefusal = MissingLine(2, d->damaged);
        d->resumeKept = PER_SHARD - 2;
    }
    // 2. A record twice in its own file.
    for (int i = 0; i < 4; ++i) {
        DamageRc* d = fresh("a record twice in its file", 0, i % 2);
        PiecesRc p = pieces(d);
        const int from = pick(PER_SHARD);
        const int index = IndexOf(p, static_cast<std::size_t>(from));
        p.records.insert(p.records.begin() + pick(PER_SHARD + 1), p.records[static_cast<std::size_t>(from)]);
        d->text[d->damaged] = Build(p);
        const std::string& f = d->path[d->damaged];
        d->mergeRefusal = "glim-tournament: match " + std::to_string(index) + " is in '" + f + "' and in '" + f +
                          "'; a match is counted once";
        d->resumeRefusal = "glim-tournament: --resume: '" + f + "' holds match " + std::to_string(index) + " twice";
    }
    // A record of another shard added to a file.
    for (int i = 0; i < 4; ++i) {
        DamageRc* d = fresh("a record of another shard added", 0, i % 2);
        const int other = 1 + (d->damaged + pick(SHARDS - 1)) % SHARDS;
        const PiecesRc source = Split(d->text[other]);
        PiecesRc p = pieces(d);
        const std::size_t from = static_cast<std::size_t>(pick(PER_SHARD));
        const int index = IndexOf(source, from);
        std::string record = source.records[from];
        if (source.format != p.format) {   // the same record in the damaged file's format
            const PiecesRc same = Split(ref.text[other][p.format == RecordFormatEn::CSV ? 1 : 0]);
            record = same.records[from];
        }
        const int at = pick(PER_SHARD + 1);
        p.records.insert(p.records.begin() + at, record);
        d->text[d->damaged] = Build(p);
        if (p.format == RecordFormatEn::CSV) {
            // A CSV row names its run and its slice: the first row that differs from the file's first.
            const std::string line = "line " + std::to_string((at == 0 ? 1 : at) + 2);
            d->mergeRefusal = "glim-tournament: '" + d->path[d->damaged] + "': " + line +
                              ": the record names another run than the file's first record";
            d->resumeRefusal = "glim-tournament: --resume: '" + d->path[d->damaged] + "': " + line +
                               ": the record names another run than the file's first record";
            continue;
        }
        const std::string& first = d->path[std::min(other, d->damaged)];
        const std::string& second = d->path[std::max(other, d->damaged)];
        d->mergeRefusal = "glim-tournament: match " + std::to_string(index) + " is in '" + first + "' and in '" + second +
                          "'; a match is counted once";
        d->resumeRefusal = "glim-tournament: --resume: '" + d->path[d->damaged] + "': match " + std::to_string(index) +
                           " is not a match of this run's shard " + std::to_string(d->damaged) + "/3";
    }
    // 3. Records reordered.
    for (int i = 0; i < 4; ++i) {
        DamageRc* d = fresh("records reordered", 0, i % 2);
        PiecesRc p = pieces(d);
        std::reverse(p.records.begin(), p.records.end());
        if (i >= 2) std::rotate(p.records.begin(), p.records.begin() + 1 + pick(PER_SHARD - 1), p.records.end());
        d->text[d->damaged] = Build(p);
    }
    // 4. The file cut: inside its head, right after it, inside a record (its last field too), just
    // before a record's line end, right after one, inside the JSON end.
    for (int format = 0; format < 2; ++format) {
        for (int shard = 1; shard <= SHARDS; ++shard) {
            const std::string whole = ref.text[shard][format];
            const PiecesRc p = Split(whole);
            std::vector<std::size_t> lineEnds;   // of the head and of every record
            for (std::size_t at = whole.find('\n'); at != std::string::npos && lineEnds.size() <= p.records.size();
                 at = whole.find('\n', at + 1))
                lineEnds.push_back(at);
            struct Cut {
                std::size_t at;
                int kept;              // whole records left
                std::string what;
            };
            std::vector<Cut> cuts;
            const std::size_t headCut = (format == 1 ? 7 : 1) + static_cast<std::size_t>(pick(static_cast<int>(p.head.size()) - 8));
            cuts.push_back({headCut, -1, "inside the head"});
            cuts.push_back({lineEnds[0] + 1, 0, "right after the head"});
            const int r = pick(PER_SHARD);
            const std::size_t start = lineEnds[static_cast<std::size_t>(r)] + 1, end = lineEnds[static_cast<std::size_t>(r) + 1];
            cuts.push_back({start + 1 + static_cast<std::size_t>(pick(static_cast<int>(end - start) - 2)), r, "inside record " + std::to_string(r)});
            // A JSON record is whole with its closing brace, its comma aside; a CSV row only with its line end.
            const bool comma = whole[end - 1] == ',';
            cuts.push_back({end - 1, format == 0 && comma ? r + 1 : r, "in the last field of record " + std::to_string(r)});
            cuts.push_back({end, format == 0 ? r + 1 : r, "just before the line end of record " + std::to_string(r)});
            cuts.push_back({end + 1, r + 1, "right after record " + std::to_string(r)});
            if (format == 0) {
                cuts.push_back({whole.size() - 2, PER_SHARD, "inside the end"});
                cuts.push_back({whole.size() - 1, PER_SHARD, "before the last line end"});
            } else {
                cuts.push_back({whole.size() - 1, PER_SHARD - 1, "before the last line end"});
            }
            for (const Cut& c : cuts) {
                DamageRc* d = fresh("cut " + c.what, shard, format);
                const std::string& f = d->path[shard];
                d->text[shard] = whole.substr(0, c.at);
                if (c.kept < 0) {
                    const std::string why = format == 1 ? "the header line is cut short" : "not valid JSON records: ...";
                    d->mergeRefusal = "glim-tournament: '" + f + "': " + why;
                    d->resumeRefusal = "glim-tournament: --resume: '" + f + "': " + why;
                } else {
                    if (c.kept < PER_SHARD) d->mergeRefusal = MissingLine(PER_SHARD - c.kept, shard, format == 0 || c.kept > 0);
                    d->resumeKept = c.kept;
                }
            }
        }
    }
    // 5. A field of the run identity changed: in the JSON head, in one CSV row, in every CSV row.
    struct FieldRc {
        std::string field, value;
        std::string difference;   // as merge and --resume name it; empty: not part of the identity
    };
    const FieldRc fields[] = {
        {"version", "0.0.1", "played by version 0.0.1 and " + ProgramVersion()},
        {"options", OPTIONS_TEXT + " --repeat 2", "options '" + OPTIONS_TEXT + " --repeat 2' and '" + OPTIONS_TEXT + "'"},
        {"matches", "13", "13 and 12 matches"},
        {"shard", "shard", ""},
        {"date", "2001-01-01T00:00:00Z", ""},
    };
    for (const FieldRc& fr : fields) {
        for (int form = 0; form < 3; ++form) {   // JSON head, one CSV row, every CSV row
            DamageRc* d = fresh(fr.field + " changed " + (form == 0 ? "in the head" : form == 1 ? "in one row" : "in every row"),
                                0, form == 0 ? 0 : 1);
            const int k = d->damaged;
            const std::string& f = d->path[k];
            PiecesRc p = pieces(d);
            const int row = form == 1 ? pick(PER_SHARD) : -1;
            const int otherShard = k % SHARDS + 1;
            const std::string value = fr.field == "shard" ? std::to_string(otherShard) + "/3" : fr.value;
            SetRunField(p, fr.field, value, row);
            d->text[k] = Build(p);
            const std::string difference =
                fr.field == "shard" ? "shard " + value + " and " + std::to_string(k) + "/3" : fr.difference;
            if (form == 1 && fr.field != "date") {
                // The row that differs from the first row of its file.
                const std::string line = "line " + std::to_string((row == 0 ? 1 : row) + 2);
                d->mergeRefusal = "glim-tournament: '" + f + "': " + line + ": the record names another run than the file's first record";
                d->resumeRefusal = "glim-tournament: --resume: '" + f + "': " + line +
                                   ": the record names another run than the file's first record";
                continue;
            }
            if (fr.field == "date") continue;   // told, never compared: the reference
            d->resumeRefusal = "glim-tournament: --resume: '" + f + "' holds the records of another run (" + difference +
                               "); give the options it was played with";
            if (fr.field == "shard") continue;   // merge names the slices only to say what is missing
            // Merge holds every file against the first, and names the two runs in that order.
            const int against = k == 1 ? 2 : 1;
            const std::string theirs = fr.field == "version" ? "played by version " + ProgramVersion() + " and 0.0.1"
                                       : fr.field == "options" ? "options '" + OPTIONS_TEXT + "' and '" + OPTIONS_TEXT + " --repeat 2'"
                                                               : "12 and 13 matches";
            d->mergeRefusal = k == 1 ? "glim-tournament: '" + d->path[2] + "' holds matches of another run than '" + f + "' (" +
                                           difference + "); merge the files of one run"
                                     : "glim-tournament: '" + f + "' holds matches of another run than '" + d->path[against] +
                                           "' (" + theirs + "); merge the files of one run";
        }
    }
    // 6. The shard file of a run with one option changed, in the place of shard 2; and one of its
    // records among a CSV file's.
    for (std::size_t v = 0; v < std::size(VARIANTS); ++v) {
        for (int format = 0; format < 2; ++format) {
            DamageRc* d = fresh("the file of a run with " + VARIANTS[v].options[0] + " changed", 2, format);
            d->text[2] = variants[v][static_cast<std::size_t>(format)];
            const std::string& f = d->path[2];
            d->mergeRefusal = "glim-tournament: '" + f + "' holds matches of another run than '" + d->path[1] + "' (options '" +
                              OPTIONS_TEXT + "' and '" + VARIANTS[v].text + "'); merge the files of one run";
            d->resumeRefusal = "glim-tournament: --resume: '" + f + "' holds the records of another run (options '" +
                               VARIANTS[v].text + "' and '" + OPTIONS_TEXT + "'); give the options it was played with";
        }
        DamageRc* d = fresh("a record of a run with " + VARIANTS[v].options[0] + " changed", 2, 1);
        PiecesRc p = pieces(d);
        const PiecesRc theirs = Split(variants[v][1]);
        const int at = 1 + pick(PER_SHARD - 1);
        p.records[static_cast<std::size_t>(at)] = theirs.records[static_cast<std::size_t>(at)];
        d->text[2] = Build(p);
        const std::string line = "line " + std::to_string(at + 2);
        d->mergeRefusal = "glim-tournament: '" + d->path[2] + "': " + line + ": the record names another run than the file's first record";
        d->resumeRefusal = "glim-tournament: --resume: '" + d->path[2] + "': " + line +
                           ": the record names another run than the file's first record";
    }
    // 7. An index out of range: the run's number of matches, beyond it, negative.
    for (const int index : {MATCHES, MATCHES + 1, 1000, -1}) {
        for (int format = 0; format < 2; ++format) {
            DamageRc* d = fresh("index " + std::to_string(index), 0, format);
            PiecesRc p = pieces(d);
            const int at = pick(PER_SHARD);
            SetIndex(p, static_cast<std::size_t>(at), index);
            d->text[d->damaged] = Build(p);
            const std::string& f = d->path[d->damaged];
            std::string why = "match " + std::to_string(index) + " is not a match of its run (12 matches)";
            std::string resumeWhy = "match " + std::to_string(index) + " is not a match of this run (12 matches)";
            if (index < 0) {
                why = resumeWhy = isCsv(d) ? "line " + std::to_string(at + 2) + ": the field 'index' is not a valid number: '-1'"
                                           : "record -1: a match index is never negative";
            }
            d->mergeRefusal = "glim-tournament: '" + f + "': " + why;
            d->resumeRefusal = "glim-tournament: --resume: '" + f + "': " + resumeWhy;
        }
    }
    return cases;
}

TEST_F(RecordsDamage, MergeRefusesWithTheRightLineOrGivesTheReferenceInIndexOrder) {
    // The shards undamaged, in any mix of formats: the whole run.
    DamageRc clean;
    for (int k = 1; k <= SHARDS; ++k) {
        clean.text[k] = ref_->text[k][k % 2];
        clean.path[k] = FileName(k, k % 2 == 1);
    }
    clean.what = "no damage";
    CheckMerge(clean, *ref_);
    const std::vector<DamageRc> cases = Damages(*ref_, variant_);
    ASSERT_GT(cases.size(), 100u);
    for (const DamageRc& d : cases) {
        CheckMerge(d, *ref_);
        for (int k = 1; k <= SHARDS; ++k) std::remove(d.path[k].c_str());
    }
}

TEST_F(RecordsDamage, ResumeRefusesWithTheRightLineOrGivesTheWholeRunsOutputs) {
    for (const DamageRc& d : Damages(*ref_, variant_)) {
        CheckResume(d, *ref_);
        for (int k = 1; k <= SHARDS; ++k) std::remove(d.path[k].c_str());
    }
}

}  // namespace

// merge: the records of several files as one run. Nothing is counted twice, nothing of another
// run slips in, and what is missing is named.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {

struct ReadFileRc {
    std::string path;
    RecordFileRc file;
};

// Which slices of the run lack matches, as one line: "shard 3/3 (12 matches)" or, for a run that
// was not sharded, the first few missing matches.
std::string MissingText(const std::vector<int>& missing, int shardN, const std::set<int>& shardsGiven) {
    std::ostringstream text;
    text << missing.size() << (missing.size() == 1 ? " match is" : " matches are") << " missing";
    if (shardN > 1) {
        std::map<int, int> perShard;
        for (int index : missing) ++perShard[index % shardN + 1];
        const char* sep = ": ";
        for (const auto& [k, count] : perShard) {
            text << sep << "shard " << k << "/" << shardN << " (" << count << (count == 1 ? " match" : " matches")
                 << (shardsGiven.count(k) ? ", its file is incomplete)" : ", no file given)");
            sep = ", ";
        }
    } else {
        text << " (match " << missing[0];
        for (std::size_t i = 1; i < std::min<std::size_t>(missing.size(), 5); ++i) text << ", " << missing[i];
        text << (missing.size() > 5 ? ", ...)" : ")");
    }
    return text.str();
}

// Writes the records whole (after a merge) and the picture; 1 when an output failed.
int WriteWhole(const OptionsRc& o, const std::vector<MatchRecord>& records, const std::optional<RunIdentityRc>& run,
               const ResultsRc& results) {
    int status = 0;
    const std::pair<const std::string*, std::string> outputs[] = {
        {&o.csv, o.csv.empty() ? "" : RecordsToCsv(records, run)},
        {&o.json, o.json.empty() ? "" : RecordsToJson(records, run)},
        {&o.svg, o.svg.empty() ? "" : ResultsToSvg(results)}};
    for (const auto& [path, text] : outputs) {
        if (path->empty()) continue;
        OutputFile out(*path);
        std::string error;
        if (!out.Open(error)) {
            status = Fail(error, STATUS_OUTPUT_FAILED);
            continue;
        }
        out.Write(text);
        if (!out.Close(error)) status = Fail(error, STATUS_OUTPUT_FAILED);
    }
    return status;
}

}  // namespace

int Merge(const OptionsRc& o) {
    std::vector<ReadFileRc> files;
    for (const std::string& path : o.mergeFiles) {
        ReadFileRc f{path, {}};
        std::string text, error;
        if (!ReadTextFile(path, MAX_RECORD_FILE_BYTES, text, error) || !ReadRecordFile(text, f.file, error))
            return Fail("'" + path + "': " + error);
        files.push_back(std::move(f));
    }
    // The run: every file that names its run names the same one (the slice aside).
    const ReadFileRc* reference = nullptr;
    std::vector<std::string> unnamed;
    std::set<int> shardNs, shardsGiven;
    for (const ReadFileRc& f : files) {
        if (!f.file.run) {
            if (!f.file.records.empty()) unnamed.push_back("'" + f.path + "'");
            continue;
        }
        const RunIdentityRc& run = *f.file.run;
        shardNs.insert(run.shardN);
        shardsGiven.insert(run.shardK);
        if (reference == nullptr) {
            reference = &f;
            continue;
        }
        const RunIdentityRc& ref = *reference->file.run;
        if (ref.version != run.version || ref.options != run.options || ref.matches != run.matches)
            return Fail("'" + f.path + "' holds matches of another run than '" + reference->path + "' (" +
                        RunDifference(ref, run) + "); merge the files of one run");
    }
    if (!unnamed.empty()) {
        std::string list;
        for (const std::string& name : unnamed) list += (list.empty() ? "" : ", ") + name;
        WrErrorLine(std::string(PROGRAM) + ": warning: " + list + (unnamed.size() == 1 ? " carries" : " carry") +
                    " no run identity (written by sprt, or by an older " + PROGRAM +
                    "): its matches cannot be checked against the run's options");
    }
    // No match twice.
    std::map<int, const std::string*> seen;
    std::vector<MatchRecord> records;
    for (const ReadFileRc& f : files) {
        for (const MatchRecord& r : f.file.records) {
            const auto [at, isNew] = seen.emplace(r.index, &f.path);
            if (!isNew)
                return Fail("match " + std::to_string(r.index) + " is in '" + *at->second + "' and in '" + f.path +
                            "'; a match is counted once");
            if (reference != nullptr && r.index >= reference->file.run->matches)
                return Fail("'" + f.path + "': match " + std::to_string(r.index) + " is not a match of its run (" +
                            std::to_string(reference->file.run->matches) + " matches)");
            records.push_back(r);
        }
    }
    std::sort(records.begin(), records.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    // No match missing, unless the user asks for the table of what there is.
    std::optional<RunIdentityRc> run;
    if (reference != nullptr) {
        std::vector<int> missing;
        for (int i = 0; i < reference->file.run->matches; ++i)
            if (seen.count(i) == 0) missing.push_back(i);
        if (!missing.empty()) {
            const int shardN = shardNs.size() == 1 ? *shardNs.begin() : 1;
            const std::string text = MissingText(missing, shardN, shardsGiven);
            if (!o.allowPartial) return Fail(text + "; give every shard's file, or --allow-partial for the table of these");
            WrErrorLine(std::string(PROGRAM) + ": warning: " + text + "; the table holds only the matches given");
        }
        // The merged records are the run's whole (a later --resume completes what is missing).
        if (unnamed.empty()) {
            run = *reference->file.run;
            run->shardK = run->shardN = 1;
        }
    }
    const ResultsRc results = ComputeResults(records);
    // A gauntlet's files name its team in their run's options.
    const std::string gauntlet = reference != nullptr ? GauntletOfRun(reference->file.run->options) : "";
    int status = PrintTable(o, FormatResults(results) + (gauntlet.empty() ? "" : FormatGauntlet(results, gauntlet)));
    const int written = WriteWhole(o, records, run, results);
    return status != 0 ? status : written;
}

}  // namespace glim::tournament

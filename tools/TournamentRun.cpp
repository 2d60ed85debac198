// Playing a tournament, or one shard of it, or the matches a record file of its run lacks.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentHtml.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {

std::string NowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// The options that define the match list, in one form whatever way they were typed: the teams
// and arenas as chosen, the seeds, colours, self-play, repetitions and the kind of play. A drawing
// from a file is named with a check sum of its content, so that two hosts with different files of
// one name do not pass for one run.
std::string MatchListOptions(const OptionsRc& o, const std::vector<TeamEntry>& teams, const ScheduleRc& schedule) {
    std::string codes;
    for (int t : schedule.teams) codes += (codes.empty() ? "" : ",") + teams[static_cast<std::size_t>(t)].code;
    std::string text = "--teams " + ShellWord(codes);
    std::string builtIn;
    for (int a : schedule.arenas) {
        const ArenaEntry& arena = schedule.arenaList[static_cast<std::size_t>(a)];
        if (!arena.fromFile && !arena.generated) builtIn += (builtIn.empty() ? "" : ",") + arena.id;
    }
    if (!builtIn.empty()) text += " --arenas " + builtIn;
    for (int a : schedule.arenas) {
        const ArenaEntry& arena = schedule.arenaList[static_cast<std::size_t>(a)];
        if (!arena.fromFile) continue;
        std::uint32_t sum = 2166136261u;  // FNV-1a over the drawing's rows
        for (CARDINAL r = 0; r <= 2 * arena.conf.arenaHeight; ++r)
            for (CARDINAL c = 0; c <= 2 * arena.conf.arenaWidth; ++c)
                sum = (sum ^ static_cast<unsigned char>(arena.conf.arena[r][c])) * 16777619u;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", sum);
        text += " --arena-file " + ShellWord(arena.id) + " (drawing " + hex + ")";
    }
    // The generator's version fixes what the seeds draw.
    if (o.generated > 0)
        text += " --generated " + std::to_string(o.generated) + " (generator " + std::to_string(ARENA_GENERATOR_VERSION) + ")";
    if (o.seedList.empty()) {
        text += " --seeds " + std::to_string(o.seeds);
    } else {
        std::string seeds;
        for (CARDINAL seed : o.seedList) {
            if (!seeds.empty()) seeds += ',';
            seeds += std::to_string(seed);
        }
        text += " --seed-list " + seeds;
    }
    if (o.oneColour) text += " --one-colour";
    if (o.noSelf) text += " --no-self";
    if (o.repeat > 1) text += " --repeat " + std::to_string(o.repeat);
    if (o.realRandom) text += " --real-random";
    if (o.letters) text += " --letters";
    // A limit on the time of a call decides matches: records played under another one are not of
    // this run.
    if (o.moveTimeMs > 0) text += " --move-time " + Shortest(o.moveTimeMs);
    // So do the limits of a match (a match stopped at 10 s may end at 30 s); named when they are
    // not the defaults, so that the files of earlier runs keep their identity.
    if (o.timeLimit != OptionsRc{}.timeLimit) text += " --time-limit " + Shortest(o.timeLimit);
    if (o.memoryLimitMb != DEFAULT_MEMORY_LIMIT_MB) text += " --memory-limit " + std::to_string(o.memoryLimitMb);
    // Another build of a plugin team's library plays other matches.
    for (int t : schedule.teams) {
        const TeamEntry& team = teams[static_cast<std::size_t>(t)];
        if (!team.pluginSha256.empty()) text += " --plugin-sha256 " + ShellWord(team.code + "=" + team.pluginSha256);
    }
    // Last, so that the team is read back from the identity (GauntletOfRun).
    if (schedule.gauntlet >= 0) text += " --gauntlet " + ShellWord(teams[static_cast<std::size_t>(schedule.gauntlet)].code);
    return text;
}

RecordFormatEn FormatOfName(const std::string& path) {
    return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".csv" ? RecordFormatEn::CSV : RecordFormatEn::JSON;
}

// A descriptor closed when it goes out of scope.
struct OpenFdRc {
    int fd = -1;
    OpenFdRc() = default;
    OpenFdRc(const OpenFdRc&) = delete;
    OpenFdRc& operator=(const OpenFdRc&) = delete;
    ~OpenFdRc() {
        if (fd >= 0) ::close(fd);
    }
};

// What a match of the schedule is, as its record names it.
std::string MatchText(const MatchSpec& m, const std::vector<TeamEntry>& teams, const ScheduleRc& schedule) {
    return teams[static_cast<std::size_t>(m.white)].code + " against " + teams[static_cast<std::size_t>(m.black)].code +
           " on arena " + schedule.arenaList[static_cast<std::size_t>(m.arena)].id + ", seed " + std::to_string(m.seed) +
           (m.repetition > 0 ? ", repetition " + std::to_string(m.repetition) : "");
}

// Reads the file to resume: the records of this very run that it holds, each the very match of
// the schedule that its index names. The file is locked first, and `lock` keeps it so until the
// file has been written anew: two runs never resume one file at once. A file that does not exist
// yet, or is empty, is a run not started. A status after a refusal, with the message printed; -1
// when the run can go on.
int ReadResumed(const std::string& path, const RunIdentityRc& run, const std::vector<MatchSpec>& matches,
                const std::vector<TeamEntry>& teams, const ScheduleRc& schedule, RecordFileRc& file, bool& exists,
                OpenFdRc& lock) {
    file.format = FormatOfName(path);
    const std::string where = "--resume: '" + path + "'";
    lock.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    exists = lock.fd >= 0;
    if (!exists && errno == ENOENT) return -1;
    if (!exists) return Fail(where + ": cannot be read (" + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(lock.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(where + (S_ISDIR(st.st_mode) ? ": is a directory, not a file" : ": is not a file on disk"));
    std::string text, error;
    if (!LockOutput(lock.fd, path, error)) return Fail(error, STATUS_OUTPUT_FAILED);
    if (!ReadUpTo(lock.fd, MAX_RECORD_FILE_BYTES, true, text, error)) return Fail(where + ": " + error);
    if (text.empty()) {
        exists = false;
        return -1;
    }
    if (!ReadRecordFile(text, file, error)) return Fail(where + ": " + error);
    if (!file.run) {
        if (file.records.empty()) return -1;
        return Fail(where + " carries no run identity (written by sprt, or by an older " + PROGRAM +
                    "), so its matches cannot be told to be this run's");
    }
    if (!SameRun(*file.run, run)) {
        const RunIdentityRc& had = *file.run;
        std::string why = RunDifference(had, run);
        if (had.shardK != run.shardK || had.shardN != run.shardN)
            why = "shard " + std::to_string(had.shardK) + "/" + std::to_string(had.shardN) + " and " +
                  std::to_string(run.shardK) + "/" + std::to_string(run.shardN);
        return Fail(where + " holds the records of another run (" + why + "); give the options it was played with");
    }
    std::map<int, const MatchSpec*> ours;
    for (const MatchSpec& m : matches) ours.emplace(m.index, &m);
    std::set<int> seen;
    for (const MatchRecord& r : file.records) {
        if (!seen.insert(r.index).second) return Fail(where + " holds match " + std::to_string(r.index) + " twice");
        const auto it = ours.find(r.index);
        if (it == ours.end())
            return Fail(where + ": match " + std::to_string(r.index) + " is not a match of this run" +
                        (run.shardN > 1 && r.index < run.matches
                             ? "'s shard " + std::to_string(run.shardK) + "/" + std::to_string(run.shardN)
                             : " (" + std::to_string(run.matches) + " matches)"));
        const MatchSpec& m = *it->second;
        if (r.side[0].code != teams[static_cast<std::size_t>(m.white)].code ||
            r.side[1].code != teams[static_cast<std::size_t>(m.black)].code ||
            r.arena != schedule.arenaList[static_cast<std::size_t>(m.arena)].id || r.seed != m.seed ||
            r.repetition != m.repetition)
            return Fail(where + ": the record of match " + std::to_string(r.index) + " is not that match (" +
                        MatchText(m, teams, schedule) + ")");
    }
    return -1;
}

// The gauntlet team of the options, among the chosen teams, with an opponent. A status after a
// refusal, with the message printed; -1 when the run can go on.
int ChooseGauntlet(const OptionsRc& o, const std::vector<TeamEntry>& teams, ScheduleRc& schedule) {
    if (o.gauntlet.empty()) return -1;
    int index = 0;
    if (!FindTeam(teams, o.gauntlet, index))
        return Fail("--gauntlet: unknown team '" + o.gauntlet + "'; known: " + KnownTeams(teams));
    if (std::find(schedule.teams.begin(), schedule.teams.end(), index) == schedule.teams.end())
        return Fail("--gauntlet: team '" + o.gauntlet + "' is not among the chosen teams");
    if (schedule.teams.size() < 2) return Fail("--gauntlet: team '" + o.gauntlet + "' has no opponent among the chosen teams");
    schedule.gauntlet = index;
    return -1;
}

}  // namespace

int Run(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given) {
    std::vector<TeamEntry> teams;
    if (!GatherTeams(o, given, teams)) return STATUS_REFUSED;
    ScheduleRc schedule;
    if (const int refused = ChooseTeamsAndArenas(o, teams, schedule); refused >= 0) return refused;
    schedule.nbrSeeds = o.seeds;
    schedule.seedList = o.seedList;
    schedule.bothColours = !o.oneColour;
    schedule.selfPlay = !o.noSelf;
    schedule.repeat = o.repeat;
    if (const int refused = ChooseGauntlet(o, teams, schedule); refused >= 0) return refused;

    const std::vector<MatchSpec> all = BuildSchedule(schedule);
    const std::vector<MatchSpec> matches = o.shardN > 1 ? Shard(all, o.shardK, o.shardN) : all;
    RunIdentityRc run{ProgramVersion(), MatchListOptions(o, teams, schedule), o.shardK, o.shardN,
                      static_cast<int>(all.size()), NowUtc()};

    // 1. The records a resumed file holds already: those matches are not played again.
    RecordFileRc resumed;
    bool resumedExists = false;
    OpenFdRc resumedLock;
    if (!o.resume.empty()) {
        if (const int refused = ReadResumed(o.resume, run, matches, teams, schedule, resumed, resumedExists, resumedLock);
            refused >= 0)
            return refused;
        if (resumed.run) run.date = resumed.run->date;  // the run began then
        // --json or --csv may name the file too: it is then of that kind.
        const bool jsonNamesIt = !o.json.empty() && SameFile(o.json, o.resume);
        const bool csvNamesIt = !o.csv.empty() && SameFile(o.csv, o.resume);
        if (jsonNamesIt || csvNamesIt) {
            const RecordFormatEn named = jsonNamesIt ? RecordFormatEn::JSON : RecordFormatEn::CSV;
            if (resumedExists && named != resumed.format)
                return Fail("--resume: '" + o.resume + "' is not the kind of record file its option names");
            resumed.format = named;
        }
    }
    std::map<int, MatchRecord> kept;
    for (const MatchRecord& r : resumed.records) kept.emplace(r.index, r);
    if (o.checkOnly) {
        // Everything a run checks before it opens its outputs has passed.
        std::string text = "The options hold: " + std::to_string(all.size()) + (all.size() == 1 ? " match" : " matches");
        if (o.shardN > 1) text += ", shard " + std::to_string(o.shardK) + "/" + std::to_string(o.shardN) + " plays " + std::to_string(matches.size());
        if (!o.resume.empty()) text += ", " + std::to_string(kept.size()) + " of them in '" + o.resume + "' already";
        return PrintTable(o, text + "; nothing was played\n");
    }

    // 2. Every output is opened, and checked, before the first match: a bad path loses no work.
    std::vector<RecordOutputRc> outputs;
    const std::pair<const std::string*, RecordFormatEn> asked[] = {{&o.csv, RecordFormatEn::CSV},
                                                                   {&o.json, RecordFormatEn::JSON}};
    for (const auto& [path, format] : asked) {
        if (path->empty() || (!o.resume.empty() && SameFile(*path, o.resume))) continue;
        RecordOutputRc out{std::make_unique<OutputFile>(*path), format, false, false};
        std::string error;
        if (!out.file->Open(error)) return Fail(error, STATUS_OUTPUT_FAILED);
        out.file->KeepEnd(RecordFileEnd(format));
        out.file->Write(RecordFileHead(format, run));
        outputs.push_back(std::move(out));
    }
    if (!o.resume.empty()) {
        // The file is first written anew with the records it has (in one step, so that it is
        // never lost, and locked before it takes the old one's place), then grows as matches end.
        std::vector<MatchRecord> had;
        for (const auto& [index, r] : kept) had.push_back(r);
        std::string text = RecordFileHead(resumed.format, run);
        for (std::size_t i = 0; i < had.size(); ++i) text += RecordText(resumed.format, had[i], run, i == 0);
        RecordOutputRc out{std::make_unique<OutputFile>(o.resume), resumed.format, true, !had.empty()};
        out.file->KeepEnd(RecordFileEnd(resumed.format));
        std::string error;
        // A file that was not there must not be there when it takes its place: another run made it.
        if (!out.file->OpenReplacing(text, error, resumedLock.fd < 0)) return Fail(error, STATUS_OUTPUT_FAILED);
        ::close(resumedLock.fd);
        resumedLock.fd = -1;
        outputs.push_back(std::move(out));
        const std::size_t toPlay = matches.size() - had.size();
        WrErrorLine(std::string(PROGRAM) + ": --resume: '" + o.resume + "' kept " + std::to_string(had.size()) + " of the " +
                    std::to_string(matches.size()) + (matches.size() == 1 ? " match" : " matches") +
                    (o.shardN > 1 ? " of shard " + std::to_string(o.shardK) + "/" + std::to_string(o.shardN) : "") + ", " +
                    std::to_string(toPlay) + " to play");
    }
    std::unique_ptr<OutputFile> svg;
    if (!o.svg.empty()) {
        svg = std::make_unique<OutputFile>(o.svg);
        std::string error;
        if (!svg->Open(error)) return Fail(error, STATUS_OUTPUT_FAILED);
    }

    // 3. The matches. Records reach the outputs in match order: one that ends early waits for
    // those before it.
    RunConfRc conf = RunConfOf(o, teams, schedule);
    conf.progress = o.progress && ::isatty(STDERR_FILENO);
    std::vector<MatchSpec> toPlay;
    std::map<int, int> arenaOf;
    for (const MatchSpec& m : matches) {
        arenaOf[m.index] = m.arena;
        if (kept.count(m.index) == 0) toPlay.push_back(m);
    }
    std::map<int, MatchRecord> ended;      // records that wait for the ones before them
    std::vector<MatchRecord> notStarted;
    std::vector<MatchRecord> records;      // every record of the run, in match order
    std::size_t nextPlace = 0;
    auto emitReady = [&] {
        for (; nextPlace < matches.size(); ++nextPlace) {
            const int index = matches[nextPlace].index;
            const auto had = kept.find(index);
            const auto now = ended.find(index);
            if (had == kept.end() && now == ended.end()) return;
            const MatchRecord& r = had != kept.end() ? had->second : now->second;
            if (r.outcome != OutcomeEn::NOT_STARTED) {
                for (RecordOutputRc& out : outputs) {
                    if (out.resumed && had != kept.end()) continue;
                    out.file->Write(RecordText(out.format, r, run, !out.any));
                    out.any = true;
                }
                records.push_back(r);
            }
            if (now != ended.end()) ended.erase(now);
        }
    };
    emitReady();
    // A log (a shard's, say) gets a line of its own now and then, instead of the terminal's line.
    const bool logProgress = o.logProgressSeconds >= 0;
    if (logProgress) conf.progress = false;
    const auto started = std::chrono::steady_clock::now();
    auto lastLogged = started;
    std::size_t done = 0;
    auto logLine = [&] {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string text = "progress: " + std::to_string(done) + "/" + std::to_string(toPlay.size()) + " matches";
        if (!kept.empty() && done == 0) text += " (" + std::to_string(kept.size()) + " kept from '" + o.resume + "')";
        text += ", " + Fixed(elapsed, 1) + " s elapsed";
        if (done > 0 && done < toPlay.size())
            text += ", about " + Fixed(elapsed / static_cast<double>(done) * static_cast<double>(toPlay.size() - done), 1) + " s to go";
        WrErrorLine(text);
    };
    if (logProgress) logLine();
    RunMatches(conf, toPlay, [&](const MatchRecord& finished) {
        ++done;
        const auto now = std::chrono::steady_clock::now();
        if (logProgress && (done == toPlay.size() || std::chrono::duration<double>(now - lastLogged).count() >= o.logProgressSeconds)) {
            lastLogged = now;
            logLine();
        }
        MatchRecord r = finished;
        const ArenaEntry& arena = conf.arenas[static_cast<std::size_t>(arenaOf[r.index])];
        CompleteRecord(r, arena, o.letters, teams);
        if (r.outcome == OutcomeEn::NOT_STARTED) notStarted.push_back(r);
        ended.emplace(r.index, std::move(r));
        emitReady();
    });

    // 4. The ends of the files, the table and the picture.
    int status = 0;
    for (RecordOutputRc& out : outputs) {
        std::string error;
        const bool closed = out.file->Close(error);
        if (!closed) status = Fail(error, STATUS_OUTPUT_FAILED);
        if (out.resumed && closed) {
            // In match order again, the records it had among the ones it gained.
            const std::string text = resumed.format == RecordFormatEn::CSV ? RecordsToCsv(records, run) : RecordsToJson(records, run);
            if (!ReplaceFile(o.resume, text, error)) status = Fail(error, STATUS_OUTPUT_FAILED);
        }
    }
    const ResultsRc results = ComputeResults(records);
    if (o.shardN > 1) WrStr(("Shard " + std::to_string(o.shardK) + "/" + std::to_string(o.shardN) + ": ").c_str());
    // With the records on standard output, the table goes to standard error so the records stay
    // readable by a program.
    const std::string gauntlet =
        schedule.gauntlet < 0 ? "" : FormatGauntlet(results, teams[static_cast<std::size_t>(schedule.gauntlet)].code);
    if (const int printed = PrintTable(o, FormatResults(results) + gauntlet + NotAdmittedText()); printed != 0)
        status = printed;
    if (svg) {
        svg->Write(ResultsToSvg(results));
        std::string error;
        if (!svg->Close(error)) status = Fail(error, STATUS_OUTPUT_FAILED);
    }
    if (!o.html.empty()) {
        HtmlReportRc html{records, run, schedule.gauntlet < 0 ? "" : teams[static_cast<std::size_t>(schedule.gauntlet)].code,
                          {}, o.traces, {}};
        std::string error;
        if (!WriteHtmlReport(o.html, html, error)) status = Fail(error, STATUS_OUTPUT_FAILED);
    }
    if (!notStarted.empty()) {
        Fail(std::to_string(notStarted.size()) + " of " + std::to_string(matches.size()) +
             " matches could not be started (" + notStarted[0].message + "); they have no record" +
             (o.resume.empty() ? std::string() : ", a further --resume '" + o.resume + "' plays them"));
        if (status == STATUS_DONE) status = STATUS_NOT_STARTED;
    }
    return status;
}

}  // namespace glim::tournament

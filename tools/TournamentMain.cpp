// The command line of glim-tournament, arena files, and the three things it does: play a
// tournament (or one shard of it), replay one match, merge record files.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentSprt.h"

namespace glim::tournament {

void (*gInstallWindow)() = nullptr;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Two names of one file: the same words, or paths that lead to the same place ("-" is standard
// output, the same only as itself).
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a == "-" || b == "-") return false;
    std::error_code ea, eb;
    const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}

// The generator's state that a seed starts from: seeds with the same state play the same games.
CARDINAL SeedState(CARDINAL seed) { return seed == 0 ? 94 : seed % SEED_STATES; }

// A number of `unit` from `lo` to `hi`, said in the user's terms when it is not one. Not a number
// and the infinities are refused too: a limit that is not a number would be no limit at all.
CLI::Validator Within(double lo, double hi, const std::string& unit) {
    return CLI::Validator(
        [=](std::string& text) {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            const bool number = !text.empty() && end != nullptr && *end == '\0';
            if (number && std::isfinite(v) && v >= lo && v <= hi) return std::string();
            return "expected " + unit + " from " + Shortest(lo) + " to " + Shortest(hi) + ", got '" + text + "'";
        },
        unit + " from " + Shortest(lo) + " to " + Shortest(hi));
}

// What the sprt command refuses of its command line, as one line; empty when it can go on.
std::string RefusedForSprt(const CLI::App& app, const OptionsRc& o) {
    // The tournament's options that choose other matches than the pairs, or other outputs.
    const std::pair<const char*, const char*> notHere[] = {
        {"--teams", "the teams are --new and --base"},
        {"--shard", "a test stops at its verdict, it is not split into slices"},
        {"--resume", "a test stops at its verdict, it is not resumed"},
        {"--one-colour", "every pair plays its game with both colours"},
        {"--no-self", "the teams are --new and --base"},
        {"--repeat", "every pair plays a game of its own"},
        {"--seeds", "every pair plays a seed of its own"},
        {"--seed-list", "every pair plays a seed of its own"},
        {"--real-random", "the two matches of a pair play the same game"},
        {"--svg", "the test has no score matrix"}};
    for (const auto& [name, why] : notHere)
        if (app.count(name) > 0) return std::string(name) + " does not apply: " + why;
    const std::pair<const char*, double> elos[] = {{"--elo0", o.elo0}, {"--elo1", o.elo1}};
    for (const auto& [name, value] : elos)
        if (!(std::fabs(value) <= 1000))
            return std::string(name) + ": expected an Elo difference from -1000 to 1000, got '" +
                   app.get_subcommand("sprt")->get_option(name)->as<std::string>() + "'";
    if (!(o.elo0 < o.elo1))
        return "--elo0 must be below --elo1 (H0 says the new team is no better than elo0, H1 that it is elo1 better)";
    const std::pair<const char*, double> chances[] = {{"--alpha", o.alpha}, {"--beta", o.beta}};
    for (const auto& [name, value] : chances)
        if (!(value > 0 && value < 0.5))
            return std::string(name) + ": expected a chance above 0 and below 0.5, got '" +
                   app.get_subcommand("sprt")->get_option(name)->as<std::string>() + "'";
    if (o.sprtNew.empty() || o.sprtBase.empty()) return "--new and --base name the two teams";
    return "";
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, OptionsRc& o, std::string& message) {
    CLI::App app{"Plays many glim matches headless and in parallel, and ranks the teams.", PROGRAM};
    app.set_version_flag("--version", std::string(PROGRAM) + " " + ProgramVersion());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    o.jobs = static_cast<int>(cores);
    std::string shard;

    app.add_option("--plugin", o.plugins,
                   "A plugin team: a shared library built against the team headers, FILE[=CODE[:SUFFIX]] (may be repeated)");
    app.add_option("--plugin-sha256", o.pluginSha256, "CODE=HEX: the SHA-256 a plugin team's library must have (may be repeated)");
    app.add_option("--program", o.programs,
                   "A team program speaking the team protocol, 'COMMAND'=CODE (e.g. 'python3 myteam.py'=MINE; may be repeated)");
    app.add_option("--plugins-dir", o.pluginsDir,
                   "A folder of plugin teams, every *.so in it a team coded by its file name; a library that is not a "
                   "team is listed under the table as not admitted, and the tournament goes on");
    app.add_option("--gauntlet", o.gauntlet, "Only the matches of this team (code or name) against every other chosen team");
    app.add_option("--teams", o.teams, "Teams by code or name, comma-separated (default: every built team)")->delimiter(',');
    app.add_option("--arenas", o.arenas, "Built-in arenas 0..3, comma-separated (default: all four, unless --arena-file or --generated)")
        ->delimiter(',')
        ->check(CLI::Range(0, 3));
    app.add_option("--arena-file", o.arenaFiles, "An arena drawing in a text file (may be repeated)");
    app.add_option("--generated", o.generated, "Generated arenas gen:1..gen:N of 10 x 20 cells, after the others")
        ->check(CLI::Range(1, 1000));
    app.add_flag("--letters", o.letters, "The letters of arena files place players and elements (plElFromInput)");
    auto* seeds = app.add_option("--seeds", o.seeds, "Seeds per arena: its game number, then derived ones")
                      ->check(CLI::Range(1, static_cast<int>(SEED_STATES)));
    app.add_option("--seed-list", o.seedList, "The seeds of every arena, comma-separated")->delimiter(',')->excludes(seeds);
    app.add_flag("--one-colour", o.oneColour, "Each pairing once (the first-named team plays white)");
    app.add_flag("--no-self", o.noSelf, "No team plays against itself");
    app.add_option("--repeat", o.repeat, "Play every match this many times")->check(CLI::Range(1, 1000));
    app.add_flag("--real-random", o.realRandom, "Real random play (matches cannot be replayed)");
    app.add_option("--jobs,-j", o.jobs, "Matches played at once (default: the number of cores)")->check(CLI::Range(1, 256));
    app.add_option("--time-limit", o.timeLimit, "Seconds a match may take before it is stopped")
        ->check(Within(0.01, 86400.0, "seconds"));
    app.add_option("--memory-limit", o.memoryLimitMb, "Megabytes of memory a match may allocate (default 512)")
        ->check(CLI::Range(16, 1 << 20));
    app.add_option("--move-time", o.moveTimeMs,
                   "Milliseconds of processor time one behaviour call may take; a slower call forfeits the match")
        ->check(Within(1.0, 600000.0, "milliseconds"));
    app.add_option("--csv", o.csv, "Write one record per match as CSV to this file (- for standard output)");
    app.add_option("--json", o.json, "Write one record per match as JSON to this file (- for standard output)");
    app.add_option("--svg", o.svg, "Draw the score matrix and the Elo estimates into this SVG file");
    app.add_option("--shard", shard, "Play slice K of N of the tournament (K/N); needs --json (or --csv, --resume)");
    app.add_option("--resume", o.resume,
                   "Play only the matches missing from this record file of the same run, and complete it");
    bool noProgress = false;
    app.add_flag("--no-progress", noProgress, "No progress line, even on a terminal");

    CLI::App* replay = app.add_subcommand("replay", "Replay one match with the full report (and the window)");
    replay->add_option("--plugin", o.plugins, "A plugin team's library, FILE[=CODE[:SUFFIX]] (may be repeated)");
    replay->add_option("--plugin-sha256", o.pluginSha256, "CODE=HEX: the SHA-256 a plugin team's library must have (may be repeated)");
    replay->add_option("--program", o.programs, "A team program, 'COMMAND'=CODE (may be repeated)");
    replay->add_option("--white", o.white, "White team (code or name)")->required();
    replay->add_option("--black", o.black, "Black team (code or name)")->required();
    replay->add_option("--arena", o.arena, "Built-in arena 0..3, an arena file, or gen:SEED[:HxW]")->required();
    replay->add_option("--generator", o.generator,
                       "The version of the generator that drew a generated arena; another version is refused");
    replay->add_option("--seed", o.seed, "The seed (default: the arena's game number)");
    replay->add_flag("--letters", o.letters, "The arena file's letters place players and elements");
    replay->add_flag("--headless", o.headless, "No window, no wait at the end");
    replay->add_flag("--real-random", o.realRandom, "Real random play");

    CLI::App* merge = app.add_subcommand("merge", "Combine record files (JSON or CSV) into one standings table");
    merge->add_option("files", o.mergeFiles, "Record files written with --json or --csv")->required()->check(CLI::ExistingFile);
    merge->add_option("--csv", o.csv, "Write the combined records as CSV");
    merge->add_option("--json", o.json, "Write the combined records as JSON");
    merge->add_option("--svg", o.svg, "Draw the score matrix and the Elo estimates into this SVG file");
    merge->add_flag("--allow-partial", o.allowPartial, "Print the table although matches of the run are missing");
    CLI::App* arena = app.add_subcommand("arena", "Print the drawing of a generated arena, as an arena file holds it");
    arena->add_option("--generate", o.generateSeed, "The seed, 1..4294967295")
        ->required()
        ->check(CLI::Range(CARDINAL{1}, CARDINAL{GEN_MAX_SEED}));
    arena->add_option("--height", o.generateHeight, "Cell rows (default 10)")
        ->check(CLI::Range(GEN_MIN_HEIGHT, CARDINAL{MAX_ARENA_HEIGHT}));
    arena->add_option("--width", o.generateWidth, "Cell columns (default 20)")
        ->check(CLI::Range(GEN_MIN_WIDTH, CARDINAL{MAX_ARENA_WIDTH}));
    CLI::App* sprt = app.add_subcommand(
        "sprt", "Pairs of a new team against a base team (one game, colours swapped) until a sequential probability "
                "ratio test decides whether the new team is the stronger");
    sprt->fallthrough();
    sprt->add_option("--new", o.sprtNew, "The new team (code or name)")->required();
    sprt->add_option("--base", o.sprtBase, "The base team it is held against (code or name)")->required();
    sprt->add_option("--elo0", o.elo0, "H0: the new team is this many Elo ahead (default 0)");
    sprt->add_option("--elo1", o.elo1, "H1: the new team is this many Elo ahead (default 10)");
    sprt->add_option("--alpha", o.alpha, "The chance to accept H1 when H0 holds (default 0.05)");
    sprt->add_option("--beta", o.beta, "The chance to accept H0 when H1 holds (default 0.05)");
    sprt->add_option("--max-pairs", o.maxPairs, "Pairs played at most without a verdict (default 1000)")
        ->check(CLI::Range(1, 100000));
    sprt->footer("The pairs cycle through the arenas that --arenas, --arena-file, --letters and --generated choose; --plugin, -j, "
                 "--time-limit, --memory-limit, --move-time, --csv and --json apply as in a tournament.\n"
                 "Exit status: 0 H1 accepted, 4 H0 accepted, 5 no verdict within --max-pairs; 1 an output could not "
                 "be written, 2 a refused command line, 3 matches could not be started.");
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int status = app.exit(e, out, err);
        message = out.str() + err.str();
        return status == 0 ? STATUS_DONE : STATUS_REFUSED;
    }
    o.progress = !noProgress;
    if (replay->parsed()) o.command = OptionsRc::CommandEn::REPLAY;
    if (merge->parsed()) o.command = OptionsRc::CommandEn::MERGE;
    if (arena->parsed()) o.command = OptionsRc::CommandEn::ARENA;
    if (sprt->parsed()) {
        o.command = OptionsRc::CommandEn::SPRT;
        if (const std::string refused = RefusedForSprt(app, o); !refused.empty()) {
            message = std::string(PROGRAM) + ": sprt: " + refused + "\n";
            return STATUS_REFUSED;
        }
    }
    if (!shard.empty() && !ParseShard(shard, o.shardK, o.shardN)) {
        message = std::string(PROGRAM) + ": --shard: expected K/N with 1 <= K <= N, got '" + shard + "'\n";
        return STATUS_REFUSED;
    }
    if (o.shardN > 1 && o.json.empty() && o.csv.empty() && o.resume.empty()) {
        message = std::string(PROGRAM) + ": --shard: the records of a shard must be kept, give --json FILE\n";
        return STATUS_REFUSED;
    }
    // The same arena or seed twice would play every match of it twice and count it twice.
    for (std::size_t i = 0; i < o.arenas.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (o.arenas[i] == o.arenas[j]) {
                message = std::string(PROGRAM) + ": --arenas: arena " + std::to_string(o.arenas[i]) + " is given twice\n";
                return STATUS_REFUSED;
            }
        }
    }
    for (std::size_t i = 0; i < o.arenaFiles.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (SameFile(o.arenaFiles[i], o.arenaFiles[j])) {
                message = std::string(PROGRAM) + ": --arena-file: '" + o.arenaFiles[i] + "' is given twice\n";
                return STATUS_REFUSED;
            }
        }
    }
    for (std::size_t i = 0; i < o.seedList.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (SeedState(o.seedList[i]) == SeedState(o.seedList[j])) {
                message = std::string(PROGRAM) + ": --seed-list: seeds " + std::to_string(o.seedList[j]) + " and " +
                          std::to_string(o.seedList[i]) + " play the same games (the generator has " +
                          std::to_string(SEED_STATES) + " states)\n";
                return STATUS_REFUSED;
            }
        }
    }
    // Two outputs into one file would leave neither readable.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--csv", &o.csv}, {"--json", &o.json}, {"--svg", &o.svg}};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (!outputs[i].second->empty() && !outputs[j].second->empty() &&
                SameFile(*outputs[i].second, *outputs[j].second)) {
                message = std::string(PROGRAM) + ": " + outputs[j].first + " and " + outputs[i].first + " name the same file '" +
                          *outputs[i].second + "'\n";
                return STATUS_REFUSED;
            }
        }
    }
    if (!o.resume.empty() && (o.resume == "-" || (!o.svg.empty() && SameFile(o.svg, o.resume)))) {
        message = std::string(PROGRAM) + ": --resume: needs a record file of its own, not '" + o.resume + "'\n";
        return STATUS_REFUSED;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Arena files.

bool LoadArenaFile(const std::string& path, bool plElFromInput, ArenaEntry& arena, std::string& error) {
    const std::string where = "arena file '" + path + "': ";
    // A drawing is at most 21 lines of 41 characters; anything much bigger is not one. No more
    // than that is read, so that a device or a FIFO that never ends is refused like a large file.
    constexpr std::size_t MAX_FILE_BYTES = 4096;
    std::string text;
    if (!ReadTextFile(path, MAX_FILE_BYTES, text, error)) {
        const bool tooLarge = text.size() > MAX_FILE_BYTES;
        error = where + (tooLarge ? "is too large for a drawing (at most " + std::to_string(2 * MAX_ARENA_HEIGHT + 1) +
                                        " lines of " + std::to_string(2 * MAX_ARENA_WIDTH + 1) + " characters)"
                                  : error);
        return false;
    }
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') continue;
        if (c < 0x20 || c == 0x7f) {
            error = where + "is not a text file";
            return false;
        }
    }
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a file with DOS line ends
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    if (rows.empty()) {
        error = where + "holds no drawing";
        return false;
    }
    const std::size_t width = rows[0].size();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() != width) {
            error = where + "is ragged: line " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) +
                    " characters, line 1 has " + std::to_string(width);
            return false;
        }
    }
    if (rows.size() > 2 * MAX_ARENA_HEIGHT + 1 || width > 2 * MAX_ARENA_WIDTH + 1) {
        error = where + "is too large: " + std::to_string(rows.size()) + " lines of " + std::to_string(width) +
                " characters, at most " + std::to_string(2 * MAX_ARENA_HEIGHT + 1) + " lines of " +
                std::to_string(2 * MAX_ARENA_WIDTH + 1) + " (10 by 20 cells)";
        return false;
    }
    if (rows.size() < 3 || width < 3 || rows.size() % 2 == 0 || width % 2 == 0) {
        error = where + "a drawing has an odd number of lines and of characters per line, at least 3 of each (" +
                std::to_string(rows.size()) + " lines of " + std::to_string(width) + " characters here)";
        return false;
    }
    arena = ArenaEntry{};
    arena.id = path;
    arena.fromFile = true;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < width; ++c) arena.conf.arena[r][c] = rows[r][c];
    arena.conf.arenaHeight = static_cast<CARDINAL>((rows.size() - 1) / 2);
    arena.conf.arenaWidth = static_cast<CARDINAL>((width - 1) / 2);
    arena.conf.plElFromInput = plElFromInput;
    // A drawing carries no game number; game 1 is the first seed of every arena file.
    arena.conf.gameNbr = 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The program.

namespace {

bool FindTeam(const std::vector<TeamEntry>& teams, const std::string& what, int& index) {
    const std::string key = Lower(what);
    for (std::size_t i = 0; i < teams.size(); ++i) {
        const TeamEntry& t = teams[i];
        if (Lower(t.code) == key || Lower(t.name) == key ||
            (t.builtIn >= 0 && key == std::to_string(t.builtIn))) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::string KnownTeams(const std::vector<TeamEntry>& teams) {
    std::string s;
    for (const TeamEntry& t : teams) s += (s.empty() ? "" : ", ") + t.code + " (" + t.name + ")";
    return s;
}

int Fail(const std::string& text, int status = STATUS_REFUSED) {
    WrErrorLine(std::string(PROGRAM) + ": " + text);
    return status;
}

// The largest record file read: some hundreds of bytes a match, for the largest tournaments
// anyone plays; a source that goes on beyond it is not a record file.
constexpr std::size_t MAX_RECORD_FILE_BYTES = std::size_t{1} << 30;

std::string NowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// The table goes to standard output unless the records do; it is checked like every output.
int PrintTable(const OptionsRc& o, const std::string& table) {
    if (o.csv == "-" || o.json == "-") {
        WrErrorLine(table.substr(0, table.size() - (table.empty() ? 0 : 1)));
        return STATUS_DONE;
    }
    WrStr(table.c_str());
    FlushConsole();
    if (ConsoleFailure() == 0) return STATUS_DONE;
    return Fail(std::string("cannot write the table to standard output (") + std::strerror(ConsoleFailure()) + ")",
                STATUS_OUTPUT_FAILED);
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

// The libraries of --plugins-dir that did not become teams, one line each ("FILE: reason"), for
// the lines under the table.
std::vector<std::string> gNotAdmitted;

// The libraries of a class's folder, each a team under its file's code, in name order. A library
// that cannot be a team is not admitted: the others play.
void GatherFolder(const std::string& folder, double seconds, std::vector<TeamEntry>& teams) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".so") files.push_back(e.path().string());
    if (ec) {
        gNotAdmitted.push_back(folder + ": " + ec.message());
        return;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const std::string shown = std::filesystem::path(file).filename().string();
        PluginRequestRc request;
        request.file = file;
        TeamEntry entry;
        std::string error;
        if (!LoadPluginTeam(request, entry, error, seconds)) {
            // "plugin 'PATH' is not a team: ..." without the path, which the line starts with, and
            // the library named as the folder names it wherever the loader named it.
            const std::string prefix = "plugin '" + file + "' ";
            std::string why = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
            const std::string resolved = std::filesystem::weakly_canonical(file, ec).string();
            for (std::size_t at = why.find(resolved); !resolved.empty() && at != std::string::npos;
                 at = why.find(resolved, at + file.size()))
                why.replace(at, resolved.size(), file);
            gNotAdmitted.push_back(shown + ": " + why);
            continue;
        }
        const auto taken = std::find_if(teams.begin(), teams.end(), [&](const TeamEntry& t) {
            return Lower(t.code) == Lower(entry.code) || Lower(t.name) == Lower(entry.code) ||
                   Lower(t.name) == Lower(entry.name) || Lower(t.code) == Lower(entry.name);
        });
        if (taken != teams.end()) {
            gNotAdmitted.push_back(shown + ": its code '" + entry.code + "' or its team name '" + entry.name +
                                   "' is already taken by " + taken->code + " (" + taken->name + ")");
            continue;
        }
        teams.push_back(entry);
    }
}

// The lines under the table that name the libraries of the folder that do not play.
std::string NotAdmittedText() {
    if (gNotAdmitted.empty()) return "";
    std::string text = "\nNot admitted (" + std::to_string(gNotAdmitted.size()) + "):\n";
    for (const std::string& line : gNotAdmitted) text += "  " + line + "\n";
    return text;
}

// The team programs of --program after the other teams; FALSE after a refused one, with the
// message printed.
bool GatherPrograms(const OptionsRc& o, std::vector<TeamEntry>& teams) {
    for (const std::string& text : o.programs) {
        ProgramRequestRc request;
        std::string error;
        TeamEntry entry;
        if (!ParseProgramRequest(text, request, error) ||
            !LoadProgramTeam(request, entry, error, std::clamp(o.timeLimit, 1.0, PLUGIN_PROBE_SECONDS))) {
            Fail(error);
            return false;
        }
        for (const TeamEntry& t : teams) {
            if (Lower(t.code) == Lower(entry.code) || Lower(t.name) == Lower(entry.code) ||
                Lower(t.name) == Lower(entry.name) || Lower(t.code) == Lower(entry.name)) {
                Fail("program '" + request.command + "': its code '" + entry.code + "' or its team name '" + entry.name +
                     "' is already taken by " + t.code + " (" + t.name + "); give it another code, or rename the team");
                return false;
            }
        }
        teams.push_back(entry);
    }
    return true;
}

// The built teams (or the ones a test brings) followed by the plugin teams; FALSE after a refused
// plugin, with the message printed. A library may be given twice under two codes (two copies of
// it play, sharing nothing), not twice under one.
bool GatherTeams(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given, std::vector<TeamEntry>& teams) {
    teams = given ? *given : BuiltTeams();
    std::vector<PluginRequestRc> requests;
    for (const std::string& text : o.plugins) {
        PluginRequestRc request;
        std::string error;
        if (!ParsePluginRequest(text, request, error)) {
            Fail(error);
            return false;
        }
        requests.push_back(request);
    }
    // The expected content of a library, by the code its team has (any case).
    std::map<std::string, std::pair<std::string, std::string>> expected;  // lower-case code: the code, the hash
    for (const std::string& text : o.pluginSha256) {
        std::string code, sha256, error;
        if (!ParsePluginSha256(text, code, sha256, error)) {
            Fail(error);
            return false;
        }
        if (!expected.emplace(Lower(code), std::make_pair(code, sha256)).second) {
            Fail("--plugin-sha256: the code '" + code + "' is given twice");
            return false;
        }
    }
    std::set<std::string> used;
    for (PluginRequestRc& request : requests) {
        // A library's own code is its file's, the links to it followed (as the loader names it).
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::canonical(request.file, ec);
        const std::string code = !request.code.empty() ? request.code : PluginFileCode(ec ? request.file : file.string());
        const auto hash = expected.find(Lower(code));
        if (hash != expected.end()) {
            request.sha256 = hash->second.second;
            used.insert(hash->first);
        }
    }
    for (const auto& [key, given] : expected) {
        if (used.count(key) == 0) {
            Fail("--plugin-sha256: no --plugin has the code '" + given.first + "'");
            return false;
        }
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string& path = requests[i].file;
        TeamEntry entry;
        std::string error;
        // Loading and filling a team may take as long as a match, at most the usual while (and
        // at least a second, which loading a library can take on a busy machine).
        if (!LoadPluginTeam(requests[i], entry, error, std::clamp(o.timeLimit, 1.0, PLUGIN_PROBE_SECONDS))) {
            Fail(error);
            return false;
        }
        for (const TeamEntry& t : teams) {
            if (!t.plugin.empty() && t.plugin == entry.plugin && Lower(t.code) == Lower(entry.code)) {
                Fail("plugin '" + path + "' is given twice");
                return false;
            }
            if (Lower(t.code) == Lower(entry.code) || Lower(t.name) == Lower(entry.code) ||
                Lower(t.name) == Lower(entry.name) || Lower(t.code) == Lower(entry.name)) {
                Fail("plugin '" + o.plugins[i] + "': its code '" + entry.code + "' or its team name '" + entry.name +
                     "' is already taken by " + t.code + " (" + t.name + "); rename the library or the team, or give it a code of its own (FILE=CODE)");
                return false;
            }
        }
        teams.push_back(entry);
    }
    if (!o.pluginsDir.empty()) GatherFolder(o.pluginsDir, std::clamp(o.timeLimit, 1.0, PLUGIN_PROBE_SECONDS), teams);
    return GatherPrograms(o, teams);
}

// The replay command of a record on its arena, with the plugins its teams come from and the
// content each library must have; empty for a team that only a test program has.
std::string ReplayOf(const MatchRecord& r, const ArenaEntry& arena, bool letters, const std::vector<TeamEntry>& teams) {
    std::vector<std::string> plugins, hashes, programs;
    for (const SideRc& side : r.side) {
        for (const TeamEntry& t : teams) {
            if (t.code != side.code) continue;
            if (!t.program.empty()) {
                const std::string word = t.program + "=" + t.code;
                if (std::find(programs.begin(), programs.end(), word) == programs.end()) programs.push_back(word);
                continue;
            }
            if (t.builtIn < 0 && t.plugin.empty()) return "";
            const std::string word = t.pluginWord.empty() ? t.plugin : t.pluginWord;
            if (!t.plugin.empty() && std::find(plugins.begin(), plugins.end(), word) == plugins.end()) {
                plugins.push_back(word);
                if (!t.pluginSha256.empty()) hashes.push_back(t.code + "=" + t.pluginSha256);
            }
        }
    }
    return ReplayCommandOf(r, arena, letters, plugins, hashes, programs);
}

// What the runner adds to a record of a match that has ended: the command that replays it, and on
// each side the library a plugin team comes from, with its content. A tournament and a sequential
// test keep the same records.
void CompleteRecord(MatchRecord& r, const ArenaEntry& arena, bool letters, const std::vector<TeamEntry>& teams) {
    r.replay = ReplayOf(r, arena, letters, teams);
    for (SideRc& side : r.side) {
        for (const TeamEntry& t : teams) {
            if (t.code != side.code) continue;
            side.plugin = t.plugin;
            side.pluginSha256 = t.pluginSha256;
            side.program = t.program;
            side.programSha256 = t.programSha256;
        }
    }
}

TeamRc RecordOf(const TeamEntry& e) {
    TeamRc team{};
    if (e.builtIn >= 0 && frontend::gTeams[static_cast<std::size_t>(e.builtIn)]) return *frontend::gTeams[static_cast<std::size_t>(e.builtIn)];
    if (e.init != nullptr) e.init(team);
    return team;
}

int Replay(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given) {
    // The match runs as `glim` runs one: the front end's set-up with the real keyboard, its game
    // mode (with GLIM_MODE applied), the stopwatch and the time line.
    frontend::InitFrontEnd();
    gFrontEndReady = true;
    std::string error;
    GameModeRc mode = frontend::mode;
    if (!frontend::ApplyModeOverrides(std::getenv("GLIM_MODE"), mode, error)) return Fail(error);
    std::vector<TeamEntry> teams;
    if (!GatherTeams(o, given, teams)) return STATUS_REFUSED;
    int white = 0, black = 0;
    if (!FindTeam(teams, o.white, white)) return Fail("unknown team '" + o.white + "'; known: " + KnownTeams(teams));
    if (!FindTeam(teams, o.black, black)) return Fail("unknown team '" + o.black + "'; known: " + KnownTeams(teams));
    if (o.generator && !IsGeneratedArenaWord(o.arena))
        return Fail("--generator: only a generated arena (gen:SEED) comes from the generator, not '" + o.arena + "'");
    ArenaEntry arena;
    const bool builtIn = o.arena.size() == 1 && o.arena[0] >= '0' && o.arena[0] <= '3';
    if (builtIn) {
        arena.id = o.arena;
        arena.conf = frontend::arenas[static_cast<CARDINAL>(o.arena[0] - '0')];
    } else if (IsGeneratedArenaWord(o.arena)) {
        GeneratedArenaRc generated;
        if (!ParseGeneratedArena(o.arena, generated, error)) return Fail("--arena: " + error);
        if (o.generator && *o.generator != ARENA_GENERATOR_VERSION)
            return Fail("--generator: the match was played on " + o.arena + " as generator version " +
                        std::to_string(*o.generator) + " draws it; this program draws version " +
                        std::to_string(ARENA_GENERATOR_VERSION) + ", another maze: replay it with the program that played it");
        arena = GenerateArena(generated);
    } else if (!LoadArenaFile(o.arena, o.letters, arena, error)) {
        return Fail(error);
    }
    GameConfRc conf = arena.conf;
    if (o.seed) conf.gameNbr = *o.seed;
    mode.realRandom = o.realRandom;
    if (o.headless) {
        mode.dontShowGUI = true;
        mode.dontPushEnterToFinish = true;
    } else if (gInstallWindow != nullptr) {
        gInstallWindow();
    }
    const TeamRc w = RecordOf(teams[static_cast<std::size_t>(white)]);
    const TeamRc b = RecordOf(teams[static_cast<std::size_t>(black)]);
    StartChrono();
    const ChronoMark start = ChronoStartMark();
    PlayGLIM(conf, mode, w, b);
    WrStr("Time : ");
    WrReal(SecondsSince(start), 2);
    WrStr("seconds.");
    WrLn();
    FlushConsole();
    return STATUS_DONE;
}

// ---------------------------------------------------------------------------------------------
// Merge: the records of several files as one run. Nothing is counted twice, nothing of another
// run slips in, and what is missing is named.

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

// One line that tells how two runs differ.
std::string RunDifference(const RunIdentityRc& a, const RunIdentityRc& b) {
    if (a.version != b.version) return "played by version " + a.version + " and " + b.version;
    if (a.options != b.options) return "options '" + a.options + "' and '" + b.options + "'";
    return std::to_string(a.matches) + " and " + std::to_string(b.matches) + " matches";
}

std::string GauntletOfRun(const std::string& options);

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

// ---------------------------------------------------------------------------------------------
// Playing a tournament.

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
        for (CARDINAL seed : o.seedList) seeds += (seeds.empty() ? "" : ",") + std::to_string(seed);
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
    // Another build of a plugin team's library plays other matches.
    for (int t : schedule.teams) {
        const TeamEntry& team = teams[static_cast<std::size_t>(t)];
        if (!team.pluginSha256.empty()) text += " --plugin-sha256 " + ShellWord(team.code + "=" + team.pluginSha256);
    }
    // Last, so that the team is read back from the identity (GauntletOfRun).
    if (schedule.gauntlet >= 0) text += " --gauntlet " + ShellWord(teams[static_cast<std::size_t>(schedule.gauntlet)].code);
    return text;
}

// The gauntlet team's code in the options of a run identity; empty when the run is no gauntlet.
std::string GauntletOfRun(const std::string& options) {
    const std::string key = " --gauntlet ";
    const std::size_t at = options.rfind(key);
    if (at == std::string::npos) return "";
    const std::string word = options.substr(at + key.size());
    std::string code;
    if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
        // Undoes ShellWord: a quote inside is written '\''.
        const std::string inner = word.substr(1, word.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner.compare(i, 4, "'\\''") == 0) {
                code += '\'';
                i += 3;
            } else {
                code += inner[i];
            }
        }
    } else {
        code = word;
    }
    // Only the word ShellWord makes of a code ends the options: anything else is no gauntlet.
    return !code.empty() && ShellWord(code) == word ? code : "";
}

// A record output of the run: a file that takes every record in match order as its match ends.
// The file being resumed takes only the records it lacks, after those it has (it is rewritten in
// match order when the run ends).
struct RecordOutputRc {
    std::unique_ptr<OutputFile> file;
    RecordFormatEn format = RecordFormatEn::JSON;
    bool resumed = false;
    bool any = false;          // a record is in it
};

RecordFormatEn FormatOfName(const std::string& path) {
    return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".csv" ? RecordFormatEn::CSV : RecordFormatEn::JSON;
}

// Reads the file to resume: the records of this very run that it holds. A file that does not exist
// yet is a run not started. FALSE with the message printed.
bool ReadResumed(const std::string& path, const RunIdentityRc& run, const std::vector<MatchSpec>& matches,
                 RecordFileRc& file, bool& exists) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    file.format = FormatOfName(path);
    if (!exists) return true;
    std::string text, error;
    if (!ReadTextFile(path, MAX_RECORD_FILE_BYTES, text, error) || !ReadRecordFile(text, file, error)) {
        Fail("--resume: '" + path + "': " + error);
        return false;
    }
    if (!file.run) {
        if (file.records.empty()) return true;
        Fail("--resume: '" + path + "' carries no run identity (written by sprt, or by an older " + PROGRAM +
             "), so its matches cannot be told to be this run's");
        return false;
    }
    if (!SameRun(*file.run, run)) {
        const RunIdentityRc& had = *file.run;
        std::string why = RunDifference(had, run);
        if (had.shardK != run.shardK || had.shardN != run.shardN)
            why = "shard " + std::to_string(had.shardK) + "/" + std::to_string(had.shardN) + " and " +
                  std::to_string(run.shardK) + "/" + std::to_string(run.shardN);
        Fail("--resume: '" + path + "' holds the records of another run (" + why + "); give the options it was played with");
        return false;
    }
    std::set<int> ours, seen;
    for (const MatchSpec& m : matches) ours.insert(m.index);
    for (const MatchRecord& r : file.records) {
        if (!seen.insert(r.index).second) {
            Fail("--resume: '" + path + "' holds match " + std::to_string(r.index) + " twice");
            return false;
        }
        if (ours.count(r.index) == 0) {
            Fail("--resume: '" + path + "': match " + std::to_string(r.index) + " is not a match of this run");
            return false;
        }
    }
    return true;
}

// The teams and arenas the options choose, into `schedule`: the teams by code or name (every
// team when none is named), the built-in arenas and the arena files, each file held against the
// drawing checks for every pattern of kinds the chosen teams bring. A status (STATUS_...) after a
// refusal, with the message printed; -1 when the run can go on.
int ChooseTeamsAndArenas(const OptionsRc& o, const std::vector<TeamEntry>& teams, ScheduleRc& schedule) {
    if (o.teams.empty()) {
        for (std::size_t i = 0; i < teams.size(); ++i) schedule.teams.push_back(static_cast<int>(i));
    } else {
        for (const std::string& t : o.teams) {
            int index = 0;
            if (!FindTeam(teams, t, index)) return Fail("unknown team '" + t + "'; known: " + KnownTeams(teams));
            if (std::find(schedule.teams.begin(), schedule.teams.end(), index) != schedule.teams.end())
                return Fail("team '" + t + "' is chosen twice");
            schedule.teams.push_back(index);
        }
    }
    if (schedule.teams.empty()) return Fail("no team to play");

    const std::vector<ArenaEntry> builtIns = BuiltInArenas();
    std::vector<int> chosen = o.arenas;
    if (chosen.empty() && o.arenaFiles.empty() && o.generated == 0) chosen = {0, 1, 2, 3};
    for (int a : chosen) {
        schedule.arenas.push_back(static_cast<int>(schedule.arenaList.size()));
        schedule.arenaList.push_back(builtIns[static_cast<std::size_t>(a)]);
    }
    for (const std::string& file : o.arenaFiles) {
        ArenaEntry arena;
        std::string error;
        if (!LoadArenaFile(file, o.letters, arena, error)) return Fail(error + "; the tournament does not start");
        // The checks of players in the drawing depend on which kinds each team has procedures for.
        std::set<std::vector<bool>> seen;
        for (int w : schedule.teams) {
            for (int b : schedule.teams) {
                const TeamRc tw = KindsOfTeam(teams[static_cast<std::size_t>(w)]);
                const TeamRc tb = KindsOfTeam(teams[static_cast<std::size_t>(b)]);
                std::vector<bool> pattern;
                for (int k = EATER; k <= EXPLORER; ++k) {
                    pattern.push_back(tw.players[k] != nullptr);
                    pattern.push_back(tb.players[k] != nullptr);
                }
                if (!seen.insert(pattern).second) continue;
                std::string messages;
                if (!CheckArena(arena, tw, tb, messages)) {
                    WrStr(messages.c_str());
                    FlushConsole();
                    return Fail("arena file '" + file + "' does not pass the drawing checks; the tournament does not start");
                }
            }
        }
        schedule.arenas.push_back(static_cast<int>(schedule.arenaList.size()));
        schedule.arenaList.push_back(arena);
    }
    // Generated arenas hold no letters: only the characters of the drawing are checked, whatever
    // the teams.
    for (int seed = 1; seed <= o.generated; ++seed) {
        const ArenaEntry arena = GenerateArena(GeneratedArenaRc{static_cast<std::uint32_t>(seed)});
        std::string messages;
        if (!CheckArena(arena, TeamRc{}, TeamRc{}, messages)) {
            WrStr(messages.c_str());
            FlushConsole();
            return Fail("arena " + arena.id + " does not pass the drawing checks; the tournament does not start");
        }
        schedule.arenas.push_back(static_cast<int>(schedule.arenaList.size()));
        schedule.arenaList.push_back(arena);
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

// arena --generate: the drawing, as an arena file holds it, on standard output.
int PrintGeneratedArena(const OptionsRc& o) {
    const GeneratedArenaRc g{o.generateSeed, o.generateHeight, o.generateWidth};
    WrStr(DrawingText(GenerateArena(g)).c_str());
    FlushConsole();
    if (ConsoleFailure() == 0) return STATUS_DONE;
    return Fail(std::string("cannot write the drawing to standard output (") + std::strerror(ConsoleFailure()) + ")",
                STATUS_OUTPUT_FAILED);
}

// How the matches of a run are played, as the options say: the teams and arenas, the kind of play
// and every limit. A tournament and a sequential test play their matches alike.
RunConfRc RunConfOf(const OptionsRc& o, const std::vector<TeamEntry>& teams, const ScheduleRc& schedule) {
    RunConfRc conf;
    conf.teams = teams;
    conf.arenas = schedule.arenaList;
    conf.letters = o.letters;
    conf.realRandom = o.realRandom;
    conf.jobs = o.jobs;
    conf.timeLimit = o.timeLimit;
    conf.memoryLimitMb = o.memoryLimitMb;
    conf.moveTimeMs = o.moveTimeMs;
    return conf;
}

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
    if (!o.resume.empty()) {
        if (!ReadResumed(o.resume, run, matches, resumed, resumedExists)) return STATUS_REFUSED;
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

    // 2. Every output is opened, and checked, before the first match: a bad path loses no work.
    std::vector<RecordOutputRc> outputs;
    const std::pair<const std::string*, RecordFormatEn> asked[] = {{&o.csv, RecordFormatEn::CSV},
                                                                   {&o.json, RecordFormatEn::JSON}};
    for (const auto& [path, format] : asked) {
        if (path->empty() || (!o.resume.empty() && SameFile(*path, o.resume))) continue;
        RecordOutputRc out{std::make_unique<OutputFile>(*path), format, false, false};
        std::string error;
        if (!out.file->Open(error)) return Fail(error, STATUS_OUTPUT_FAILED);
        out.file->Write(RecordFileHead(format, run));
        outputs.push_back(std::move(out));
    }
    if (!o.resume.empty()) {
        // The file is first rewritten whole with the records it has (in one step, so that it is
        // never lost), then grows as matches end.
        std::vector<MatchRecord> had;
        for (const auto& [index, r] : kept) had.push_back(r);
        std::string text = RecordFileHead(resumed.format, run);
        for (std::size_t i = 0; i < had.size(); ++i) text += RecordText(resumed.format, had[i], run, i == 0);
        RecordOutputRc out{std::make_unique<OutputFile>(o.resume), resumed.format, true, !had.empty()};
        std::string error;
        if (!ReplaceFile(o.resume, text, error) || !out.file->OpenToAppend(error))
            return Fail(error, STATUS_OUTPUT_FAILED);
        outputs.push_back(std::move(out));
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
    RunMatches(conf, toPlay, [&](const MatchRecord& finished) {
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
        out.file->Write(RecordFileEnd(out.format));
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
    if (!notStarted.empty()) {
        Fail(std::to_string(notStarted.size()) + " of " + std::to_string(matches.size()) +
             " matches could not be started (" + notStarted[0].message + "); they have no record" +
             (o.resume.empty() ? std::string() : ", a further --resume '" + o.resume + "' plays them"));
        if (status == STATUS_DONE) status = STATUS_NOT_STARTED;
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// sprt: pairs of a new team against a base team until the test accepts a hypothesis.

// A figure with its sign, as the test's lines show it ("+inf" and "-inf" for an Elo bound beyond
// every score).
std::string Signed(double value, int decimals) {
    if (std::isinf(value)) return value > 0 ? "+inf" : "-inf";
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;  // no "-0.0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.*f", decimals, value);
    return buf;
}

// The new team's points in a match (win 1, draw 1/2, loss 0) as the standings count them, a
// failure included (the side at fault loses); none when the match gave no result.
std::optional<double> PointsOf(const MatchRecord& r, int newCamp) {
    if (r.outcome == OutcomeEn::NOT_STARTED || r.winner == WinnerEn::NONE) return std::nullopt;
    if (r.winner == WinnerEn::DRAW) return 0.5;
    return (r.winner == WinnerEn::WHITE) == (newCamp == WHITE) ? 1.0 : 0.0;
}

int Sprt(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given) {
    std::vector<TeamEntry> teams;
    if (!GatherTeams(o, given, teams)) return STATUS_REFUSED;
    int newTeam = 0, baseTeam = 0;
    if (!FindTeam(teams, o.sprtNew, newTeam)) return Fail("sprt: --new: unknown team '" + o.sprtNew + "'; known: " + KnownTeams(teams));
    if (!FindTeam(teams, o.sprtBase, baseTeam))
        return Fail("sprt: --base: unknown team '" + o.sprtBase + "'; known: " + KnownTeams(teams));
    const TeamEntry& nt = teams[static_cast<std::size_t>(newTeam)];
    const TeamEntry& bt = teams[static_cast<std::size_t>(baseTeam)];
    if (newTeam == baseTeam) return Fail("sprt: --new and --base name the same team, " + nt.code + "; the test needs two");
    OptionsRc chosen = o;
    chosen.teams = {nt.code, bt.code};
    ScheduleRc schedule;
    if (const int refused = ChooseTeamsAndArenas(chosen, teams, schedule); refused >= 0) return refused;
    // Pair i plays arena i mod A with seed number i / A of that arena: every pair its own game as
    // long as the seeds last.
    const std::size_t nbrArenas = schedule.arenas.size();
    const long distinct = static_cast<long>(SEED_STATES) * static_cast<long>(nbrArenas);
    if (o.maxPairs > distinct)
        return Fail("sprt: --max-pairs: " + std::to_string(nbrArenas) + (nbrArenas == 1 ? " arena gives" : " arenas give") +
                    " at most " + std::to_string(distinct) + " different pairs (" + std::to_string(SEED_STATES) +
                    " seeds an arena), got " + std::to_string(o.maxPairs));
    std::vector<MatchSpec> matches;
    for (int i = 0; i < o.maxPairs; ++i) {
        const int arena = schedule.arenas[static_cast<std::size_t>(i) % nbrArenas];
        const CARDINAL seed = DeriveSeed(schedule.arenaList[static_cast<std::size_t>(arena)].conf.gameNbr,
                                         static_cast<CARDINAL>(static_cast<std::size_t>(i) / nbrArenas));
        matches.push_back(MatchSpec{2 * i, newTeam, baseTeam, arena, seed, 0});
        matches.push_back(MatchSpec{2 * i + 1, baseTeam, newTeam, arena, seed, 0});
    }

    // The records of the pairs that decide, written through as they are counted.
    std::vector<RecordOutputRc> outputs;
    const std::pair<const std::string*, RecordFormatEn> asked[] = {{&o.csv, RecordFormatEn::CSV},
                                                                   {&o.json, RecordFormatEn::JSON}};
    for (const auto& [path, format] : asked) {
        if (path->empty()) continue;
        RecordOutputRc out{std::make_unique<OutputFile>(*path), format, false, false};
        std::string error;
        if (!out.file->Open(error)) return Fail(error, STATUS_OUTPUT_FAILED);
        out.file->Write(RecordFileHead(format, std::nullopt));
        outputs.push_back(std::move(out));
    }
    // The test's lines go where the table of a tournament would.
    const bool toError = o.csv == "-" || o.json == "-";
    auto say = [&](const std::string& line) {
        if (toError) {
            WrErrorLine(line);
        } else {
            WrStr((line + "\n").c_str());
            FlushConsole();
        }
    };
    const SprtBoundsRc bounds = SprtBounds(o.alpha, o.beta);
    std::string arenaNames;
    for (int a : schedule.arenas)
        arenaNames += (arenaNames.empty() ? "" : ", ") + Printable(schedule.arenaList[static_cast<std::size_t>(a)].id);
    say("SPRT of " + Printable(nt.code) + " (" + Printable(nt.name) + ") against " + Printable(bt.code) + " (" +
        Printable(bt.name) + "), pairs on " + (nbrArenas == 1 ? "arena " : "arenas ") + arenaNames);
    say("H0: Elo difference " + Signed(o.elo0, 1) + ", H1: " + Signed(o.elo1, 1) + ", alpha " + Fixed(o.alpha, 3) +
        ", beta " + Fixed(o.beta, 3) + ", LLR bounds " + Signed(bounds.lower, 2) + " and " + Signed(bounds.upper, 2));

    // Pairs count in their order, whatever order their matches end in: pair k counts when its
    // two matches and every pair before it are in, and the first pair that takes the ratio to a
    // bound decides. So the lines and the verdict do not depend on -j or on timing.
    PentanomialAr counts{};
    long counted = 0;
    double llr = 0;
    SprtVerdictEn verdict = SprtVerdictEn::NONE;
    int nextPair = 0, uncounted = 0;
    std::string uncountedWhy;
    std::vector<MatchRecord> notStarted;
    std::map<int, MatchRecord> ended;
    auto line = [&] {
        const PairEstimateRc e = EstimateOfPairs(counts);
        std::string text = "pairs " + std::to_string(counted) + "  LLR " + Signed(llr, 2) + " (" + Signed(bounds.lower, 2) +
                           ", " + Signed(bounds.upper, 2) + ")  Elo " + Signed(e.elo, 1) + " [" + Signed(e.eloLow, 1) +
                           ", " + Signed(e.eloHigh, 1) + "]  LOS " + Fixed(100 * e.los, 1) + "%  LL/LD/DD/WD/WW";
        for (int k = 0; k < PAIR_OUTCOMES; ++k) text += (k == 0 ? " " : "/") + std::to_string(counts[static_cast<std::size_t>(k)]);
        say(text);
    };
    auto countReady = [&] {
        while (verdict == SprtVerdictEn::NONE && nextPair < o.maxPairs) {
            const auto first = ended.find(2 * nextPair), second = ended.find(2 * nextPair + 1);
            if (first == ended.end() || second == ended.end()) return;
            for (const MatchRecord* r : {&first->second, &second->second}) {
                if (r->outcome == OutcomeEn::NOT_STARTED) continue;
                for (RecordOutputRc& out : outputs) {
                    out.file->Write(RecordText(out.format, *r, std::nullopt, !out.any));
                    out.any = true;
                }
            }
            const std::optional<double> a = PointsOf(first->second, WHITE), b = PointsOf(second->second, BLACK);
            if (a && b) {
                ++counts[static_cast<std::size_t>(PairOutcome(*a, *b))];
                ++counted;
                llr = PentanomialLlr(counts, o.elo0, o.elo1);
                verdict = SprtVerdict(llr, bounds);
                if (counted % 10 == 0 || verdict != SprtVerdictEn::NONE) line();
            } else {
                const MatchRecord& failed = a ? second->second : first->second;
                if (uncounted++ == 0)
                    uncountedWhy = "match " + std::to_string(failed.index) + ": " + OutcomeWord(failed.outcome) +
                                   (failed.message.empty() ? std::string() : ", " + Printable(failed.message));
            }
            ended.erase(first);
            ended.erase(2 * nextPair + 1);
            ++nextPair;
        }
    };

    RunConfRc conf = RunConfOf(o, teams, schedule);
    // The test's own lines show how far it is.
    conf.progress = false;
    RunMatches(
        conf, matches,
        [&](const MatchRecord& finished) {
            MatchRecord r = finished;
            const ArenaEntry& arena = conf.arenas[static_cast<std::size_t>(matches[static_cast<std::size_t>(r.index)].arena)];
            CompleteRecord(r, arena, o.letters, teams);
            if (r.outcome == OutcomeEn::NOT_STARTED) notStarted.push_back(r);
            ended.emplace(r.index, std::move(r));
            countReady();
        },
        [&] { return verdict != SprtVerdictEn::NONE; });

    if (verdict == SprtVerdictEn::NONE && counted % 10 != 0) line();
    if (uncounted > 0)
        say(std::to_string(uncounted) + (uncounted == 1 ? " pair does" : " pairs do") +
            " not count: a match of it gave no result (" + uncountedWhy + (uncounted > 1 ? ", ..." : "") + ")");
    int status = STATUS_NO_VERDICT;
    const std::string played = std::to_string(counted) + (counted == 1 ? " pair" : " pairs");
    if (verdict == SprtVerdictEn::H1) {
        say("H1 accepted after " + played + ": LLR " + Signed(llr, 2) + " reached the upper bound " +
            Signed(bounds.upper, 2) + ": " + Printable(nt.code) + " against " + Printable(bt.code) + ", Elo difference " +
            Signed(o.elo1, 1) + " rather than " + Signed(o.elo0, 1));
        status = STATUS_DONE;
    } else if (verdict == SprtVerdictEn::H0) {
        say("H0 accepted after " + played + ": LLR " + Signed(llr, 2) + " reached the lower bound " +
            Signed(bounds.lower, 2) + ": " + Printable(nt.code) + " against " + Printable(bt.code) + ", Elo difference " +
            Signed(o.elo0, 1) + " rather than " + Signed(o.elo1, 1));
        status = STATUS_H0_ACCEPTED;
    } else {
        say("No verdict after " + played + " (--max-pairs " + std::to_string(o.maxPairs) + "): LLR " + Signed(llr, 2) +
            " lies between " + Signed(bounds.lower, 2) + " and " + Signed(bounds.upper, 2));
    }
    for (RecordOutputRc& out : outputs) {
        out.file->Write(RecordFileEnd(out.format));
        std::string error;
        if (!out.file->Close(error)) status = Fail(error, STATUS_OUTPUT_FAILED);
    }
    if (!toError && ConsoleFailure() != 0)
        status = Fail(std::string("cannot write to standard output (") + std::strerror(ConsoleFailure()) + ")",
                      STATUS_OUTPUT_FAILED);
    if (!notStarted.empty()) {
        Fail(std::to_string(notStarted.size()) + " matches could not be started (" + notStarted[0].message +
             "); their pairs do not count");
        if (status == STATUS_NO_VERDICT) status = STATUS_NOT_STARTED;
    }
    return status;
}

}  // namespace

int Main(int argc, const char* const* argv, std::optional<std::vector<TeamEntry>> teams) {
    OptionsRc options;
    std::string message;
    const int status = ParseCommandLine(argc, argv, options, message);
    if (status >= 0) {
        if (status == 0) {
            WrStr(message.c_str());
            FlushConsole();
        } else {
            std::string text = message;
            while (!text.empty() && text.back() == '\n') text.pop_back();
            WrErrorLine(text);
        }
        return status;
    }
    // A replay prints a match's report as glim does; a run or a merge reports a refused standard
    // output itself, with the table's status.
    if (options.command != OptionsRc::CommandEn::REPLAY) SetConsoleFailureEndsProgram(false);
    switch (options.command) {
        case OptionsRc::CommandEn::REPLAY: return Replay(options, teams);
        case OptionsRc::CommandEn::MERGE: return Merge(options);
        case OptionsRc::CommandEn::ARENA: return PrintGeneratedArena(options);
        case OptionsRc::CommandEn::SPRT: return Sprt(options, teams);
        default: return Run(options, teams);
    }
}

}  // namespace glim::tournament

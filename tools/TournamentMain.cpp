// The command line of glim-tournament, arena files, and the three things it does: play a
// tournament (or one shard of it), replay one match, merge record files.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/StandardLib.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

void (*gInstallWindow)() = nullptr;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseShard(const std::string& text, int& k, int& n) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    try {
        std::size_t used1 = 0, used2 = 0;
        const std::string a = text.substr(0, slash), b = text.substr(slash + 1);
        k = std::stoi(a, &used1);
        n = std::stoi(b, &used2);
        if (used1 != a.size() || used2 != b.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    return n >= 1 && k >= 1 && k <= n;
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, OptionsRc& o, std::string& message) {
    CLI::App app{"Plays many glim matches headless and in parallel, and ranks the teams.", PROGRAM};
    app.set_version_flag("--version", "glim-tournament 1.0");
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    o.jobs = static_cast<int>(cores);
    std::string shard;

    app.add_option("--plugin", o.plugins, "A plugin team: a shared library built against the team headers (may be repeated)");
    app.add_option("--teams", o.teams, "Teams by code or name, comma-separated (default: every built team)")->delimiter(',');
    app.add_option("--arenas", o.arenas, "Built-in arenas 0..3, comma-separated (default: all four, unless --arena-file)")
        ->delimiter(',')
        ->check(CLI::Range(0, 3));
    app.add_option("--arena-file", o.arenaFiles, "An arena drawing in a text file (may be repeated)");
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
        ->check(CLI::Range(0.01, 86400.0));
    app.add_option("--memory-limit", o.memoryLimitMb, "Megabytes of memory a match may allocate (default 512)")
        ->check(CLI::Range(16, 1 << 20));
    app.add_option("--csv", o.csv, "Write one record per match as CSV to this file (- for standard output)");
    app.add_option("--json", o.json, "Write one record per match as JSON to this file (- for standard output)");
    app.add_option("--svg", o.svg, "Draw the score matrix and the Elo estimates into this SVG file");
    app.add_option("--shard", shard, "Play slice K of N of the tournament (K/N); needs --json");
    bool noProgress = false;
    app.add_flag("--no-progress", noProgress, "No progress line, even on a terminal");

    CLI::App* replay = app.add_subcommand("replay", "Replay one match with the full report (and the window)");
    replay->add_option("--plugin", o.plugins, "A plugin team's library (may be repeated)");
    replay->add_option("--white", o.white, "White team (code or name)")->required();
    replay->add_option("--black", o.black, "Black team (code or name)")->required();
    replay->add_option("--arena", o.arena, "Built-in arena 0..3 or an arena file")->required();
    replay->add_option("--seed", o.seed, "The seed (default: the arena's game number)");
    replay->add_flag("--letters", o.letters, "The arena file's letters place players and elements");
    replay->add_flag("--headless", o.headless, "No window, no wait at the end");
    replay->add_flag("--real-random", o.realRandom, "Real random play");

    CLI::App* merge = app.add_subcommand("merge", "Combine record files (JSON or CSV) into one standings table");
    merge->add_option("files", o.mergeFiles, "Record files written with --json or --csv")->required()->check(CLI::ExistingFile);
    merge->add_option("--csv", o.csv, "Write the combined records as CSV");
    merge->add_option("--json", o.json, "Write the combined records as JSON");
    merge->add_option("--svg", o.svg, "Draw the score matrix and the Elo estimates into this SVG file");
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int status = app.exit(e, out, err);
        message = out.str() + err.str();
        return status == 0 ? 0 : 2;
    }
    o.progress = !noProgress;
    // Not a number passes every range check; a match without a time limit could run forever.
    if (!std::isfinite(o.timeLimit)) {
        message = std::string(PROGRAM) + ": --time-limit: expected seconds from 0.01 to 86400, got '" +
                  app.get_option("--time-limit")->as<std::string>() + "'\n";
        return 2;
    }
    if (replay->parsed()) o.command = OptionsRc::CommandEn::REPLAY;
    if (merge->parsed()) o.command = OptionsRc::CommandEn::MERGE;
    if (!shard.empty() && !ParseShard(shard, o.shardK, o.shardN)) {
        message = std::string(PROGRAM) + ": --shard: expected K/N with 1 <= K <= N, got '" + shard + "'\n";
        return 2;
    }
    if (o.shardN > 1 && o.json.empty()) {
        message = std::string(PROGRAM) + ": --shard: the records of a shard must be kept, give --json FILE\n";
        return 2;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Arena files.

bool LoadArenaFile(const std::string& path, bool plElFromInput, ArenaEntry& arena, std::string& error) {
    const std::string where = "arena file '" + path + "': ";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = where + "cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    // A drawing is at most 21 lines of 41 characters; anything much bigger is not one.
    constexpr std::size_t MAX_FILE_BYTES = 4096;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = where + "cannot be read";
        return false;
    }
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') continue;
        if (c < 0x20 || c == 0x7f) {
            error = where + "is not a text file";
            return false;
        }
    }
    if (text.size() > MAX_FILE_BYTES) {
        error = where + "is too large for a drawing (at most " + std::to_string(2 * MAX_ARENA_HEIGHT + 1) + " lines of " +
                std::to_string(2 * MAX_ARENA_WIDTH + 1) + " characters)";
        return false;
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

int Fail(const std::string& text, int status = 2) {
    WrErrorLine(std::string(PROGRAM) + ": " + text);
    return status;
}

bool WriteText(const std::string& path, const std::string& text) {
    if (path == "-") {
        WrStr(text.c_str());
        FlushConsole();
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

int WriteOutputs(const OptionsRc& o, const std::vector<MatchRecord>& records, const ResultsRc& results) {
    int status = 0;
    if (!o.csv.empty() && !WriteText(o.csv, RecordsToCsv(records))) status = Fail("cannot write '" + o.csv + "'", 1);
    if (!o.json.empty() && !WriteText(o.json, RecordsToJson(records))) status = Fail("cannot write '" + o.json + "'", 1);
    if (!o.svg.empty() && !WriteText(o.svg, ResultsToSvg(results))) status = Fail("cannot write '" + o.svg + "'", 1);
    return status;
}

// The built teams (or the ones a test brings) followed by the plugin teams; FALSE after a refused
// plugin, with the message printed.
bool GatherTeams(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given, std::vector<TeamEntry>& teams) {
    teams = given ? *given : BuiltTeams();
    for (const std::string& path : o.plugins) {
        TeamEntry entry;
        std::string error;
        // Loading and filling a team may take as long as a match, at most the usual while (and
        // at least a second, which loading a library can take on a busy machine).
        if (!LoadPluginTeam(path, entry, error, std::clamp(o.timeLimit, 1.0, PLUGIN_PROBE_SECONDS))) {
            Fail(error);
            return false;
        }
        for (const TeamEntry& t : teams) {
            if (!t.plugin.empty() && t.plugin == entry.plugin) {
                Fail("plugin '" + path + "' is given twice");
                return false;
            }
            if (Lower(t.code) == Lower(entry.code) || Lower(t.name) == Lower(entry.code) ||
                Lower(t.name) == Lower(entry.name) || Lower(t.code) == Lower(entry.name)) {
                Fail("plugin '" + path + "': its code '" + entry.code + "' or its team name '" + entry.name +
                     "' is already taken by " + t.code + " (" + t.name + "); rename the library or the team");
                return false;
            }
        }
        teams.push_back(entry);
    }
    return true;
}

// The replay command of a record, with the plugins its teams come from.
std::string ReplayWithPlugins(const MatchRecord& r, bool letters, const std::vector<TeamEntry>& teams) {
    std::string plugins;
    for (const SideRc& side : r.side) {
        for (const TeamEntry& t : teams) {
            if (t.code != side.code) continue;
            if (t.builtIn < 0 && t.plugin.empty()) return "";   // a team only a test program has
            if (!t.plugin.empty() && plugins.find(ShellWord(t.plugin)) == std::string::npos)
                plugins += " --plugin " + ShellWord(t.plugin);
        }
    }
    std::string cmd = ReplayCommand(r, letters, true);
    const std::string head = std::string(PROGRAM) + " replay";
    if (!cmd.empty() && !plugins.empty()) cmd.insert(head.size(), plugins);
    return cmd;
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
    if (!GatherTeams(o, given, teams)) return 2;
    int white = 0, black = 0;
    if (!FindTeam(teams, o.white, white)) return Fail("unknown team '" + o.white + "'; known: " + KnownTeams(teams));
    if (!FindTeam(teams, o.black, black)) return Fail("unknown team '" + o.black + "'; known: " + KnownTeams(teams));
    ArenaEntry arena;
    const bool builtIn = o.arena.size() == 1 && o.arena[0] >= '0' && o.arena[0] <= '3';
    if (builtIn) {
        arena.id = o.arena;
        arena.conf = frontend::arenas[static_cast<CARDINAL>(o.arena[0] - '0')];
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
    return 0;
}

int Merge(const OptionsRc& o) {
    std::vector<MatchRecord> records;
    for (const std::string& file : o.mergeFiles) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        if (!in || !RecordsFromJson(text, records, error)) return Fail("'" + file + "': " + (error.empty() ? "cannot be read" : error));
    }
    std::sort(records.begin(), records.end(), [](const MatchRecord& a, const MatchRecord& b) { return a.index < b.index; });
    const ResultsRc results = ComputeResults(records);
    WrStr(FormatResults(results).c_str());
    FlushConsole();
    return WriteOutputs(o, records, results);
}

int Run(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given) {
    std::vector<TeamEntry> teams;
    if (!GatherTeams(o, given, teams)) return 2;
    ScheduleRc schedule;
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
    if (chosen.empty() && o.arenaFiles.empty()) chosen = {0, 1, 2, 3};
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
    schedule.nbrSeeds = o.seeds;
    schedule.seedList = o.seedList;
    schedule.bothColours = !o.oneColour;
    schedule.selfPlay = !o.noSelf;
    schedule.repeat = o.repeat;

    std::vector<MatchSpec> matches = BuildSchedule(schedule);
    if (o.shardN > 1) matches = Shard(matches, o.shardK, o.shardN);

    RunConfRc conf;
    conf.teams = teams;
    conf.arenas = schedule.arenaList;
    conf.letters = o.letters;
    conf.realRandom = o.realRandom;
    conf.jobs = o.jobs;
    conf.timeLimit = o.timeLimit;
    conf.memoryLimitMb = o.memoryLimitMb;
    conf.progress = o.progress && ::isatty(STDERR_FILENO);
    std::vector<MatchRecord> records = RunMatches(conf, matches);
    for (MatchRecord& r : records) {
        if (r.replay.empty() && !r.realRandom) {
            const bool fromFile = conf.arenas[static_cast<std::size_t>(matches[static_cast<std::size_t>(&r - records.data())].arena)].fromFile;
            r.replay = ReplayWithPlugins(r, o.letters && fromFile, teams);
        }
    }
    const ResultsRc results = ComputeResults(records);
    if (o.shardN > 1) {
        WrStr(("Shard " + std::to_string(o.shardK) + "/" + std::to_string(o.shardN) + ": ").c_str());
    }
    // With the records on standard output, the table goes to standard error so the records stay
    // readable by a program.
    const std::string table = FormatResults(results);
    if (o.csv == "-" || o.json == "-") WrErrorLine(table);
    else WrStr(table.c_str());
    FlushConsole();
    return WriteOutputs(o, records, results);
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
    switch (options.command) {
        case OptionsRc::CommandEn::REPLAY: return Replay(options, teams);
        case OptionsRc::CommandEn::MERGE: return Merge(options);
        default: return Run(options, teams);
    }
}

}  // namespace glim::tournament

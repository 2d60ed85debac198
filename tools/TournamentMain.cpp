// What the commands of glim-tournament share (arena files, the teams, the record outputs, refusals),
// and the program that hands the command line to its command.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentHtml.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a == "-" || b == "-") return false;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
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
// Teams, outputs and refusals.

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

int Fail(const std::string& text, int status) {
    WrErrorLine(std::string(PROGRAM) + ": " + text);
    return status;
}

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

std::string RunDifference(const RunIdentityRc& a, const RunIdentityRc& b) {
    if (a.version != b.version) return "played by version " + a.version + " and " + b.version;
    if (a.options != b.options) return "options '" + a.options + "' and '" + b.options + "'";
    return std::to_string(a.matches) + " and " + std::to_string(b.matches) + " matches";
}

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

int PrintGeneratedArena(const OptionsRc& o) {
    const GeneratedArenaRc g{o.generateSeed, o.generateHeight, o.generateWidth};
    WrStr(DrawingText(GenerateArena(g)).c_str());
    FlushConsole();
    if (ConsoleFailure() == 0) return STATUS_DONE;
    return Fail(std::string("cannot write the drawing to standard output (") + std::strerror(ConsoleFailure()) + ")",
                STATUS_OUTPUT_FAILED);
}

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
    conf.tracesDir = o.traces;
    return conf;
}

// ---------------------------------------------------------------------------------------------
// The program.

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
        case OptionsRc::CommandEn::REPORT: return Report(options);
        default: return Run(options, teams);
    }
}

}  // namespace glim::tournament

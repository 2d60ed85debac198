// The command line of glim-tournament: its options, their checks, and what each command refuses.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include <CLI/CLI.hpp>

#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentTrace.h"

namespace glim::tournament {

namespace {

// The generator's state that a seed starts from: seeds with the same state play the same games.
CARDINAL SeedState(CARDINAL seed) { return seed == 0 ? 94 : seed % SEED_STATES; }

// A number of `unit` from `lo` to `hi`, said in the user's terms when it is not one. Not a number
// and the infinities are refused too: a limit that is not a number would be no limit at all.
CLI::Validator Within(double lo, double hi, const std::string& unit) {
    // CLI11 takes an empty string from the check as acceptance and a non-empty one as the error to
    // show. The bounds and the unit are captured by value because the check runs during parsing,
    // long after this function has returned. The second argument is the description that the help
    // prints beside the option.
    return CLI::Validator(
        [=](std::string& text) {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // strtod stops at the first character it cannot use, so the end must be the
            // terminator: "10" passes, while "10s" stops at the s and is refused. Empty text would
            // also end at the terminator with the value 0, hence the separate test, which matters
            // for ranges that include 0.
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
        {"--svg", "the test has no score matrix"},
        {"--log-progress", "the test's own lines show how far it is"}};
    // The counts are read from the main app because these options are declared there, and sprt's
    // fallthrough hands them up even when they stand after the word sprt. CLI11 throws on a name
    // it does not know, so a name in this table must stay in step with the option declared in
    // ParseCommandLine.
    for (const auto& [name, why] : notHere)
        if (app.count(name) > 0) return std::string(name) + " does not apply: " + why;
    const std::pair<const char*, double> elos[] = {{"--elo0", o.elo0}, {"--elo1", o.elo1}};
    // The comparison is negated so that a value that is not a number is refused too: every
    // comparison with it is false. The message quotes the text as typed, fetched from the
    // subcommand, since --elo0 and --elo1 are declared there and not on the main app.
    for (const auto& [name, value] : elos)
        if (!(std::fabs(value) <= 1000))
            return std::string(name) + ": expected an Elo difference from -1000 to 1000, got '" +
                   app.get_subcommand("sprt")->get_option(name)->as<std::string>() + "'";
    // Equal values are refused as well, for then both hypotheses would say the same and no result
    // could favour one. Giving only one of the two can trip this: by the defaults the help states,
    // --elo0 20 alone is held against an elo1 of 10.
    if (!(o.elo0 < o.elo1))
        return "--elo0 must be below --elo1 (H0 says the new team is no better than elo0, H1 that it is elo1 better)";
    const std::pair<const char*, double> chances[] = {{"--alpha", o.alpha}, {"--beta", o.beta}};
    // Both ends are excluded. In the textbook form of the test the bounds are ln(beta / (1 -
    // alpha)) and ln((1 - beta) / alpha): chances of 0.05 give about -2.94 and 2.94, chances of
    // 0.5 would give 0 and 0, a verdict before any game, and a chance of 0 would put a bound at
    // infinity. The negation again catches a value that is not a number.
    for (const auto& [name, value] : chances)
        if (!(value > 0 && value < 0.5))
            return std::string(name) + ": expected a chance above 0 and below 0.5, got '" +
                   app.get_subcommand("sprt")->get_option(name)->as<std::string>() + "'";
    // Both options are marked as required, but that only demands their presence; an empty name is
    // caught here.
    if (o.sprtNew.empty() || o.sprtBase.empty()) return "--new and --base name the two teams";
    return "";
}

}  // namespace

// Fills `o` from the command line and settles whether the program goes on: -1 means it does, while
// any other value is the exit status, with `message` holding the text to show. The options are
// bound to the fields of `o`, so parsing writes them directly and a refusal can leave `o` partly
// filled. Checks of a single value are attached to its option; those that compare several options
// follow the parse, and the trace folder is prepared last, once nothing else can refuse the
// command line.
int ParseCommandLine(int argc, const char* const* argv, OptionsRc& o, std::string& message) {
    CLI::App app{"Plays many glim matches headless and in parallel, and ranks the teams.", PROGRAM};
    app.set_version_flag("--version", std::string(PROGRAM) + " " + ProgramVersion());
    // The standard lets hardware_concurrency return 0 when the number is unknown, and a run needs
    // at least one job. The default is set before parsing, so that --jobs overwrites it.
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
    // The option is kept in a variable so that --seed-list can exclude it; CLI11 then refuses a
    // command line with both, in either order. The upper limit is the number of generator states,
    // as more seeds than that could not all give different games.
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
    // The upper limit is 1 << 20 = 1048576 megabytes, which is one tebibyte.
    app.add_option("--memory-limit", o.memoryLimitMb, "Megabytes of memory a match may allocate (default 512)")
        ->check(CLI::Range(16, 1 << 20));
    app.add_option("--move-time", o.moveTimeMs,
                   "Milliseconds of processor time one behaviour call may take; a slower call forfeits the match")
        ->check(Within(1.0, 600000.0, "milliseconds"));
    app.add_option("--csv", o.csv, "Write one record per match as CSV to this file (- for standard output)");
    app.add_option("--json", o.json, "Write one record per match as JSON to this file (- for standard output)");
    app.add_option("--svg", o.svg, "Draw the score matrix and the Elo estimates into this SVG file");
    app.add_option("--html", o.html, "Write the HTML report (index.html) and the match viewer into this folder");
    app.add_option("--shard", shard, "Play slice K of N of the tournament (K/N); needs --json (or --csv, --resume)");
    app.add_option("--resume", o.resume,
                   "Play only the matches missing from this record file of the same run, and complete it");
    bool noProgress = false;
    app.add_flag("--no-progress", noProgress, "No progress line, even on a terminal");
    app.add_option("--traces", o.traces, "Write the trace of every match played into this folder (made if missing)");
    app.add_option("--log-progress", o.logProgressSeconds,
                   "A progress line of its own on standard error every SECONDS seconds (0: after every match), also "
                   "into a pipe or a file, such as a shard's log")
        ->check(Within(0.0, 86400.0, "seconds"));
    app.add_flag("--check-only", o.checkOnly,
                 "Check the options (teams, plugins, arenas, the file to resume) and say how many matches they "
                 "choose; play none and write nothing");

    // Without fallthrough, an option after the word replay is looked up in this subcommand alone.
    // The options it shares with the tournament are therefore declared again, bound to the same
    // fields, so later code need not know on which side of the word they stood.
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
    replay->footer("The window animates the match; the key s switches to the statistics alone and back (as glim "
                   "starts), p pauses, + and - change the pace.");
    replay->add_flag("--real-random", o.realRandom, "Real random play");
    replay->add_option("--trace", o.trace, "Write the match's trace to this file");

    CLI::App* merge = app.add_subcommand("merge", "Combine record files (JSON or CSV) into one standings table");
    merge->add_option("files", o.mergeFiles, "Record files written with --json or --csv")->required()->check(CLI::ExistingFile);
    // These three write the same fields as the main app's options of the same names, so an output
    // can be named before or after the word merge. The check after parsing lets the same names
    // through.
    merge->add_option("--csv", o.csv, "Write the combined records as CSV");
    merge->add_option("--json", o.json, "Write the combined records as JSON");
    merge->add_option("--svg", o.svg, "Draw the score matrix and the Elo estimates into this SVG file");
    merge->add_flag("--allow-partial", o.allowPartial, "Print the table although matches of the run are missing");
    CLI::App* arena = app.add_subcommand("arena", "Print the drawing of a generated arena, as an arena file holds it");
    // Range deduces one type from both of its bounds, so they are given as CARDINAL here and in
    // the two options below. The lower bound of 1 keeps seed 0 out.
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
    // Options that sprt does not declare are passed up to the main app, so --csv or --jobs may
    // follow the word sprt. It also lets through options that make no sense for a test, which is
    // why RefusedForSprt must look for them.
    sprt->fallthrough();
    sprt->add_option("--new", o.sprtNew, "The new team (code or name)")->required();
    sprt->add_option("--base", o.sprtBase, "The base team it is held against (code or name)")->required();
    // The four numbers of the test carry no check here; RefusedForSprt checks them after parsing,
    // where elo0 and elo1 can also be compared with each other.
    sprt->add_option("--elo0", o.elo0, "H0: the new team is this many Elo ahead (default 0)");
    sprt->add_option("--elo1", o.elo1, "H1: the new team is this many Elo ahead (default 10)");
    sprt->add_option("--alpha", o.alpha, "The chance to accept H1 when H0 holds (default 0.05)");
    sprt->add_option("--beta", o.beta, "The chance to accept H0 when H1 holds (default 0.05)");
    sprt->add_option("--max-pairs", o.maxPairs, "Pairs played at most without a verdict (default 1000)")
        ->check(CLI::Range(1, 100000));
    sprt->footer("The pairs cycle through the arenas that --arenas, --arena-file, --letters and --generated choose; --plugin, -j, "
                 "--time-limit, --memory-limit, --move-time, --csv and --json apply as in a tournament; --check-only checks the teams and "
                 "arenas and plays nothing.\n"
                 "Exit status: 0 H1 accepted, 4 H0 accepted, 5 no verdict within --max-pairs, 6 most matches were forfeits of "
                 "one team (a broken build); 1 an output could not be written, 2 a refused command line, 3 matches could "
                 "not be started.");
    CLI::App* report = app.add_subcommand("report", "Write the HTML report of record files (the shards of one run too)");
    report->add_option("--html", o.html, "The report's folder (index.html and the match viewer)")->required();
    report->add_option("files", o.reportFiles, "Record files written with --json or --csv")->required()->check(CLI::ExistingFile);
    // Here the folder is a source to read, although the field is the one the tournament's --traces
    // fills. The preparation at the end of this function counts the main app's option only, so
    // this one does not trigger it.
    report->add_option("--traces", o.traces, "The folder holding the matches' traces, to watch them in the viewer");
    // No subcommand at all means the tournament itself, and two in one command line are refused.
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
    // When no subcommand was given, `command` keeps the value it had on entry.
    if (replay->parsed()) o.command = OptionsRc::CommandEn::REPLAY;
    if (merge->parsed()) {
        o.command = OptionsRc::CommandEn::MERGE;
        // A merge reads matches already played: an option that chooses or plays matches would be
        // ignored, and the table taken for one of other options.
        for (const CLI::Option* option : app.get_options()) {
            // For an option with several names CLI11 gives the long one, so "-j 4 merge a.json" is
            // refused with a message about --jobs.
            const std::string name = option->get_name();
            if (option->count() == 0 || name == "--csv" || name == "--json" || name == "--svg" || name == "--no-progress")
                continue;
            message = std::string(PROGRAM) + ": merge: " + name +
                      " does not apply: merge reads the records of matches already played (it takes the record files, "
                      "--csv, --json, --svg and --allow-partial)\n";
            return STATUS_REFUSED;
        }
    }
    if (arena->parsed()) o.command = OptionsRc::CommandEn::ARENA;
    if (report->parsed()) o.command = OptionsRc::CommandEn::REPORT;
    if (sprt->parsed()) {
        o.command = OptionsRc::CommandEn::SPRT;
        // This comes before the general checks below, so that a --shard given to sprt is answered
        // with the reason why it does not apply, not with a complaint about its form or its
        // missing record file.
        if (const std::string refused = RefusedForSprt(app, o); !refused.empty()) {
            message = std::string(PROGRAM) + ": sprt: " + refused + "\n";
            return STATUS_REFUSED;
        }
    }
    if (!shard.empty() && !ParseShard(shard, o.shardK, o.shardN)) {
        message = std::string(PROGRAM) + ": --shard: expected K/N with 1 <= K <= N, got '" + shard + "'\n";
        return STATUS_REFUSED;
    }
    // The slice 1/1 is the whole run and needs no record file. --check-only plays nothing, so
    // there is nothing to keep, and --resume counts as a place for the records because it
    // completes the file it names.
    if (o.shardN > 1 && !o.checkOnly && o.json.empty() && o.csv.empty() && o.resume.empty()) {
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
            // The files are compared, not the texts of their paths, since two different spellings
            // can name one file.
            if (SameFile(o.arenaFiles[i], o.arenaFiles[j])) {
                message = std::string(PROGRAM) + ": --arena-file: '" + o.arenaFiles[i] + "' is given twice\n";
                return STATUS_REFUSED;
            }
        }
    }
    for (std::size_t i = 0; i < o.seedList.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Comparing the states catches more than equal numbers: a seed s above 0 and s +
            // SEED_STATES leave the same remainder, and seed 0 is mapped to state 94 instead of 0.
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
            // An output that was not asked for has an empty path; two of those must not count as
            // the same file.
            if (!outputs[i].second->empty() && !outputs[j].second->empty() &&
                SameFile(*outputs[i].second, *outputs[j].second)) {
                const std::string& a = *outputs[j].second;
                const std::string& b = *outputs[i].second;
                // With j below i the message names the options in the order of the table. Equal
                // paths give "--csv and --json name the same file 'x'"; two spellings of one file
                // are both quoted, so the user can see which paths collide.
                message = std::string(PROGRAM) + ": " +
                          (a == b ? std::string(outputs[j].first) + " and " + outputs[i].first + " name the same file '" + a + "'"
                                  : std::string(outputs[j].first) + " '" + a + "' and " + outputs[i].first + " '" + b +
                                        "' are one file") +
                          "\n";
                return STATUS_REFUSED;
            }
        }
    }
    // The file to resume is read first and then completed, which standard output cannot offer, and
    // a drawing written to the same path would replace the records.
    if (!o.resume.empty() && (o.resume == "-" || (!o.svg.empty() && SameFile(o.svg, o.resume)))) {
        message = std::string(PROGRAM) + ": --resume: needs a record file of its own, not '" + o.resume + "'\n";
        return STATUS_REFUSED;
    }
    if (app.count("--traces") > 0) {
        std::string error;
        if (!PrepareTraceFolder(o.traces, error)) {
            message = std::string(PROGRAM) + ": " + error + "\n";
            return STATUS_REFUSED;
        }
    }
    // Not an exit status but the sign to go on: `o` is complete and `message` was left untouched.
    return -1;
}

}  // namespace glim::tournament

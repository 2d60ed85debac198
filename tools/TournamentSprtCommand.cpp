// sprt: pairs of a new team against a base team until the test accepts a hypothesis.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentHtml.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentSprt.h"

namespace glim::tournament {

namespace {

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

// The decimals an LLR needs beside its bounds: two, and more while it would look equal to a bound
// it has not reached (an LLR of +2.937 is not "+2.94" under a bound of +2.944).
int LlrDecimals(double llr, const SprtBoundsRc& bounds) {
    if (SprtVerdict(llr, bounds) != SprtVerdictEn::NONE) return 2;
    int decimals = 2;
    while (decimals < 9 && (Signed(llr, decimals) == Signed(bounds.lower, decimals) ||
                            Signed(llr, decimals) == Signed(bounds.upper, decimals)))
        ++decimals;
    return decimals;
}

// The matches of a test that did not end normally, by the team at fault and how they ended, as a
// tournament counts them: a test whose matches are mostly forfeits measures a broken build, not
// a weaker one.
struct SprtFailuresRc {
    long matches = 0;                                  // matches that ended, counted or not
    long failed = 0;
    std::map<std::string, std::array<long, static_cast<std::size_t>(OutcomeEn::OUTCOME_NB)>> byTeam;  // "": none at fault
    std::optional<MatchRecord> first;

    void Count(const MatchRecord& r) {
        ++matches;
        if (r.outcome == OutcomeEn::NORMAL) return;
        ++failed;
        const std::string team = r.faultCamp == FaultEn::WHITE ? r.side[0].code
                                 : r.faultCamp == FaultEn::BLACK ? r.side[1].code
                                                                 : std::string();
        ++byTeam[team][static_cast<std::size_t>(r.outcome)];
        if (!first) first = r;
    }
    long Of(const std::string& team) const {
        const auto it = byTeam.find(team);
        long n = 0;
        if (it != byTeam.end())
            for (long c : it->second) n += c;
        return n;
    }
    // "pf_new 16 (team-failure 12, timeout 4)"
    std::string Told(const std::string& team, const std::string& label) const {
        const auto it = byTeam.find(team);
        if (it == byTeam.end()) return "";
        std::string kinds;
        for (std::size_t k = 0; k < it->second.size(); ++k)
            if (it->second[k] > 0)
                kinds += (kinds.empty() ? "" : ", ") + std::string(OutcomeWord(static_cast<OutcomeEn>(k))) + " " +
                         std::to_string(it->second[k]);
        return label + " " + std::to_string(Of(team)) + " (" + kinds + ")";
    }
};

}  // namespace

int Sprt(const OptionsRc& o, std::optional<std::vector<TeamEntry>> given) {
    std::vector<TeamEntry> teams;
    if (!GatherTeams(o, given, teams)) return STATUS_REFUSED;
    int newTeam = 0, baseTeam = 0;
    // A plugin team is known once its library is given: say so, it is the usual slip.
    const std::string pluginHint = "; a team built as a plugin is known once its library is given with --plugin FILE[=CODE]";
    if (!FindTeam(teams, o.sprtNew, newTeam))
        return Fail("sprt: --new: unknown team '" + o.sprtNew + "'; known: " + KnownTeams(teams) + pluginHint);
    if (!FindTeam(teams, o.sprtBase, baseTeam))
        return Fail("sprt: --base: unknown team '" + o.sprtBase + "'; known: " + KnownTeams(teams) + pluginHint);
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
    if (o.checkOnly)
        return PrintTable(o, "The options hold: at most " + std::to_string(o.maxPairs) + " pairs on " + std::to_string(nbrArenas) +
                                 (nbrArenas == 1 ? " arena" : " arenas") + "; nothing was played\n");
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
    std::vector<std::string> said;         // for the HTML report
    std::vector<MatchRecord> pairRecords;  // the records of the pairs that count, for the report
    auto say = [&](const std::string& line) {
        said.push_back(line);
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
    SprtFailuresRc failures;
    auto estimate = [&] {
        const PairEstimateRc e = EstimateOfPairs(counts);
        return Signed(e.elo, 1) + " [" + Signed(e.eloLow, 1) + ", " + Signed(e.eloHigh, 1) + "]";
    };
    auto line = [&] {
        const PairEstimateRc e = EstimateOfPairs(counts);
        const int d = LlrDecimals(llr, bounds);
        std::string text = "pairs " + std::to_string(counted) + "  LLR " + Signed(llr, d) + " (" + Signed(bounds.lower, d) +
                           ", " + Signed(bounds.upper, d) + ")  Elo " + estimate() + "  LOS " + Fixed(100 * e.los, 1) +
                           "%  LL/LD/DD/WD/WW";
        for (int k = 0; k < PAIR_OUTCOMES; ++k) {
            text += k == 0 ? ' ' : '/';
            text += std::to_string(counts[static_cast<std::size_t>(k)]);
        }
        if (failures.failed > 0) text += "  failed " + std::to_string(failures.failed);
        say(text);
    };
    auto countReady = [&] {
        while (verdict == SprtVerdictEn::NONE && nextPair < o.maxPairs) {
            const auto first = ended.find(2 * nextPair), second = ended.find(2 * nextPair + 1);
            if (first == ended.end() || second == ended.end()) return;
            for (const MatchRecord* r : {&first->second, &second->second}) {
                if (r->outcome == OutcomeEn::NOT_STARTED) continue;
                pairRecords.push_back(*r);
                failures.Count(*r);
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
    const auto started = std::chrono::steady_clock::now();
    long played = 0;  // matches that ended, also those beyond the deciding pair
    RunMatches(
        conf, matches,
        [&](const MatchRecord& finished) {
            MatchRecord r = finished;
            const ArenaEntry& arena = conf.arenas[static_cast<std::size_t>(matches[static_cast<std::size_t>(r.index)].arena)];
            CompleteRecord(r, arena, o.letters, teams);
            if (r.outcome == OutcomeEn::NOT_STARTED) notStarted.push_back(r);
            else ++played;
            ended.emplace(r.index, std::move(r));
            countReady();
        },
        [&] { return verdict != SprtVerdictEn::NONE; });

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (verdict == SprtVerdictEn::NONE && counted % 10 != 0) line();
    if (uncounted > 0)
        say(std::to_string(uncounted) + (uncounted == 1 ? " pair does" : " pairs do") +
            " not count: a match of it gave no result (" + uncountedWhy + (uncounted > 1 ? ", ..." : "") + ")");
    // 1. The failures, by team and kind, the first with the command that replays it.
    bool broken = false;
    if (failures.failed > 0) {
        std::string byTeam;
        for (const auto& [code, label] : {std::pair{nt.code, Printable(nt.code)}, std::pair{bt.code, Printable(bt.code)},
                                          std::pair{std::string(), std::string("no team at fault")}}) {
            const std::string told = failures.Told(code, label);
            if (!told.empty()) byTeam += (byTeam.empty() ? "" : ", ") + told;
        }
        say("Failed matches: " + std::to_string(failures.failed) + " of " + std::to_string(failures.matches) + ": " + byTeam);
        const MatchRecord& f = *failures.first;
        std::string first = "  first: match " + std::to_string(f.index) + ", " + Printable(f.side[0].code) + " (white) against " +
                            Printable(f.side[1].code) + " (black), arena " + Printable(f.arena) + ", seed " +
                            std::to_string(f.seed) + ": " + OutcomeWord(f.outcome);
        if (f.faultCamp != FaultEn::NONE)
            first += " of " + Printable(f.side[f.faultCamp == FaultEn::WHITE ? 0 : 1].name) + " (" + FaultWord(f.faultCamp) + ")";
        if (!f.message.empty()) first += ": " + Printable(f.message);
        say(first);
        if (!f.replay.empty()) say("    " + Printable(f.replay));
        // 2. A test won or lost by forfeits says nothing of strength: a build that fails is broken.
        for (const TeamEntry* t : {&nt, &bt}) {
            const long forfeits = failures.Of(t->code);
            if (2 * forfeits > failures.matches) {
                broken = true;
                say("Most matches were forfeits of " + Printable(t->code) + " (" + std::to_string(forfeits) + " of " +
                    std::to_string(failures.matches) + "): its build is broken, not weaker; the verdict below says "
                    "nothing of the teams' strength");
            }
        }
    }
    // 3. The time, and the verdict last: with the hypothesis it takes, the difference the pairs
    // show, which is not the hypothesis.
    say("Played " + std::to_string(played) + (played == 1 ? " match" : " matches") + " in " + Fixed(seconds, 1) + " s, " +
        Fixed(seconds > 0 ? played / seconds : 0.0, 1) + " matches a second");
    int status = STATUS_NO_VERDICT;
    const std::string pairs = std::to_string(counted) + (counted == 1 ? " pair" : " pairs");
    const std::string measured = "; estimated Elo difference " + estimate();
    if (verdict == SprtVerdictEn::H1) {
        say("H1 accepted after " + pairs + ": LLR " + Signed(llr, 2) + " reached the upper bound " + Signed(bounds.upper, 2) +
            ": " + Printable(nt.code) + " against " + Printable(bt.code) + ": H1 (Elo difference " + Signed(o.elo1, 1) +
            ") rather than H0 (" + Signed(o.elo0, 1) + ")" + measured);
        status = STATUS_DONE;
    } else if (verdict == SprtVerdictEn::H0) {
        say("H0 accepted after " + pairs + ": LLR " + Signed(llr, 2) + " reached the lower bound " + Signed(bounds.lower, 2) +
            ": " + Printable(nt.code) + " against " + Printable(bt.code) + ": H0 (Elo difference " + Signed(o.elo0, 1) +
            ") rather than H1 (" + Signed(o.elo1, 1) + ")" + measured);
        status = STATUS_H0_ACCEPTED;
    } else {
        const int d = LlrDecimals(llr, bounds);
        say("No verdict after " + pairs + " (--max-pairs " + std::to_string(o.maxPairs) + "): LLR " + Signed(llr, d) +
            " lies between " + Signed(bounds.lower, d) + " and " + Signed(bounds.upper, d) + measured);
    }
    if (broken) status = STATUS_FORFEITS;
    for (RecordOutputRc& out : outputs) {
        out.file->Write(RecordFileEnd(out.format));
        std::string error;
        if (!out.file->Close(error)) status = Fail(error, STATUS_OUTPUT_FAILED);
    }
    if (!o.html.empty()) {
        std::string error;
        if (!WriteHtmlReport(o.html, HtmlReportRc{pairRecords, std::nullopt, "", said, o.traces, {}}, error))
            status = Fail(error, STATUS_OUTPUT_FAILED);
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

}  // namespace glim::tournament

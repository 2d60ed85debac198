// glim_bench_tournament_runner: what glim-tournament's runner costs beside the matches it plays.
//
// Runner/empty/jobs:N plays matches that end in the white team's start procedure (a forfeit):
// every one still takes a fresh fork of a process that has never played, its process group and
// console pipe, the report and the record, but no turn of the game. Its time per match (wall time, "per_match") is the runner's own
// cost of a match. Runner/still/jobs:N plays whole matches between two teams that stand still (all
// turns of the engine, next to nothing in the teams); "play_ms" is the mean time the match
// processes measured for their own play, so per_match minus play_ms is again the overhead.
// RoundRobin/jobs:N is the default tournament: every built team against every built team, both
// colours, on the four built-in arenas with their game numbers (324 matches with nine teams).
//
// All times are wall times: the work happens in child processes, not in this one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace {

using namespace glim;
using namespace glim::tournament;

MoveRc* StandStill(PropRc, ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    return nullptr;
}

void EndAtOnce(CampEn, StringAr) { _exit(0); }

void StillTeam(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("Still");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = &StandStill;
}

void EmptyTeam(TeamRc& team) {
    StillTeam(team);
    team.name = MakeString("Empty");
    team.initTeam = &EndAtOnce;
}

constexpr int MATCHES_PER_ROUND = 32;

void Runner(benchmark::State& state, void (*init)(TeamRc&)) {
    RunConfRc conf;
    conf.teams = {TeamEntry{"A", "A", -1, init}, TeamEntry{"B", "B", -1, init}};
    conf.arenas = BuiltInArenas();
    conf.jobs = static_cast<int>(state.range(0));
    std::vector<MatchSpec> matches;
    for (int i = 0; i < MATCHES_PER_ROUND; ++i) matches.push_back(MatchSpec{i, 0, 1, i % 4, 1 + static_cast<CARDINAL>(i), 0});
    double playSeconds = 0;
    for (auto _ : state) {
        const std::vector<MatchRecord> records = RunMatches(conf, matches);
        for (const MatchRecord& r : records) {
            if (init == &StillTeam && r.outcome != OutcomeEn::NORMAL)
                state.SkipWithError((std::string("a match ended ") + OutcomeWord(r.outcome)).c_str());
            if (init == &StillTeam) playSeconds += r.seconds;
        }
    }
    const double matchesPlayed = static_cast<double>(state.iterations()) * MATCHES_PER_ROUND;
    state.counters["per_match"] = benchmark::Counter(matchesPlayed, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (init == &StillTeam) state.counters["play_ms"] = 1000.0 * playSeconds / matchesPlayed;
}

void RoundRobin(benchmark::State& state) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.arenas = BuiltInArenas();
    conf.jobs = static_cast<int>(state.range(0));
    ScheduleRc schedule;
    for (std::size_t i = 0; i < conf.teams.size(); ++i) schedule.teams.push_back(static_cast<int>(i));
    schedule.arenaList = conf.arenas;
    schedule.arenas = {0, 1, 2, 3};
    const std::vector<MatchSpec> matches = BuildSchedule(schedule);
    for (auto _ : state) {
        const std::vector<MatchRecord> records = RunMatches(conf, matches);
        for (const MatchRecord& r : records)
            if (r.outcome != OutcomeEn::NORMAL) state.SkipWithError((std::string("a match ended ") + OutcomeWord(r.outcome)).c_str());
    }
    state.counters["matches"] = static_cast<double>(matches.size());
    state.counters["per_match"] = benchmark::Counter(static_cast<double>(state.iterations() * matches.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(Runner, empty, &EmptyTeam)->ArgName("jobs")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Runner, still, &StillTeam)->ArgName("jobs")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RoundRobin)->ArgName("jobs")->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// The schedule of a tournament: the seeds of an arena, every match in a fixed order, and the
// slices of it that shards play.
#include <cstdint>

#include "tools/Tournament.h"

namespace glim::tournament {

CARDINAL DeriveSeed(CARDINAL gameNbr, CARDINAL i) {
    if (i == 0) return gameNbr;
    // The generator's state after SetSeed(s) is s modulo 1013 for the first draw, and game number
    // 0 leaves the state at its start value 94. Stepping through the states by a stride prime to
    // 1013 (itself a prime) visits every state once before it repeats.
    constexpr CARDINAL STRIDE = 389;
    const CARDINAL base = gameNbr == 0 ? 94 : gameNbr % SEED_STATES;
    const CARDINAL state = static_cast<CARDINAL>((base + static_cast<std::uint64_t>(i) * STRIDE) % SEED_STATES);
    return state == 0 ? SEED_STATES : state;  // 0 would mean "no seed"; 1013 gives state 0
}

std::vector<MatchSpec> BuildSchedule(const ScheduleRc& s) {
    std::vector<MatchSpec> out;
    int index = 0;
    for (int arena : s.arenas) {
        std::vector<CARDINAL> seeds = s.seedList;
        if (seeds.empty()) {
            const CARDINAL gameNbr = s.arenaList[static_cast<std::size_t>(arena)].conf.gameNbr;
            for (int i = 0; i < s.nbrSeeds; ++i) seeds.push_back(DeriveSeed(gameNbr, static_cast<CARDINAL>(i)));
        }
        for (CARDINAL seed : seeds) {
            for (int rep = 0; rep < s.repeat; ++rep) {
                for (std::size_t w = 0; w < s.teams.size(); ++w) {
                    for (std::size_t b = 0; b < s.teams.size(); ++b) {
                        if (w == b && !s.selfPlay) continue;
                        // A gauntlet: only the team's own matches, never against itself.
                        if (s.gauntlet >= 0 && (w == b || (s.teams[w] != s.gauntlet && s.teams[b] != s.gauntlet)))
                            continue;
                        if (b < w && !s.bothColours) continue;
                        out.push_back(MatchSpec{index++, s.teams[w], s.teams[b], arena, seed, rep});
                    }
                }
            }
        }
    }
    return out;
}

std::vector<MatchSpec> Shard(const std::vector<MatchSpec>& all, int k, int n) {
    std::vector<MatchSpec> out;
    for (const MatchSpec& m : all)
        if (m.index % n == k - 1) out.push_back(m);
    return out;
}

}  // namespace glim::tournament

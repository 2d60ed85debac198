#include "frontend/GLIMTeams.h"

namespace glim {

std::array<std::optional<TeamRc>, NBR_TEAMS> InitTeams() {
    std::array<std::optional<TeamRc>, NBR_TEAMS> teams{};
    for (const RegistryEntryRc& entry : TEAM_REGISTRY) {
        if (entry.init == nullptr) continue;
        TeamRc team{};
        entry.init(team);
        teams[entry.number] = team;
    }
    return teams;
}

}  // namespace glim

#include "frontend/GLIMTeams.h"

#include "host/HostedTeam.h"

namespace glim {

std::array<std::optional<TeamRc>, NBR_TEAMS> InitTeams() {
    const bool throughHost = host::BuiltInTeamsThroughHost();
    std::array<std::optional<TeamRc>, NBR_TEAMS> teams{};
    for (const RegistryEntryRc& entry : TEAM_REGISTRY) {
        if (entry.init == nullptr) continue;
        TeamRc team{};
        entry.init(team);
        // The proof that the boundary changes nothing: the same team, played by a host process.
        teams[entry.number] = throughHost ? host::HostedBuiltIn(entry.number, team) : team;
    }
    return teams;
}

}  // namespace glim

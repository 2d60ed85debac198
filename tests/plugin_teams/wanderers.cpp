/*
 * Gives every player from EATER to EXPLORER one behaviour, which counts its calls in gCalls and
 * then wanders; the end procedure prints that count with the result.
 */
#include "Wander.h"

namespace {

int gCalls = 0;  // module state: reset when the team is filled, as at program start

void InitTeam(glim::CampEn, glim::StringAr) {}
void EndTeam(bool weWin) {
    glim::WrStr(weWin ? "Plugin Wanderers: we won after " : "Plugin Wanderers: we did not win after ");
    glim::WrCard(static_cast<std::uint32_t>(gCalls), 0);
    glim::WrStr(" calls");
    glim::WrLn();
}
glim::MoveRc* Counted(glim::PropRc prop, glim::ViewRc* view) {
    // Counted before wandering, so a call that yields no moves counts too.
    ++gCalls;
    return plugin_test::Wander(prop, view);
}

void InitWanderers(glim::TeamRc& team) {
    gCalls = 0;
    team.name = glim::MakeString("Plugin Wanderers");
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = Counted;
    team.initTeam = InitTeam;
    team.endTeam = EndTeam;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitWanderers)

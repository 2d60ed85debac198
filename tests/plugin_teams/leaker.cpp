// A team that keeps 64 MB more at every behaviour call, touching one page of each block. It stops
// at 2 GB (and plays on), so that a program without a memory limit survives it.
#include <vector>

#include "Wander.h"

namespace {

std::vector<char*> gKept;

glim::MoveRc* Leak(glim::PropRc prop, glim::ViewRc* view) {
    constexpr std::size_t BLOCK = std::size_t{64} << 20;
    if (gKept.size() < 32) {
        char* block = new char[BLOCK];
        block[0] = static_cast<char>(gKept.size());
        gKept.push_back(block);
    }
    return plugin_test::Wander(prop, view);
}

void InitLeaker(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Leaker");
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = Leak;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitLeaker)

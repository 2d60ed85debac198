// Teams whose procedure that fills the team record misbehaves (chosen when the library is built):
// FILL_LOOP never returns; FILL_LOOP_AGAIN never returns from its second call in one process;
// FILL_NEEDS_MEMORY takes 256 MB while it fills, which a match under a smaller memory limit refuses
// (the trial of the library, without that limit, passes).
#include <cstdio>
#include <cstdlib>

#include "Wander.h"

namespace {

int gFills = 0;
[[maybe_unused]] char* volatile gRoom = nullptr;  // kept, so that the allocation is made

[[maybe_unused]] void Spin() {
    volatile unsigned long spin = 0;
    for (;;) spin = spin + 1;
}

void InitFiller(glim::TeamRc& team) {
    ++gFills;
#if defined(FILL_LOOP)
    Spin();
#elif defined(FILL_LOOP_AGAIN)
    if (gFills > 1) Spin();
#elif defined(FILL_NEEDS_MEMORY)
    gRoom = new char[256u << 20];
#endif
    team.name = glim::MakeString("Plugin " FILLER_NAME);
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = plugin_test::Wander;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitFiller)

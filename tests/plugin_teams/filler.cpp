// Teams whose procedure that fills the team record misbehaves (chosen when the library is built):
// FILL_LOOP never returns; FILL_LOOP_AGAIN never returns from its second call in one process;
// FILL_THROW_AGAIN throws from its second call anywhere, counted in the file named by
// GLIM_TEST_FILL_COUNTER (without it, it never throws).
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Wander.h"

namespace {

int gFills = 0;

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
#elif defined(FILL_THROW_AGAIN)
    if (const char* counter = std::getenv("GLIM_TEST_FILL_COUNTER")) {
        long calls = 0;
        if (FILE* f = std::fopen(counter, "a+")) {
            std::fputc('x', f);
            std::fflush(f);
            calls = std::ftell(f);
            std::fclose(f);
        }
        if (calls > 1) throw std::runtime_error("no record this time");
    }
#endif
    team.name = glim::MakeString("Plugin " FILLER_NAME);
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = plugin_test::Wander;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitFiller)

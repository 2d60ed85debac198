// Teams that end the match process in the middle of their own code, each its own way (chosen
// when the library is built): exit(0) in the eater's behaviour in the second turn (EXIT_ZERO),
// _exit(0) in a ghost's behaviour (QUICK_EXIT), exit(4) in the start procedure after printing
// what looks like the game's failure report (EXIT_FOUR), exit(9) in the end procedure
// (EXIT_NINE). None of them is a failure the game's traps can see.
#include <cstdlib>
#include <unistd.h>

#include "Wander.h"

namespace {

glim::MoveRc* Eater(glim::PropRc prop, glim::ViewRc* view) {
#if defined(EXIT_ZERO)
    if (glim::GetNbrTurn() == 2) std::exit(0);
#endif
    return plugin_test::Wander(prop, view);
}

glim::MoveRc* Ghost(glim::PropRc prop, glim::ViewRc* view) {
#if defined(QUICK_EXIT)
    if (glim::GetNbrTurn() == 2) _exit(0);
#endif
    return plugin_test::Wander(prop, view);
}

void Start(glim::CampEn, glim::StringAr) {
#if defined(EXIT_FOUR)
    glim::WrStr("Run-time error: the engine broke down");
    glim::WrLn();
    glim::FlushConsole();
    std::exit(4);
#endif
}

void End(bool) {
#if defined(EXIT_NINE)
    std::exit(9);
#endif
}

void InitExiter(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin " EXITER_NAME);
    team.players[glim::EATER] = Eater;
    team.players[glim::GHOST] = Ghost;
    team.players[glim::HUNTER] = plugin_test::Wander;
    team.initTeam = Start;
    team.endTeam = End;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitExiter)

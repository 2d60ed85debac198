// A library made for a future version of the team interface.
#include <glim/GLIMTeam.h>

extern "C" __attribute__((visibility("default"))) unsigned glim_team_plugin(unsigned, glim::TeamRc*) { return 999; }

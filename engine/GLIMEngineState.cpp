// The engine's module variables, in one place.
#include "engine/GLIMEngine.h"

namespace glim {

// Holds the state that the match loop, the rules and the display share. The values given here are
// the ones at program start, before a match fills them.
ArenaAr gArena;
CARDINAL gArenaHeight = 0;
CARDINAL gArenaWidth = 0;
RangeAr<CARDINAL, NO_EL, MINE> gNbrEl{};

PlRc* gPls = nullptr;
PlRc* gPlNow = nullptr;
CampAr<PlKindAr<CARDINAL>> gNbrPl{};
CampAr<CARDINAL> gLastGhostId{};
CampAr<BirthRc> gBirthOfGhosts{};
RangeAr<BirthRc, APPLE, BONUS> gBirthOfEl{};
CARDINAL gTurnCtr = 0;
CampAr<CARDINAL> gPoints{};
StatisticsRc gStatistics{};
std::array<CARDINAL, 3> gErrorLines{};

// Reads gPlNow at the moment of the error, so gPlNow must still name the player whose code is
// running.
void CountErrorLine() { ++gErrorLines[gPlNow != nullptr ? static_cast<std::size_t>(gPlNow->prop.camp) : 2]; }

PosRc gMinePos[NBR_MOVES_EXPLORER + 1];
CARDINAL gNbrMinePos = 0;
CARDINAL gNbrMinePosPut = 0;

GameConfRc gConf{};
GameModeRc gMode{};
bool gInitGUI = false;

}  // namespace glim

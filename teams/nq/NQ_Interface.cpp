#include "teams/nq/NQ_Interface.h"

namespace nq {

PlaceAr InfoAr;
CampEn gOurCamp = WHITE;
CampEn gTheirCamp = BLACK;
StringAr gTheirName{};
std::uint8_t gArenaHeight = 0;
std::uint8_t gArenaWidth = 0;
CARDINAL gApples = 0;
std::uint8_t gNbrSteps = 0;
PosRc gOurHomeCell1, gOurHomeCell2, gTheirHomeCell1, gTheirHomeCell2;
std::uint8_t gDebugLevel = 1;

bool AreSamePos(PosRc pos1, PosRc pos2) { return pos1.x == pos2.x && pos1.y == pos2.y; }

bool CheckIfPlayerOnPos(PosRc pos) { return IsPlayerKind(InfoAr[pos.x][pos.y].object); }

bool IsOurHome(PosRc pos) { return AreSamePos(pos, gOurHomeCell1) || AreSamePos(pos, gOurHomeCell2); }

bool IsTheirHome(PosRc pos) { return AreSamePos(pos, gTheirHomeCell1) || AreSamePos(pos, gTheirHomeCell2); }

}  // namespace nq

// The team's searches as plain algorithms: the depth-first relaxation restarted for every step
// and every cell tried, the danger zones walked along every path, sight asked of the player
// service for every pair. The team must give exactly their results; these tests compare.
#pragma once

#include "teams/fenzola/FenzolaPl.h"

namespace fenzola::oracle {

void Afstand_Tot_Pos(CARDINAL ver, CARDINAL hor, CARDINAL maxstappen, CARDINAL stap, ObjectEn hen1, ObjectEn hen2,
                     ObjectEn ons);
void Zet_Spoken_Uit();
PosRc Beste_View(PropRc prop, ObjectEn soort);
MoveRc* Begin_Moves(CARDINAL posx1, CARDINAL posy1, CARDINAL posx2, CARDINAL posy2);
MoveRc* Coordinaten_Naar_Moves(CARDINAL el);
void Explorer_Rec(CARDINAL stap, PropRc prop, ObjectEn soort);
void Om_ter_meeste_appels_Vangen(CARDINAL x, CARDINAL y, CARDINAL stap, PropRc prop);
PosRc Ghost_Redding(const PropRc& prop);

}  // namespace fenzola::oracle

// beweging: turns targets into move lists, searches the train of targets that yields the most
// in one turn, cuts a planned path where it becomes dangerous and extends a short one towards a
// good viewpoint. Every move list is built from new links whose putWall is FALSE.
#pragma once

#include "teams/fenzola/FenzolaPl.h"

namespace fenzola {

MoveRc* Begin_Moves(CARDINAL posx1, CARDINAL posy1, CARDINAL posx2, CARDINAL posy2);
MoveRc* Meer_Moves(CARDINAL posx1, CARDINAL posy1, CARDINAL posx2, CARDINAL posy2, MoveRc* trein);
MoveRc* Ga_Naar_Richting(const PropRc& prop, CARDINAL doel_x, CARDINAL doel_y, MoveRc* trein);
MoveRc* Coordinaten_Naar_Moves(CARDINAL el);
void Explorer_Rec(CARDINAL stap, PropRc prop, ObjectEn soort);
MoveRc* Ga_Naar_Bonus_Richting(MoveRc* trein, ObjectEn soort);
MoveRc* Anti_Ghost(MoveRc* trein, CARDINAL x, CARDINAL y, CARDINAL nbrMoves, ObjectEn soort);
MoveRc* Print(MoveRc* trein, const PropRc& prop, ObjectEn soort);

// Releases a move list the team does not hand to the engine.
void DisposeMoves(MoveRc* trein);

// Whether the cell holds a target of a player of kind `soort`: an apple for the eater, a bonus
// for the explorer, an opposing ghost for the hunter, an opposing eater or explorer for the ghost.
bool Is_Doel(CARDINAL x, CARDINAL y, ObjectEn soort);

}  // namespace fenzola

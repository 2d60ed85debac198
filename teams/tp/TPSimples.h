// TPSimples: the team "Zid EV Ovozazo" as the engine sees it: its record, its four behaviour
// procedures and its start and end procedures. Every behaviour procedure feeds its view into the
// shared memory, lets its player's move procedure decide, tells the memory which moves it
// returns and releases the view list.
#pragma once

#include "interface/GLIMInterface.h"

namespace tp {

// The camp the team plays, set by the team start procedure; the memory and the players read it.
// When the team plays both camps it is the camp started last (BLACK).
extern glim::CampEn OurCamp;
extern glim::TeamRc TPSimples;

glim::MoveRc* TPSimplesEater(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* TPSimplesGhost(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* TPSimplesHunter(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* TPSimplesExplorer(glim::PropRc prop, glim::ViewRc* view);
void TPInitSimples(glim::CampEn myCamp, glim::StringAr opponantTeam);
void TPEndSimples(bool weWin);

// Releases every entry of a view list.
void DisposeView(glim::ViewRc* view);
// Releases every link of a move list.
void DisposeMoves(glim::MoveRc* moves);

// Fills `team` with the team record and puts the team's modules in their state at program start.
void InitTPSimples(glim::TeamRc& team);

}  // namespace tp

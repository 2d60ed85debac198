// KWSimplePl: "The KW Simples". Each player kind follows a short list of priorities (flee from a
// threat, go to a prey or a useful element, otherwise wander); the team remembers one previous
// direction per player kind, puts walls behind a fleeing player and lets its explorer name mine
// positions on a raster whenever it steps onto a bonus.
#pragma once

#include "interface/GLIMInterface.h"

namespace kw {

void InitKWSimplePl(glim::TeamRc& team);

glim::MoveRc* KWSimpleEater(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* KWSimpleGhost(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* KWSimpleHunter(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* KWSimpleExplorer(glim::PropRc prop, glim::ViewRc* view);
void KWInitSimples(glim::CampEn myCamp, glim::StringAr opponantTeam);
void KWEndSimples(bool weWin);

// First and second direction from pos1 towards pos2 (away from it when oppositeDir is TRUE).
glim::DirEn Calc_dir(glim::PosRc pos1, glim::PosRc pos2, bool oppositeDir, glim::DirEn& secondDir);
// The nearer home cell of `camp` (the right-hand one on equal distance).
glim::PosRc calc_nearest_home(glim::CampEn camp, glim::PosRc pos);

// Module state. One instance for the program: when this team plays both camps they share it.
extern glim::PropRc gProp;                 // the player being planned, advanced step by step
extern glim::DirEn gPrevDir_Eater;
extern glim::DirEn gPrevDir_Ghost;
extern glim::DirEn gPrevDir_Hunter;
extern glim::DirEn gPrevDir_Explorer;
extern glim::PosRc gNextMinePos;           // next raster cell the explorer names as a mine
extern glim::StringAr gOpponantTeam;

}  // namespace kw

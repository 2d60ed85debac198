// Test support for "Zid EV Ovozazo": arenas built from drawings or at random, memories filled at
// random, and the literal algorithms of the team's searches, written straight from their rules,
// which the fast searches of the team must match exactly.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSimplesEater.h"
#include "teams/tp/TPSimplesHunter.h"
#include "teams/tp/TPSearch.h"

namespace tptest {

using namespace glim;

// Loads the drawing (walls only, no players) and starts the team's memory for `ourCamp` as the
// team start does.
void StartArena(const std::vector<std::string>& rows, CampEn ourCamp = WHITE);

// A drawing of h x w cells whose inner sides are walls with probability `wallChance`.
std::vector<std::string> RandomArena(std::mt19937& rng, int h, int w, double wallChance);

// A cell of the current arena drawn at random.
PosRc RandomCell(std::mt19937& rng);

// Puts `n` random items into the memory (apples, bonuses, mines and players of both camps).
void RandomMemory(std::mt19937& rng, int n);

// A remembered item of a kind, camp (and ghost id) on a cell.
void Remember(ObjectEn what, CampEn camp, PosRc pos, CARDINAL ghostID = 0);

namespace lit {

// The memory's queries, each scanning the list from the head.
bool IsOnPos(ObjectEn object, PosRc pos);
bool IsSomethingInWayGeneral(PosRc currentPos, DirEn direction, ObjectEn caller, CampEn callerCamp);

// The literal step count may remember its answers per pair while the walls stay (the default,
// for the comparisons); benchmarks of the literal algorithm switch that off.
void RememberStepCounts(bool on);

// The eater's bounded depth-first step count.
CARDINAL MinAantalStappen(PosRc beginpos, PosRc eindpos);
// The eater's counts of remembered objects within a number of steps, and its choice of home
// corner, with the module state of a call of our eater.
CARDINAL IsInStraal(PosRc middelpunt, CARDINAL straal, ObjectEn wat, CampEn kamp);
PosRc BesteHomeCel(PosRc plaats, ObjectEn vijand);
// The eater's route search, with the module state of a call of our eater.
tp::eater::RouteRc BesteWeg(PosRc Startpos, PosRc Goalpos, int Doel, CARDINAL N, const PropRc& eign,
                            const tp::eater::WegArType& hulpAr, bool naardoel);

// The hunter's pass towards a target, enumerating every sequence.
tp::hunter::PassResultRc TargetPass(const tp::hunter::PassRc& pass, PosRc currentPos, PosRc target,
                                    CARDINAL nbrMovesLeft, const tp::hunter::WegArType& bestMoves);

// The ghost's depth-first distance relaxations.
CARDINAL IsInReach(PosRc targetPos, PosRc myPos);
CARDINAL IsInReachForHunter(PosRc targetPos, PosRc myPos);

// The explorer's depth-first step table from `origin`.
tp::StepTable VulVeldArray(PosRc origin);

}  // namespace lit
}  // namespace tptest

// TPSimplesEater: the eater of "Zid EV Ovozazo". It works from the team's memory: it searches
// every move sequence of its turn, scoring remembered apples and safety, towards the best apple
// cluster, back home with its apples, or towards our hunter when nothing else is possible.
#pragma once

#include <array>

#include "interface/GLIMInterface.h"

namespace tp {

// The eater's moves for this turn (a new list, owned by the caller). Fails (throws) when it
// finds no route and no hunter of ours is remembered.
glim::MoveRc* GetTPEaterMoves(const glim::PropRc& prop);

namespace eater {

// A route of at most 6 steps, indexed 1..6 (index 0 unused).
using WegArType = std::array<glim::DirEn, 7>;

struct RouteRc {
    WegArType routeAr;
    glim::CARDINAL gedanestappen;  // steps used
    glim::CARDINAL score;          // value collected
    bool bereikbaar;               // the goal cell was reached
    glim::PosRc pos;               // end cell
};

// Aims of a route search.
constexpr int COLLECT = -1;      // collect apples
constexpr int REACH = 0;         // reach the goal
constexpr int CLOSE = 1;         // get close to the goal
constexpr int CLOSE_SAFE = 2;    // get close without a mine at the end

// Sets the module state for a call of the eater of our camp (arena, camps, home corners, apple
// limit) and forgets what earlier calls kept. GetTPEaterMoves starts with it.
void BeginEaterCall();

glim::CARDINAL MinAantalStappen(glim::PosRc beginpos, glim::PosRc eindpos);
glim::CARDINAL IsInStraal(glim::PosRc middelpunt, glim::CARDINAL straal, glim::ObjectEn wat, glim::CampEn kamp);
glim::PosRc BesteHomeCel(glim::PosRc plaats, glim::ObjectEn vijand);
RouteRc BesteWeg(glim::PosRc Startpos, glim::PosRc Goalpos, int Doel, glim::CARDINAL Nbrgedanestappen,
                 const glim::PropRc& eign, const WegArType& hulpAr, bool naardoel);
RouteRc NearestAppel(const glim::PropRc& eig, glim::CARDINAL nbrgedanestappen, glim::PosRc beginpos,
                     const WegArType& wegAr);

}  // namespace eater
}  // namespace tp

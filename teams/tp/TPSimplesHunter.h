// TPSimplesHunter: the hunter of "Zid EV Ovozazo". From the team's memory it first looks for a
// move sequence of its turn that eats the most opposing ghosts, then, with the moves left, heads
// for a target: our eater as its bodyguard, the nearest reachable ghost, a ghost waiting at the
// opponent's home, or the opponent's home itself.
#pragma once

#include <array>

#include "interface/GLIMInterface.h"

namespace tp {

// The hunter's moves for this turn (a new list owned by the caller; empty after a failure).
glim::MoveRc* GetTPHunterMoves(const glim::PropRc& prop);

namespace hunter {

// Where opposing ghosts are remembered, indexed [x][y] from 1.
using BooleanMatrix = std::array<std::array<bool, glim::MAX_ARENA_WIDTH + 1>, glim::MAX_ARENA_HEIGHT + 1>;
// A route of the turn, indexed 1..6.
using WegArType = std::array<glim::DirEn, 7>;

// The pass towards a target looks this many steps beyond the turn; its longest sequence is
// therefore MAX_NBR_MOVES_AHEAD + the hunter's moves.
constexpr glim::CARDINAL MAX_NBR_MOVES_AHEAD = 7;

// The hunter's situation for one pass.
struct PassRc {
    glim::PropRc prop;            // the hunter
    glim::CARDINAL nbrMovesAhead; // look-ahead beyond the turn
    glim::PosRc eaterPos;         // our eater (or our nearest home corner)
    glim::PosRc explorerPos;      // our explorer (or our nearest home corner)
};

// The result of a pass: as GoodMovesPossible leaves its in/out arguments.
struct PassResultRc {
    bool planned;                  // some move is planned in this or an earlier pass
    glim::PosRc currentPos;
    glim::CARDINAL nbrMovesLeft;
    WegArType bestMoves;
    glim::CARDINAL bestDistance;   // the pass towards a target: the distance reached
    glim::CARDINAL nbrMovesMin;    // steps of the best sequence
};

// Prepares the hunter's caches for a call (GetTPHunterMoves starts with it).
void BeginHunterCall();

// The pass towards `target` from `currentPos` with `nbrMovesLeft` moves still free.
PassResultRc TargetPass(const PassRc& pass, glim::PosRc currentPos, glim::PosRc target, glim::CARDINAL nbrMovesLeft,
                        const WegArType& bestMoves);

}  // namespace hunter
}  // namespace tp

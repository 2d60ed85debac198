#include "teams/kw/KWRandomPl.h"

#include "support/StandardLib.h"
#include "teams/kw/KWCommon.h"

namespace kw {

using namespace glim;

namespace {

TeamRc KWRandoms{};

// A losing team complains; every behaviour call of every kind checks the score.
void Comment(CampEn ourCamp) {
    const CARDINAL ours = GetPoints(ourCamp);
    const CARDINAL theirs = GetPoints(OppositeCamp(ourCamp));
    if (theirs <= 50) return;
    // Widened so that four times a large score cannot wrap round.
    const std::uint64_t o = ours;
    if (theirs > 4 * o) {
        GiveComment("Milliaar... what do we do wrong??");
    } else if (theirs > 3 * o) {
        GiveComment("This is going bad.. VERY BAD");
    } else if (theirs > 2 * o) {
        GiveComment("This is going bad..");
    }
}

// Plans step `moveCtr` (counted from 1) from the working copy's cell and, recursively, the steps
// after it. The behaviour procedure's working copy is passed along by reference, so every step
// is planned from the cell the previous one reaches. A step never goes into a wall, never into the other camp's home and, after the first
// step, never straight back. After 19 refused draws the list simply ends before this step.
MoveRc* NewRandomMove(PropRc& work, CARDINAL moveCtr, DirEn prevDir) {
    DirEn dir = UP;
    CARDINAL attempts = 0;
    for (;;) {
        ++attempts;
        if (attempts == 20) return nullptr;
        dir = static_cast<DirEn>(RandomCard(0, 3));
        if (!IsWall(work.pos, dir) && !ToOppositeHome(work.camp, work.pos, dir) &&
            (moveCtr == 1 || dir != OppositeDir(prevDir))) {
            break;
        }
    }
    Move(work.pos, dir);
    MoveRc* link = new MoveRc{dir, false, UP, nullptr};
    if (moveCtr < work.nbrMoves) link->next = NewRandomMove(work, moveCtr + 1, dir);
    return link;
}

}  // namespace

MoveRc* KWMoveRandom(PropRc prop, ViewRc* view) {
    PropRc work = prop;
    Comment(work.camp);
    MoveRc* moves = NewRandomMove(work, 1, UP);  // the direction is not consulted for step 1
    DisposeView(view);
    return moves;
}

void KWInitRandoms(CampEn, StringAr) {}

void KWEndRandoms(bool) {}

void InitKWRandomPl(TeamRc& team) {
    KWRandoms = TeamRc{};
    KWRandoms.name = MakeString("The KW Randoms");
    for (int kind = EATER; kind <= EXPLORER; ++kind) KWRandoms.players[kind] = KWMoveRandom;
    KWRandoms.initTeam = KWInitRandoms;
    KWRandoms.endTeam = KWEndRandoms;
    team = KWRandoms;
}

}  // namespace kw

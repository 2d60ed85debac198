/*
 * Plans a turn by taking the first priority that applies and following it for all steps. Each
 * behaviour procedure first copies prop into gProp; the helpers read the player from there and
 * advance its position, so none of them may run before that copy. The search for a target in reach
 * decides between GoToOrRunAwayFrom and DoRandomMoves, and both add their steps through AddStep.
 * The previous direction of each kind and the next mine cell outlive the turn. KWInitSimples has
 * to set them before play, and the view is released once the list is built.
 */
#include "teams/kw/KWSimplePl.h"

#include "support/StandardLib.h"
#include "teams/kw/KWCommon.h"

namespace kw {

using namespace glim;

PropRc gProp{};
DirEn gPrevDir_Eater = UP;
DirEn gPrevDir_Ghost = UP;
DirEn gPrevDir_Hunter = UP;
DirEn gPrevDir_Explorer = UP;
PosRc gNextMinePos{};
StringAr gOpponantTeam{};

namespace {

TeamRc KWSimples{};

// Rows of the mine raster: h DIV 4 to 3*h DIV 4. An arena lower than 4 rows would make the first
// row 0, which is no cell; there the first row is clamped to 1 and the last row to no less than
// the first, so the raster stays inside the arena. Arenas of 4 rows or more are not affected.
CARDINAL FirstMineRow(CARDINAL h) { return h / 4 < 1 ? 1 : h / 4; }
// With 20 rows the raster runs from row 5 to row 15; with 3 rows it runs from 1 to 2; with a
// single row both bounds are 1.
CARDINAL LastMineRow(CARDINAL h) {
    const CARDINAL first = FirstMineRow(h);
    return 3 * h / 4 < first ? first : 3 * h / 4;
}

// Nearest sighting of `object` with a distance below `radius`; elements count whatever their
// camp field, players only when they belong to the other camp. Ties keep the earlier entry.
bool IsThereInRadius(const ViewRc* view, ObjectEn object, PosRc myPos, CARDINAL radius,
                     PosRc& objectPos) {
    bool found = false;
    CARDINAL best = 0;
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        if (v->what != object) continue;
        // Relies on the player kinds coming after the elements in the enumeration, from EATER on.
        if (object >= EATER && v->camp == gProp.camp) continue;
        const CARDINAL d = CalculateDistance(myPos, v->pos);
        // The limit itself is excluded. Callers pass nbrMoves + 1, so with 5 moves a target at
        // distance 5 counts and one at distance 6 does not. When nothing is found, objectPos keeps
        // its old value.
        if (d >= radius) continue;
        if (!found || d < best) {
            found = true;
            best = d;
            objectPos = v->pos;
        }
    }
    return found;
}

bool IsThereObjectOnPos(const ViewRc* view, PosRc pos, ObjectEn object) {
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        if (v->what == object && v->pos == pos) return true;
    }
    return false;
}

// Walks down a column, then on to the top of the next one, and after the last column back to
// column 1. With 20 rows and 10 columns, (15, 4) is followed by (5, 5) and (15, 10) by (5, 1).
void CalculateNextMine() {
    const GameConfRc conf = GetGameConf();
    const CARDINAL h = conf.arenaHeight;
    const CARDINAL w = conf.arenaWidth;
    ++gNextMinePos.x;
    if (gNextMinePos.x > LastMineRow(h)) {
        gNextMinePos.x = FirstMineRow(h);
        gNextMinePos.y = gNextMinePos.y >= w ? 1 : gNextMinePos.y + 1;
    }
}

// The explorer names the next raster cell whenever the cell it just reached shows a bonus.
void CheckIfBonusAndPutMine(const ViewRc* view) {
    if (gProp.plType != EXPLORER) return;
    if (!IsThereObjectOnPos(view, gProp.pos, BONUS)) return;
    // The current cell is named first and the cursor moved afterwards, so gNextMinePos always
    // holds the cell that is still to be named.
    PutMine(gNextMinePos);
    CalculateNextMine();
    GiveComment("I put a strategical mine!");
}

// inPrevDir TRUE lifts the ban on stepping straight back, which a player heading for or fleeing
// from a target may need. The wall test must stay ahead of Is_Pl_In_View, which counts on it.
bool CanIGoInThatDir(DirEn dir, DirEn prevDir, const ViewRc* view, bool inPrevDir) {
    if (!inPrevDir && prevDir == OppositeDir(dir)) return false;
    if (IsWall(gProp.pos, dir)) return false;
    if (ToOppositeHome(gProp.camp, gProp.pos, dir)) return false;
    if (Is_Pl_In_View(gProp.pos, dir, view, gProp)) return false;
    return true;
}

// At most 19 draws; a wandering player never steps straight back.
bool FindRandomDir(DirEn prevDir, const ViewRc* view, DirEn& randomDir) {
    CARDINAL attempts = 0;
    for (;;) {
        ++attempts;
        // The limit is what ends the loop in a dead end, where the only way out is back and each
        // draw is refused. randomDir is not written in that case.
        if (attempts == 20) return false;
        const DirEn dir = static_cast<DirEn>(RandomCard(0, 3));
        if (CanIGoInThatDir(dir, prevDir, view, false)) {
            randomDir = dir;
            return true;
        }
    }
}

// The position must advance before the bonus check, which looks at the cell just reached. prevDir
// refers to the global of the player kind, so the first step of the next turn still knows the last
// direction of this one.
void AddStep(DirEn dir, bool putWall, DirEn putWallDir, MoveRc*& moves, const ViewRc* view,
             DirEn& prevDir) {
    AddMoveToLL(dir, putWall, putWallDir, moves);
    Move(gProp.pos, dir);
    CheckIfBonusAndPutMine(view);
    prevDir = dir;
}

MoveRc* DoRandomMoves(const ViewRc* view, DirEn& prevDir) {
    MoveRc* moves = nullptr;
    for (CARDINAL step = 1; step <= gProp.nbrMoves; ++step) {
        DirEn dir = UP;
        // A failed search ends the turn with the steps found so far, possibly none, in which case
        // the list is null.
        if (!FindRandomDir(prevDir, view, dir)) break;
        AddStep(dir, false, UP, moves, view, prevDir);
    }
    return moves;
}

// Heads for `otherPos` (or away from it) for the whole turn. The target is not updated: a player
// that reaches the cell keeps going LEFT from it, as Calc_dir gives for equal positions.
MoveRc* GoToOrRunAwayFrom(PosRc otherPos, bool goTo, const ViewRc* view, DirEn& prevDir) {
    MoveRc* moves = nullptr;
    for (CARDINAL i = 1; i <= gProp.nbrMoves; ++i) {
        bool putWall = false;
        DirEn putWallDir = UP;
        DirEn second = UP;
        // Worked out again for each step from the advanced position, so the main direction can
        // change on the way. When fleeing, both directions come back reversed.
        const DirEn first = Calc_dir(gProp.pos, otherPos, !goTo, second);
        DirEn dir = first;
        if (CanIGoInThatDir(first, prevDir, view, true)) {
            // Only a step in the first choice of direction leaves a wall. Each one is taken off
            // the working copy, so with 2 walls and 5 moves at most two steps carry one.
            if (!goTo && gProp.nbrWalls > 0) {
                putWall = true;
                putWallDir = OppositeDir(first);  // the side that faces the pursuer
                --gProp.nbrWalls;
                GiveComment("I put a wall against enemy!");
            }
        } else if (second != first && CanIGoInThatDir(second, prevDir, view, true)) {
            dir = second;
        } else {
            // A fleeing player must not let the random search pick the step towards the pursuer.
            if (!goTo && i == 1) prevDir = first;
            // FindRandomDir refuses the opposite of prevDir. With a pursuer to the left, first is
            // RIGHT, so setting prevDir to RIGHT on the first step rules out LEFT.
            if (!FindRandomDir(prevDir, view, dir)) return moves;
        }
        AddStep(dir, putWall, putWallDir, moves, view, prevDir);
    }
    return moves;
}

void Comment(CampEn ourCamp) {
    const long ours = GetPoints(ourCamp);
    const long theirs = GetPoints(OppositeCamp(ourCamp));
    if (ours <= 50) return;
    // The first test that holds decides, and halves are rounded down: 120 against 59 is
    // incredible, 120 against 65 gets the second remark, and 60 against 79 still counts as winning
    // because 60 > 59.
    if (theirs < ours / 2) {
        GiveComment("This is incredible...");
    } else if (ours > 100 && theirs < 70) {
        GiveComment("Looser! Is this all you can do??");
    } else if (ours > theirs - 20) {
        GiveComment("Yeah, we are winning...");
    }
}

}  // namespace

// The axis with the larger difference gives the first direction, the other axis the second. From
// (5, 5) to (8, 4) dx is -3 and dy is 1, so the answer is DOWN with LEFT as second; with
// oppositeDir it is UP with RIGHT. The differences are signed because subtracting CARDINALs could
// wrap round.
DirEn Calc_dir(PosRc pos1, PosRc pos2, bool oppositeDir, DirEn& secondDir) {
    const long dx = static_cast<long>(pos1.x) - static_cast<long>(pos2.x);
    const long dy = static_cast<long>(pos1.y) - static_cast<long>(pos2.y);
    DirEn first;
    if ((dy < 0 ? -dy : dy) < (dx < 0 ? -dx : dx)) {  // mainly vertical
        first = dx < 0 ? DOWN : UP;
        secondDir = dy == 0 ? first : (dy < 0 ? RIGHT : LEFT);
    } else {  // mainly horizontal, ties included
        first = dy < 0 ? RIGHT : LEFT;
        secondDir = dx == 0 ? first : (dx < 0 ? DOWN : UP);
    }
    if (oppositeDir) {
        first = OppositeDir(first);
        secondDir = OppositeDir(secondDir);
    }
    return first;
}

PosRc calc_nearest_home(CampEn camp, PosRc pos) {
    const GameConfRc conf = GetGameConf();
    const CARDINAL row = camp == WHITE ? 1 : conf.arenaHeight;
    const PosRc left{row, 1};
    const PosRc right{row, conf.arenaWidth};
    return CalculateDistance(pos, left) < CalculateDistance(pos, right) ? left : right;
}

MoveRc* KWSimpleEater(PropRc prop, ViewRc* view) {
    gProp = prop;
    const CARDINAL radius = gProp.nbrMoves + 1;
    PosRc target{};
    MoveRc* moves;
    // The order of the tests is the order of priority: a ghost in reach outranks any apple, and
    // the eater carries its apples home only when neither is in reach.
    if (IsThereInRadius(view, GHOST, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, false, view, gPrevDir_Eater);
    } else if (IsThereInRadius(view, APPLE, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, true, view, gPrevDir_Eater);
    } else if (gProp.nbrApples > 0) {
        moves = GoToOrRunAwayFrom(calc_nearest_home(gProp.camp, gProp.pos), true, view,
                                  gPrevDir_Eater);
    } else {
        moves = DoRandomMoves(view, gPrevDir_Eater);
    }
    Comment(gProp.camp);
    // Must come after the planning, since the helpers walk the view on every step.
    DisposeView(view);
    return moves;
}

MoveRc* KWSimpleGhost(PropRc prop, ViewRc* view) {
    gProp = prop;
    const CARDINAL radius = gProp.nbrMoves + 1;
    PosRc target{};
    MoveRc* moves;
    if (IsThereInRadius(view, HUNTER, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, false, view, gPrevDir_Ghost);
    } else if (IsThereInRadius(view, EATER, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, true, view, gPrevDir_Ghost);
    } else if (IsThereInRadius(view, EXPLORER, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, true, view, gPrevDir_Ghost);
    } else {
        moves = DoRandomMoves(view, gPrevDir_Ghost);
    }
    DisposeView(view);
    return moves;
}

MoveRc* KWSimpleHunter(PropRc prop, ViewRc* view) {
    gProp = prop;
    const CARDINAL radius = gProp.nbrMoves + 1;
    PosRc target{};
    MoveRc* moves;
    if (IsThereInRadius(view, GHOST, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, true, view, gPrevDir_Hunter);
    } else {
        moves = DoRandomMoves(view, gPrevDir_Hunter);
    }
    DisposeView(view);
    return moves;
}

MoveRc* KWSimpleExplorer(PropRc prop, ViewRc* view) {
    gProp = prop;
    const CARDINAL radius = gProp.nbrMoves + 1;
    PosRc target{};
    MoveRc* moves;
    if (IsThereInRadius(view, GHOST, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, false, view, gPrevDir_Explorer);
    } else if (IsThereInRadius(view, BONUS, gProp.pos, radius, target)) {
        moves = GoToOrRunAwayFrom(target, true, view, gPrevDir_Explorer);
    } else {
        moves = DoRandomMoves(view, gPrevDir_Explorer);
    }
    DisposeView(view);
    return moves;
}

void KWInitSimples(CampEn myCamp, StringAr opponantTeam) {
    const DirEn start = myCamp == WHITE ? UP : DOWN;
    gPrevDir_Eater = start;
    gPrevDir_Ghost = start;
    gPrevDir_Hunter = start;
    gPrevDir_Explorer = start;
    const GameConfRc conf = GetGameConf();
    const CARDINAL h = conf.arenaHeight;
    const CARDINAL w = conf.arenaWidth;
    // The start must lie inside the raster, because CalculateNextMine only corrects a row beyond
    // the last one and a column beyond the width.
    gNextMinePos.x = RandomCard(FirstMineRow(h), LastMineRow(h));
    gNextMinePos.y = RandomCard(1, w);
    gOpponantTeam = opponantTeam;
}

void KWEndSimples(bool weWin) {
    GiveComment(weWin ? "Joepie, we won..." : "Merde, we lost...");
}

// Puts the module state back to its starting values, so registering again begins afresh.
// gNextMinePos is then no usable cell until KWInitSimples has drawn one.
void InitKWSimplePl(TeamRc& team) {
    gProp = PropRc{};
    gPrevDir_Eater = gPrevDir_Ghost = gPrevDir_Hunter = gPrevDir_Explorer = UP;
    gNextMinePos = PosRc{};
    gOpponantTeam = StringAr{};
    KWSimples = TeamRc{};
    KWSimples.name = MakeString("The KW Simples");
    KWSimples.players[EATER] = KWSimpleEater;
    KWSimples.players[GHOST] = KWSimpleGhost;
    KWSimples.players[HUNTER] = KWSimpleHunter;
    KWSimples.players[EXPLORER] = KWSimpleExplorer;
    KWSimples.initTeam = KWInitSimples;
    KWSimples.endTeam = KWEndSimples;
    team = KWSimples;
}

}  // namespace kw

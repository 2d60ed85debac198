#include "teams/tp/TPSimplesGhost.h"

#include <array>

#include "support/Console.h"
#include "support/StandardLib.h"
#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSearch.h"
#include "teams/tp/TPSimples.h"

namespace tp {

using namespace glim;

namespace {

// ---- Module state ----------------------------------------------------------------------------

PropRc gProp{};                 // the ghost being planned; its pos follows the planned steps
DirEn gPrevDir_Ghost = UP;      // kept between turns, shared by all our ghosts
PosRc gNextMinePos{0, 0};       // the planner's mine raster (only explorers lay mines)

// ---- The simple planner of the sample team -----------------------------------------------------

bool IsThereObjectOnPos(const ViewRc* view, PosRc pos, ObjectEn object) {
    for (const ViewRc* entry = view; entry != nullptr; entry = entry->next)
        if (entry->pos == pos && entry->what == object) return true;
    return false;
}

void CalculateNextMine() {
    const GameConfRc conf = GetGameConf();
    const CARDINAL h = conf.arenaHeight, w = conf.arenaWidth;
    ++gNextMinePos.x;
    if (gNextMinePos.x > 3 * h / 4) {
        gNextMinePos.x = h / 4;
        gNextMinePos.y = gNextMinePos.y >= w ? 1 : gNextMinePos.y + 1;
    }
}

void CheckIfBonusAndPutMine(const ViewRc* view) {
    if (gProp.plType != EXPLORER || !IsThereObjectOnPos(view, gProp.pos, BONUS)) return;
    PutMine(gNextMinePos);
    CalculateNextMine();
    GiveComment("I put a strategical mine!");
}

// First and second direction from pos1 towards pos2 (away from it when oppositeDir).
DirEn Calc_dir(PosRc pos1, PosRc pos2, bool oppositeDir, DirEn& secondDir) {
    const long dx = static_cast<long>(pos1.x) - static_cast<long>(pos2.x);
    const long dy = static_cast<long>(pos1.y) - static_cast<long>(pos2.y);
    const long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    DirEn first;
    if (ady < adx) {
        first = dx < 0 ? DOWN : UP;
        secondDir = dy == 0 ? first : (dy < 0 ? RIGHT : LEFT);
    } else {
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
    const PosRc left{row, 1}, right{row, conf.arenaWidth};
    return CalculateDistance(pos, left) < CalculateDistance(pos, right) ? left : right;
}

// Does a blocking player (seen in the view) stand on the neighbour cell? Prey does not block.
bool Is_Pl_In_View(PosRc pos, DirEn dir, const ViewRc* view, const PropRc& prop) {
    PosRc n = pos;
    Move(n, dir);
    if (IsHome(n)) return false;
    for (const ViewRc* entry = view; entry != nullptr; entry = entry->next) {
        if (entry->pos != n) continue;
        if (entry->what != EATER && entry->what != GHOST && entry->what != HUNTER) continue;
        if (entry->camp == prop.camp) return true;
        const bool prey = (prop.plType == HUNTER && entry->what == GHOST) || (prop.plType == GHOST && entry->what == EATER);
        if (!prey) return true;
    }
    return false;
}

bool CanIGoInThatDir(DirEn dir, DirEn prevDir, const ViewRc* view, bool inPrevDir) {
    if (!inPrevDir && prevDir == OppositeDir(dir)) return false;
    if (IsWall(gProp.pos, dir)) return false;
    if (ToOppositeHome(gProp.camp, gProp.pos, dir)) return false;
    if (Is_Pl_In_View(gProp.pos, dir, view, gProp)) return false;
    return true;
}

bool FindRandomDir(DirEn prevDir, const ViewRc* view, DirEn& randomDir) {
    for (CARDINAL attempt = 1; attempt < 20; ++attempt) {
        const DirEn dir = static_cast<DirEn>(RandomCard(0, 3));
        if (CanIGoInThatDir(dir, prevDir, view, false)) {
            randomDir = dir;
            return true;
        }
    }
    return false;
}

void AddMoveToLL(DirEn dir, bool putWall, DirEn putWallDir, MoveRc*& list) {
    MoveRc** last = &list;
    while (*last != nullptr) last = &(*last)->next;
    *last = new MoveRc{dir, putWall, putWallDir, nullptr};
}

// A whole turn towards (goTo) or away from otherPos; walls go up behind a fleeing player.
MoveRc* GoToOrRunAwayFrom(PosRc otherPos, bool goTo, const ViewRc* view, DirEn& prevDir) {
    MoveRc* list = nullptr;
    try {
        for (CARDINAL i = 1; i <= gProp.nbrMoves; ++i) {
            bool putWall = false;
            DirEn putWallDir = UP;
            DirEn second;
            const DirEn first = Calc_dir(gProp.pos, otherPos, !goTo, second);
            DirEn step;
            if (CanIGoInThatDir(first, prevDir, view, true)) {
                step = first;
                if (!goTo && gProp.nbrWalls > 0) {
                    putWall = true;
                    putWallDir = OppositeDir(first);
                    --gProp.nbrWalls;
                    GiveComment("I put a wall against enemy!");
                }
            } else if (second != first && CanIGoInThatDir(second, prevDir, view, true)) {
                step = second;
            } else {
                if (!goTo && i == 1) prevDir = first;
                if (!FindRandomDir(prevDir, view, step)) break;
            }
            AddMoveToLL(step, putWall, putWallDir, list);
            Move(gProp.pos, step);
            CheckIfBonusAndPutMine(view);
            prevDir = step;
        }
    } catch (...) {
        DisposeMoves(list);
        throw;
    }
    return list;
}

// ---- The chase -------------------------------------------------------------------------------

using WegArType = std::array<DirEn, 7>;  // indexed 1..6
const DirEn SEARCH_ORDER[4] = {LEFT, RIGHT, DOWN, UP};

struct GhostCache {
    ArenaSize size{};
    WayCache ours{GHOST, WHITE};        // our ghost's ways
    WayCache hunters{HUNTER, BLACK};    // the opposing hunter's ways
};
GhostCache gCache;

void BeginGhostCall() {
    gCache.size = ArenaSize::Current();
    gCache.ours = WayCache{GHOST, OurCamp};
    gCache.hunters = WayCache{HUNTER, OppositeCamp(OurCamp)};
}

// Steps from every cell to `target` for our ghost: a search backwards from the target over the
// ways a ghost may take. It gives what the ghost's own distance search from each cell gives.
StepTable StepsTo(PosRc target) {
    StepTable table;
    table.fill(NOT_REACHED);
    if (!gCache.size.Inside(target)) return table;
    int queue[TABLE_CELLS];
    int head = 0, tail = 0;
    table[CellIndex(target)] = 0;
    queue[tail++] = CellIndex(target);
    while (head < tail) {
        const int c = queue[head++];
        const PosRc v = CellPos(c);
        for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            PosRc u;  // the cell from which a step in `dir` reaches v
            if (!gCache.size.Neighbour(v, OppositeDir(dir), u)) continue;
            const int ui = CellIndex(u);
            if (table[ui] != NOT_REACHED || gCache.ours.Blocked(u, dir)) continue;
            table[ui] = static_cast<std::uint16_t>(table[c] + 1);
            queue[tail++] = ui;
        }
    }
    return table;
}

// Steps from `from` to every cell for the opposing hunter.
StepTable HunterStepsFrom(PosRc from) {
    StepTable table;
    table.fill(NOT_REACHED);
    if (!gCache.size.Inside(from)) return table;
    int queue[TABLE_CELLS];
    int head = 0, tail = 0;
    table[CellIndex(from)] = 0;
    queue[tail++] = CellIndex(from);
    while (head < tail) {
        const int c = queue[head++];
        const PosRc u = CellPos(c);
        for (DirEn dir : {DOWN, UP, RIGHT, LEFT}) {
            PosRc v;
            if (!gCache.size.Neighbour(u, dir, v) || gCache.hunters.Blocked(u, dir)) continue;
            const int vi = CellIndex(v);
            if (table[vi] != NOT_REACHED) continue;
            table[vi] = static_cast<std::uint16_t>(table[c] + 1);
            queue[tail++] = vi;
        }
    }
    return table;
}

CARDINAL Lookup(const StepTable& table, PosRc p) {
    return gCache.size.Inside(p) ? table[CellIndex(p)] : NOT_REACHED;
}

CARDINAL StepsToReach(PosRc targetPos, PosRc myPos) { return Lookup(StepsTo(targetPos), myPos); }
CARDINAL HunterStepsToReach(PosRc targetPos, PosRc myPos) { return Lookup(HunterStepsFrom(myPos), targetPos); }

// The chase: of the sequences of at most nbrMovesLeft steps from ownPosition, the one ending
// closest (in steps) to the target, the shorter on equal steps, the first found on a full tie;
// a cell with a remembered mine is never an end. Its steps follow those planned earlier in this
// turn.
bool GoodMovesPossible(PosRc target, CARDINAL& nbrMovesLeft, WegArType& bestMovesAr, PosRc ownPosition) {
    const StepTable steps = StepsTo(target);
    CARDINAL distanceToTargetMin = Lookup(steps, ownPosition);
    CARDINAL nbrMovesMin = 0;
    const CARDINAL planned = gProp.nbrMoves - nbrMovesLeft;
    std::array<DirEn, 8> path{};

    auto findBestMoves = [&](auto& self, PosRc pos, CARDINAL nbrMoved) -> void {
        if (nbrMoved > 0 && !IsOnPos(MINE, pos)) {
            const CARDINAL d = Lookup(steps, pos);
            if (d < distanceToTargetMin || (d == distanceToTargetMin && nbrMoved < nbrMovesMin)) {
                distanceToTargetMin = d;
                nbrMovesMin = nbrMoved;
                for (CARDINAL i = 1; i <= nbrMoved; ++i) bestMovesAr[planned + i] = path[i];
            }
        }
        if (nbrMoved >= nbrMovesLeft) return;
        for (DirEn dir : SEARCH_ORDER) {
            PosRc next;
            if (gCache.ours.Blocked(pos, dir) || !gCache.size.Neighbour(pos, dir, next)) continue;
            path[nbrMoved + 1] = dir;
            self(self, next, nbrMoved + 1);
        }
    };
    findBestMoves(findBestMoves, ownPosition, 0);

    const CARDINAL before = nbrMovesLeft;
    nbrMovesLeft -= std::min(nbrMovesLeft, nbrMovesMin);
    return nbrMovesLeft != before;
}

MoveRc* MakeRouteLL(const WegArType& moves, CARDINAL nbrMoves) {
    MoveRc* first = nullptr;
    MoveRc** last = &first;
    for (CARDINAL i = 1; i <= nbrMoves && i < moves.size(); ++i) {
        *last = new MoveRc{moves[i], false, UP, nullptr};
        last = &(*last)->next;
    }
    return first;
}

// Is the end of a plan safe: no remembered mine there, and out of reach of the opposing hunter.
bool CheckVirtualMoves(PosRc myPosition, const MoveRc* moves) {
    PosRc pos = myPosition;
    for (const MoveRc* move = moves; move != nullptr; move = move->next)
        if (!gCache.size.Neighbour(pos, move->dir, pos)) return false;
    if (IsOnPos(MINE, pos)) return false;
    const ObjectList hunters = GetObjectList(HUNTER, OppositeCamp(OurCamp));
    if (!hunters.empty() && HunterStepsToReach(pos, hunters.front().pos) <= 5) return false;
    return true;
}

// Returns `moves` when CheckVirtualMoves approves them; otherwise releases them.
MoveRc* IfSafe(PosRc myPosition, MoveRc* moves) {
    if (CheckVirtualMoves(myPosition, moves)) return moves;
    DisposeMoves(moves);
    return nullptr;
}

MoveRc* PlanMoves(const PropRc& prop, ViewRc* view) {
    gProp = prop;
    WegArType bestMovesAr;
    bestMovesAr.fill(RIGHT);
    CARDINAL nbrMoves = prop.nbrMoves;
    const PosRc pos = prop.pos;
    const CampEn other = OppositeCamp(OurCamp);
    const ObjectList eaters = GetObjectList(EATER, other);
    const ObjectList explorers = GetObjectList(EXPLORER, other);
    const ObjectList hunters = GetObjectList(HUNTER, other);
    const bool haveEater = !eaters.empty(), haveExplorer = !explorers.empty(), haveHunter = !hunters.empty();
    const PosRc eaterPos = haveEater ? eaters.front().pos : PosRc{1, 1};
    const PosRc explorerPos = haveExplorer ? explorers.front().pos : PosRc{1, 1};
    const PosRc hunterPos = haveHunter ? hunters.front().pos : PosRc{1, 1};
    const CARDINAL distanceToEater = haveEater ? CalculateDistance(pos, eaterPos) : 0;
    const CARDINAL distanceToExplorer = haveExplorer ? CalculateDistance(pos, explorerPos) : 0;
    auto planned = [&] { return MakeRouteLL(bestMovesAr, prop.nbrMoves - nbrMoves); };

    // Prey within reach: chase it, and the other prey with the moves left.
    if (haveEater && StepsToReach(eaterPos, pos) <= 5 && GoodMovesPossible(eaterPos, nbrMoves, bestMovesAr, pos)) {
        if (nbrMoves > 0 && haveExplorer) {
            GoodMovesPossible(explorerPos, nbrMoves, bestMovesAr, pos);
            MoveRc* moves = planned();
            CheckVirtualMoves(pos, moves);  // its verdict does not change these moves
            return moves;
        }
        return planned();
    }
    if (haveExplorer && StepsToReach(explorerPos, pos) <= 5 &&
        GoodMovesPossible(explorerPos, nbrMoves, bestMovesAr, pos)) {
        if (nbrMoves > 0 && haveEater) {
            GoodMovesPossible(eaterPos, nbrMoves, bestMovesAr, pos);
            MoveRc* moves = planned();
            CheckVirtualMoves(pos, moves);
            return moves;
        }
        return planned();
    }
    // The opposing hunter is close: flee.
    if (haveHunter && HunterStepsToReach(pos, hunterPos) <= 5)
        return GoToOrRunAwayFrom(hunterPos, false, view, gPrevDir_Ghost);
    if (haveEater && haveExplorer) {
        const PosRc prey = distanceToEater < distanceToExplorer ? eaterPos : explorerPos;
        if (GoodMovesPossible(prey, nbrMoves, bestMovesAr, pos)) {
            MoveRc* moves = planned();
            if (CheckVirtualMoves(pos, moves)) return moves;
            DisposeMoves(moves);
        }
    } else if (haveEater || haveExplorer) {
        GoodMovesPossible(haveEater ? eaterPos : explorerPos, nbrMoves, bestMovesAr, pos);
        return IfSafe(pos, planned());
    }
    // Nothing to chase: towards the opponent's home.
    return IfSafe(pos, GoToOrRunAwayFrom(calc_nearest_home(other, pos), true, view, gPrevDir_Ghost));
}

}  // namespace

MoveRc* GetTPGhostMoves(const PropRc& prop, ViewRc* view) {
    try {
        BeginGhostCall();
        return PlanMoves(prop, view);
    } catch (...) {
        WrStr(" an error occured in TPGhost ");
        return nullptr;
    }
}

void ResetGhostModule() {
    gProp = PropRc{};
    gPrevDir_Ghost = UP;
    gNextMinePos = {0, 0};
}

namespace ghost {

CARDINAL IsInReach(PosRc targetPos, PosRc myPos) {
    BeginGhostCall();
    return StepsToReach(targetPos, myPos);
}

CARDINAL IsInReachForHunter(PosRc targetPos, PosRc myPos) {
    BeginGhostCall();
    return HunterStepsToReach(targetPos, myPos);
}

DirEn PrevDir() { return gPrevDir_Ghost; }

}  // namespace ghost
}  // namespace tp

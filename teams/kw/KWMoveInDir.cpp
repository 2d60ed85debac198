/*
 * Plans a turn one step at a time by scoring the four directions. Each player kind fills a table
 * that maps an object kind to a scoring procedure and a weight, then hands it to one shared loop.
 * For each step that loop clears the points, lets the matching view entries add theirs, applies
 * its own corrections and takes the best open direction. The points sit in one global array and
 * mean something only within a single step, while the position advances in the by-value copy of
 * prop. The loop also releases the view, so a caller must not use it afterwards.
 */
#include "teams/kw/KWMoveInDir.h"

#include <cstdint>

#include "support/StandardLib.h"
#include "teams/kw/KWCommon.h"

namespace kw {

using namespace glim;

DirAr<float> gDirPoints{};

namespace {

using StrategyProc = void (*)(PropRc prop, ViewRc* viewRc, std::int32_t weight);
using EachMoveProc = void (*)(PropRc prop);

struct StrategyRc {
    StrategyProc strategyProc;   // null: this kind is ignored
    std::int32_t weight;         // positive attracts, negative repels
    bool doIfOpponant;           // players only: TRUE for the other camp, FALSE for the own camp
};

using StrategyAr = ObjectAr<StrategyRc>;

TeamRc KWMoveInDirs{};

// The points are 32-bit reals on purpose: the tie test of GetBestDir compares them exactly.
float Calc_Points(float x, float weight, float onePoint) {
    // Distance 0 counts as 1 so that the division is always defined. Otherwise points fall off
    // with distance: weight 10 with 6 moves at distance 3 gives 6 * 10 / 3 = 20.
    if (x == 0.0f) x = 1.0f;
    return onePoint * weight / x;
}

void AddPoints(DirEn dir, float points) { gDirPoints[dir] += points; }

// A target that differs in both row and column gives its full points to two directions, one in
// line with it to only one, and one on the same cell to none. Rows grow DOWN and columns grow
// RIGHT.
void AddWeightPos(PosRc plPos, PosRc targetPos, std::int32_t weight, std::int32_t onePoint) {
    const CARDINAL d = CalculateDistance(plPos, targetPos);
    const float points = Calc_Points(static_cast<float>(d), static_cast<float>(weight),
                                     static_cast<float>(onePoint));
    if (plPos.y != targetPos.y) AddPoints(plPos.y < targetPos.y ? RIGHT : LEFT, points);
    if (plPos.x != targetPos.x) AddPoints(plPos.x < targetPos.x ? DOWN : UP, points);
}

// A target on the planned cell counts as caught: it is struck from the view so that no later
// step of this turn is drawn to it.
void Catch(PropRc prop, ViewRc* viewRc, std::int32_t weight) {
    // NO_EL has a null procedure in every strategy table, which is why the struck entry is skipped
    // from the next step on. Is_Pl_In_View ignores it as well.
    if (viewRc->pos == prop.pos) {
        viewRc->what = NO_EL;
        return;
    }
    AddWeightPos(prop.pos, viewRc->pos, weight, static_cast<std::int32_t>(prop.nbrMoves));
}

// Run, Protect and Spread calculate the same thing; the sign of the weight in the table decides
// whether the object attracts or repels.
void Run(PropRc prop, ViewRc* viewRc, std::int32_t weight) {
    AddWeightPos(prop.pos, viewRc->pos, weight, static_cast<std::int32_t>(prop.nbrMoves));
}

void Protect(PropRc prop, ViewRc* viewRc, std::int32_t weight) {
    AddWeightPos(prop.pos, viewRc->pos, weight, static_cast<std::int32_t>(prop.nbrMoves));
}

void Spread(PropRc prop, ViewRc* viewRc, std::int32_t weight) {
    AddWeightPos(prop.pos, viewRc->pos, weight, static_cast<std::int32_t>(prop.nbrMoves));
}

// An eater with two apples or more feels the pull of both its home cells.
void EaterDoEachMove(PropRc prop) {
    if (prop.nbrApples <= 1) return;
    const float apples = static_cast<float>(prop.nbrApples);
    // The pull grows with the square of the load: 2 apples weigh 40, 5 apples weigh 250, against
    // 10 for an apple in view.
    const std::int32_t weight = static_cast<std::int32_t>(apples * apples * 10.0f);
    const GameConfRc conf = GetGameConf();
    const CARDINAL homeRow = prop.camp == WHITE ? 1 : conf.arenaHeight;
    const std::int32_t onePoint = static_cast<std::int32_t>(prop.nbrMoves);
    AddWeightPos(prop.pos, PosRc{homeRow, 1}, weight, onePoint);
    AddWeightPos(prop.pos, PosRc{homeRow, conf.arenaWidth}, weight, onePoint);
}

// Has to run before a table is filled, because it overwrites every entry. Kinds that are not set
// afterwards stay ignored.
void Initialise_Strategies(StrategyAr& strategies) {
    for (int kind = NO_EL; kind <= EXPLORER; ++kind) strategies[kind] = StrategyRc{nullptr, 0, false};
}

// Directions in the order UP, RIGHT, DOWN, LEFT; a later one wins with more points, and on
// exactly equal points by a coin flip. -100 or less is too dangerous, even as the only way.
bool GetBestDir(const PropRc& prop, const ViewRc* view, DirEn& bestDir) {
    bool found = false;
    float best = 0.0f;
    for (int d = UP; d <= LEFT; ++d) {
        const DirEn dir = static_cast<DirEn>(d);
        if (IsWall(prop.pos, dir) || ToOppositeHome(prop.camp, prop.pos, dir) ||
            Is_Pl_In_View(prop.pos, dir, view, prop) || !(gDirPoints[dir] > -100.0f)) {
            continue;
        }
        // The first open direction is taken whatever its points, so a step is still found when all
        // totals are negative. When nothing is open, bestDir is left as it was.
        if (!found) {
            found = true;
            best = gDirPoints[dir];
            bestDir = dir;
        } else if (gDirPoints[dir] > best) {
            best = gDirPoints[dir];
            bestDir = dir;
        } else if (gDirPoints[dir] == best && RandomCard(0, 1) == 1) {
            bestDir = dir;
        }
    }
    return found;
}

// The view stays as seen at the start of the turn, apart from caught targets, and prop.nbrMoves is
// not lowered, so a later step scores with the same factor as the first.
MoveRc* KWMoveDirPoints(PropRc prop, ViewRc* view, const StrategyAr& strategies,
                        EachMoveProc strategyEachMove) {
    MoveRc* moves = nullptr;
    CARDINAL planned = 0;
    DirEn prevDir = UP;
    while (planned < prop.nbrMoves) {
        for (int d = UP; d <= LEFT; ++d) gDirPoints[d] = 0.0f;
        for (ViewRc* v = view; v != nullptr; v = v->next) {
            const StrategyRc& s = strategies[v->what];
            if (s.strategyProc == nullptr) continue;
            // Relies on the order of the enumeration: elements up to MINE come before the players.
            // Elements count whatever their camp field holds.
            const bool isElement = v->what <= MINE;
            if (isElement || (s.doIfOpponant && v->camp == OppositeCamp(prop.camp)) ||
                (!s.doIfOpponant && v->camp == prop.camp)) {
                s.strategyProc(prop, v, s.weight);
            }
        }
        if (strategyEachMove != nullptr) strategyEachMove(prop);
        // Before the first step prevDir holds no real direction, hence the test. The -50 only
        // discourages; it closes the way back when other points bring the total to -100 or less.
        if (planned >= 1) AddPoints(OppositeDir(prevDir), -50.0f);
        // The bonus can reopen a direction that was too dangerous, for example from -150 to -50.
        // Walls and blocking players still rule it out in GetBestDir.
        if (RandomCard(1, 10) == 1) AddPoints(static_cast<DirEn>(RandomCard(0, 3)), 100.0f);
        DirEn dir = UP;
        // With no open direction the list ends early; on the first step that means a null list.
        if (!GetBestDir(prop, view, dir)) break;
        AddMoveToLL(dir, false, UP, moves);
        Move(prop.pos, dir);
        prevDir = dir;
        ++planned;
    }
    DisposeView(view);
    return moves;
}

}  // namespace

MoveRc* KWEaterMoveInDir(PropRc prop, ViewRc* view) {
    StrategyAr strategies;
    Initialise_Strategies(strategies);
    strategies[APPLE] = StrategyRc{Catch, 10, false};
    // With 4 moves, a ghost at distance 4 gives 4 * -100 / 4 = -100, which by itself closes the
    // directions towards it. At distance 5 it gives -80 and they stay open.
    strategies[GHOST] = StrategyRc{Run, -100, true};
    return KWMoveDirPoints(prop, view, strategies, EaterDoEachMove);
}

MoveRc* KWGhostMoveInDir(PropRc prop, ViewRc* view) {
    StrategyAr strategies;
    Initialise_Strategies(strategies);
    strategies[EATER] = StrategyRc{Catch, 50, true};
    strategies[EXPLORER] = StrategyRc{Catch, 50, true};
    strategies[GHOST] = StrategyRc{Spread, -30, false};
    strategies[HUNTER] = StrategyRc{Run, -100, true};
    return KWMoveDirPoints(prop, view, strategies, nullptr);
}

MoveRc* KWHunterMoveInDir(PropRc prop, ViewRc* view) {
    StrategyAr strategies;
    Initialise_Strategies(strategies);
    strategies[GHOST] = StrategyRc{Catch, 50, true};
    // The hunter is drawn to its own eaters but does not step onto them outside a home cell, since
    // players of the own camp block in Is_Pl_In_View.
    strategies[EATER] = StrategyRc{Protect, 20, false};
    return KWMoveDirPoints(prop, view, strategies, nullptr);
}

MoveRc* KWExplorerMoveInDir(PropRc prop, ViewRc* view) {
    StrategyAr strategies;
    Initialise_Strategies(strategies);
    strategies[BONUS] = StrategyRc{Catch, 10, false};
    strategies[GHOST] = StrategyRc{Run, -100, true};
    return KWMoveDirPoints(prop, view, strategies, nullptr);
}

// The planner carries nothing from one turn to the next, so there is nothing to set up or wind up
// here.
void KWInitMoveInDirs(CampEn, StringAr) {}

void KWEndMoveInDirs(bool) {}

void InitKWMoveInDir(TeamRc& team) {
    for (int d = UP; d <= LEFT; ++d) gDirPoints[d] = 0.0f;
    KWMoveInDirs = TeamRc{};
    KWMoveInDirs.name = MakeString("KWMoveInDirs");
    KWMoveInDirs.players[EATER] = KWEaterMoveInDir;
    KWMoveInDirs.players[GHOST] = KWGhostMoveInDir;
    KWMoveInDirs.players[HUNTER] = KWHunterMoveInDir;
    KWMoveInDirs.players[EXPLORER] = KWExplorerMoveInDir;
    KWMoveInDirs.initTeam = KWInitMoveInDirs;
    KWMoveInDirs.endTeam = KWEndMoveInDirs;
    team = KWMoveInDirs;
}

}  // namespace kw

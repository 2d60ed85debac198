// The rules of a step: meetings of players, elements picked up, mines laid, noticed and set off,
// apples brought home, killed players, and the score of every event.
#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace glim {

// Indexed first by the type of the moving player, then by the type of the one it meets. A handler
// answers true when the mover is stopped or killed, and false when it has won the cell.
PlKindAr<PlKindAr<PlPlInteractionProc>> gCollisionPls{};
PlKindAr<RangeAr<PlElInteractionProc, NO_EL, MINE>> gCollisionElPls{};

namespace {

// The tables are filled when the program starts as well, so that a program that plays a match
// without calling InitEngine first still has them; InitEngine fills them again.
const bool gTablesFilledAtStart = (FillInteractionTables(), true);

}  // namespace

namespace {

// Advances before writing, so currentPos is the index of the newest entry; a full ring overwrites
// its oldest one. previousPos stays put, so WrPath shows the added position too.
void AppendToPath(PlRc* pl, PosRc pos) {
    pl->currentPos = (pl->currentPos + 1) % PATH_LEN;
    pl->path[pl->currentPos] = pos;
}

// WHITE lives in row 1 and BLACK in the last row; the draw chooses between the first and the last
// column.
PosRc HomeCellAtRandom(CampEn camp) {
    PosRc home;
    home.x = camp == WHITE ? 1 : gArenaHeight;
    home.y = RandomCard(0, 1) == 1 ? gArenaWidth : 1;
    return home;
}

}  // namespace

// Sets a default for each pair first and then overwrites the pairs that matter, so the order of
// the two parts must stay. The loops rely on consecutive enum values from EATER to EXPLORER and
// from NO_EL to MINE.
void FillInteractionTables() {
    for (int mover = EATER; mover <= EXPLORER; ++mover) {
        for (int other = EATER; other <= EXPLORER; ++other) gCollisionPls[mover][other] = WrongCollision;
        for (int el = NO_EL; el <= MINE; ++el) gCollisionElPls[mover][el] = NoPlElInteraction;
    }
    // The mover is the first index, so each deadly pair needs two entries: a ghost dies whether it
    // walks into a hunter (KillAttacker) or the hunter walks into it (KillDefender).
    gCollisionPls[EATER][GHOST] = KillAttacker;
    gCollisionPls[GHOST][EATER] = KillDefender;
    gCollisionPls[GHOST][HUNTER] = KillAttacker;
    gCollisionPls[GHOST][EXPLORER] = KillDefender;
    gCollisionPls[HUNTER][GHOST] = KillDefender;
    gCollisionPls[EXPLORER][GHOST] = KillAttacker;
    // Mines keep the default handler here; CheckForMines and KilledByMine deal with them.
    gCollisionElPls[EATER][APPLE] = EatApple;
    gCollisionElPls[EXPLORER][BONUS] = TakeBonus;
}

// Looks at the cell next to pos without moving anyone. The direction must lead to a cell of the
// arena, since Move throws when the position leaves the maximal ranges. After a true result a
// moving ghost may already be deleted, so pl must not be used without knowing that it survived.
bool PlInteraction(PlRc* pl, PosRc pos, DirEn dir) {
    PosRc target = pos;
    Move(target, dir);
    PlRc* other = CellAt(target).pl;
    if (other == nullptr) return false;
    if (other->prop.camp != pl->prop.camp) {
        return gCollisionPls[pl->prop.plType][other->prop.plType](pl, other);
    }
    if (IsHome(target)) return false;  // team-mates share their home cells
    if (gMode.showDetails) {
        WrPosRc(target);
        WrStr("Collision of ");
        WrPl(pl->prop);
        WrStr("and ");
        WrPl(other->prop);
        WrLn();
    }
    return true;
}

bool WrongCollision(PlRc* pl1, PlRc* pl2) {
    if (gMode.showDetails) {
        WrPosRc(pl2->prop.pos);
        WrStr("Collision of ");
        WrPl(pl1->prop);
        WrStr("and ");
        WrPl(pl2->prop);
        WrLn();
    }
    return true;
}

// The mover dies on the cell of the defender. That cell is added to the path, and the line and the
// statistics are written, before KillPl, because KillPl frees a ghost and sends other players
// home.
bool KillAttacker(PlRc* pl1, PlRc* pl2) {
    WrPosRc(pl2->prop.pos);
    WrPl(pl1->prop);
    WrStr("is killed by ");
    WrPl(pl2->prop);
    WrLn();
    AppendToPath(pl1, pl2->prop.pos);
    gStatistics.pointsScored[pl2->prop.camp][pl1->prop.plType] += POINTS_PER_KILL;
    KillPl(pl1, pl2);
    TellRefresh();
    return true;
}

// The mover survives and may enter the cell, hence false. The victim is read before KillPl, which
// deletes it if it is a ghost.
bool KillDefender(PlRc* pl1, PlRc* pl2) {
    WrPosRc(pl2->prop.pos);
    WrPl(pl1->prop);
    WrStr("kills ");
    WrPl(pl2->prop);
    WrLn();
    gStatistics.pointsScored[pl1->prop.camp][pl2->prop.plType] += POINTS_PER_KILL;
    KillPl(pl2, pl1);
    return false;
}

// Scores the kill for the other camp and then takes the victim off its cell: a ghost is deleted
// for good, while the other types restart at a home corner. A null killer stands for a mine.
// Callers must not touch a ghost after this call.
void KillPl(PlRc* pl, const PlRc* killer) {
    PropRc& prop = pl->prop;
    // The caller has counted the kill in the statistics under the same source.
    gPoints[OppositeCamp(prop.camp)] += POINTS_PER_KILL;
    TellScore(OppositeCamp(prop.camp), killer != nullptr ? prop.plType : MINE, POINTS_PER_KILL);
    const PosRc where = prop.pos;
    // Observers are told while the victim is still complete and in its old place; further down it
    // may have jumped or been freed.
    Tell([&](MatchObserver& o) { o.Kill(*pl, killer, where); });
    prop.wasKilled = true;
    if (prop.plType != GHOST) {
        if (prop.nbrApples > 0) {
            // The apples must be scattered before the jump, while prop.pos is still the place of
            // death.
            ScatterApples(prop.nbrApples, prop.pos);
            prop.nbrApples = 0;
            prop.nbrMoves = NBR_MOVES_EATER;
            TellCounters(*pl);
        }
        JumpPlInArena(pl, HomeCellAtRandom(prop.camp));
        return;
    }
    CellRc& cell = CellAt(prop.pos);
    cell.pl = nullptr;
    cell.hasChanged = true;
    --gNbrPl[prop.camp][GHOST];
    if (pl->prev != nullptr) pl->prev->next = pl->next;
    if (pl->next != nullptr) pl->next->prev = pl->prev;
    if (gPls == pl) gPls = pl->next;
    // Clearing the current player keeps the services from reading freed memory; WrErrorFor, for
    // one, tests for null.
    if (gPlNow == pl) gPlNow = nullptr;
    // The view list belongs to the player, so its nodes go with it; next is read before its node
    // is deleted.
    for (ViewRc* v = pl->view; v != nullptr;) {
        ViewRc* next = v->next;
        delete v;
        v = next;
    }
    delete pl;
}

// Gives each try a fresh walk of two random steps from pos, so apples land at most two cells away,
// regardless of walls. Tries on occupied cells count as well, and apples left after
// MAX_SCATTER_TRIES are lost.
void ScatterApples(CARDINAL nbrApples, PosRc pos) {
    if (gMode.showDetails) {
        WrPosRc(pos);
        WrCard(nbrApples, 0);
        WrStr(" apples scattered around: ");
    }
    for (CARDINAL tries = 0; nbrApples > 0 && tries < MAX_SCATTER_TRIES; ++tries) {
        PosRc p = pos;
        for (int m = 0; m < 2; ++m) {
            for (;;) {
                // Draws 0 to 3 are directions and 4 means no step. A step out of the arena is
                // drawn again: from (1, 1), UP is refused until another number comes.
                const CARDINAL r = RandomCard(0, 4);
                if (r == 4) break;  // stay
                if (MoveIfInArena(p, static_cast<DirEn>(r))) break;
            }
        }
        if (IsEmptyPos(p)) {
            if (gMode.showDetails) WrPosRc(p);
            PutElInArena(APPLE, p);
            TellElementPut(APPLE, p, PutWhyEn::SCATTER);
            --nbrApples;
        }
    }
    if (gMode.showDetails) WrLn();
}

bool ElInteraction(PlRc* pl, PosRc pos, DirEn) {
    const ObjectEn el = CellAt(pos).el;
    if (el == NO_EL) return false;
    return gCollisionElPls[pl->prop.plType][el](pl, pos);
}

bool NoPlElInteraction(PlRc*, PosRc) { return false; }

// Eating scores nothing yet: points come in DropApplesAtHome, and a player killed on the way loses
// its apples.
bool EatApple(PlRc* pl, PosRc pos) {
    ++pl->prop.nbrApples;
    RemoveElFromArena(APPLE, pos);
    TellElementTaken(APPLE, pos);
    TellCounters(*pl);
    if (gMode.showDetails) {
        WrPosRc(pos);
        WrPl(pl->prop);
        WrStr("eats apple, got ");
        WrCard(pl->prop.nbrApples, 0);
        WrStr(" apples.");
        WrLn();
    }
    return false;
}

// Scores the bonus and pays for it with a new mine, on the next position named through PutMine if
// that cell is empty, otherwise on a random empty cell.
bool TakeBonus(PlRc* pl, PosRc pos) {
    const CampEn camp = pl->prop.camp;
    gPoints[camp] += POINTS_PER_BONUS;
    gStatistics.pointsScored[camp][BONUS] += POINTS_PER_BONUS;
    RemoveElFromArena(BONUS, pos);
    TellElementTaken(BONUS, pos);
    TellScore(camp, BONUS, POINTS_PER_BONUS);

    const bool namedLeft = gNbrMinePosPut < gNbrMinePos;
    if (namedLeft) {
        // gMinePos is filled from index 1, and gNbrMinePosPut counts the entries used up. With two
        // named and none used, entry 1 is next.
        const PosRc named = gMinePos[gNbrMinePosPut + 1];
        if (IsInArena(named) && IsEmptyPos(named)) {
            ++gNbrMinePosPut;
            PutElInArena(MINE, named);
            TellElementPut(MINE, named, PutWhyEn::BONUS);
            WrPosRc(pos);
            WrPl(pl->prop);
            WrStr("takes bonus, put mine at ");
            WrPosRc(named);
            WrLn();
            return false;
        }
    }
    PosRc minePos;
    if (EmptyRandomPos(minePos)) {
        PutElInArena(MINE, minePos);
        TellElementPut(MINE, minePos, PutWhyEn::BONUS);
        WrPosRc(pos);
        WrPl(pl->prop);
        WrStr("takes bonus, put mine at ");
        WrPosRc(minePos);
        if (namedLeft) {
            // The unusable position is used up as well, so the next bonus tries the following one;
            // after the increment the index points at the position to report.
            ++gNbrMinePosPut;
            WrStr("(random position because wrong putMine position ");
            WrPosRc(gMinePos[gNbrMinePosPut]);
            WrStr(")");
        } else {
            WrStr("(random position because no putMine position)");
        }
        WrLn();
    } else {
        WrPl(pl->prop);
        WrStr("takes bonus, could not put mine: no empty pos found ");
        WrLn();
    }
    return false;
}

// The details line is printed when the mine is newly noted: stepping on the same mine twice in a
// turn notes it, and says so, once.
void CheckForMines(PlRc* pl_now, PosRc pos) {
    if (CellAt(pos).el != MINE) return;
    for (const ViewRc* v = pl_now->view; v != nullptr; v = v->next) {
        if (v->pos == pos) return;
    }
    // A mine has no camp or number, so WHITE and 0 only fill the fields. The new node goes to the
    // head of the list, and KillPl frees it with a ghost.
    pl_now->view = new ViewRc{MINE, WHITE, 0, pos, pl_now->view};
    if (gMode.showDetails) {
        WrPosRc(pos);
        WrPl(pl_now->prop);
        WrStr("detects mine during its path");
        WrLn();
    }
}

void DropApplesAtHome(PlRc* pl, PosRc pos) {
    PropRc& prop = pl->prop;
    const CARDINAL homeRow = prop.camp == WHITE ? 1 : gArenaHeight;
    // Only the two corners of the player's own camp count, and without apples nothing is printed
    // or scored.
    if (pos.x != homeRow || (pos.y != 1 && pos.y != gArenaWidth) || prop.nbrApples == 0) return;
    WrPosRc(pos);
    WrPl(prop);
    WrStr("drops ");
    WrCard(prop.nbrApples, 0);
    WrStr(" apples at home");
    WrLn();
    // Points, statistics and observers all use nbrApples, so it may be cleared only after these
    // three.
    gPoints[prop.camp] += POINTS_PER_APPLE * prop.nbrApples;
    gStatistics.pointsScored[prop.camp][APPLE] += POINTS_PER_APPLE * prop.nbrApples;
    TellScore(prop.camp, APPLE, POINTS_PER_APPLE * prop.nbrApples);
    prop.nbrApples = 0;
    prop.nbrMoves = NBR_MOVES_EATER;
    TellCounters(*pl);
}

void KilledByMine(PlRc* pl, PosRc pos) {
    WrPosRc(pos);
    WrPl(pl->prop);
    // The line is left open here and finished by DestroyWallsAndGiveToOpp with the number of
    // walls, so nothing else may be printed in between.
    WrStr("is killed by a mine, and ");
    RemoveElFromArena(MINE, pos);
    TellElementTaken(MINE, pos);
    CellAt(pos).evenement = EXPLOSION;
    Tell([pos](MatchObserver& o) { o.Explosion(pos); });
    const CampEn other = OppositeCamp(pl->prop.camp);
    gStatistics.pointsScored[other][MINE] += POINTS_PER_KILL;
    // Must come before KillPl, as it needs the type of the victim and KillPl may delete the
    // record.
    DestroyWallsAndGiveToOpp(pos, other, pl->prop.plType);
    KillPl(pl, nullptr);
    TellRefresh();
}

// Opens the cell on its inner sides and gives the walls to the first player of the given camp and
// type in the list; if there is none, they are put at random places.
void DestroyWallsAndGiveToOpp(PosRc pos, CampEn camp, ObjectEn plType) {
    CARDINAL count = 0;
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
        PosRc next = pos;
        // Walls on the border have no neighbour and stay: cell (1, 1) with four walls loses only
        // RIGHT and DOWN, so count is 2.
        if (!gArena[pos.x][pos.y].walls[dir] || !MoveIfInArena(next, dir)) continue;
        gArena[pos.x][pos.y].walls[dir] = false;
        // The same wall is also stored in the neighbour cell; clearing one side only would leave
        // it standing when seen from there.
        gArena[next.x][next.y].walls[OppositeDir(dir)] = false;
        TellWallChange(pos, dir, false);
        ++count;
    }
    WrCard(count, 0);
    WrStr(" walls destroyed!");
    WrLn();
    if (count == 0) return;
    for (PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        if (pl->prop.camp == camp && pl->prop.plType == plType) {
            pl->prop.nbrWalls += count;
            TellCounters(*pl);
            if (gMode.showDetails) {
                WrStr("Gave the ");
                WrCard(count, 0);
                WrStr(" walls to ");
                WrPl(pl->prop);
                WrStr(" => has now ");
                WrCard(pl->prop.nbrWalls, 0);
                WrStr(" walls");
                WrLn();
            }
            return;
        }
    }
    if (gMode.showDetails) {
        WrStr("No ");
        WrCampEn(camp);
        WrPlTypeEn(plType);
        WrStr(" => put ");
        WrCard(count, 0);
        WrStr(" walls randomly...");
        WrLn();
    }
    PutRandomWalls(camp, count);
}

}  // namespace glim

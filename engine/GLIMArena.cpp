// The cell table: walls, elements and the players standing on the cells, built from the arena
// drawing at the start of a match.
#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "support/Console.h"
#include "support/StandardLib.h"

#include <unordered_set>

namespace glim {

void CreateArena() {
    gArenaHeight = gConf.arenaHeight;
    gArenaWidth = gConf.arenaWidth;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            CellRc& cell = gArena[x][y];
            // Any character other than a blank at a wall position is a wall.
            cell.walls[UP] = gConf.arena[2 * x - 2][2 * y - 1] != ' ';
            cell.walls[RIGHT] = gConf.arena[2 * x - 1][2 * y] != ' ';
            cell.walls[DOWN] = gConf.arena[2 * x][2 * y - 1] != ' ';
            cell.walls[LEFT] = gConf.arena[2 * x - 1][2 * y - 2] != ' ';
            cell.el = NO_EL;
            cell.pl = nullptr;
            cell.inView = false;
            cell.hasChanged = true;
            cell.evenement = NO_EVENEMENT;
        }
    }
}

void PutElInArena(ObjectEn el, PosRc pos) {
    CellRc& cell = CellAt(pos);
    cell.el = el;
    cell.hasChanged = true;
    ++gNbrEl[el];
}

void RemoveElFromArena(ObjectEn el, PosRc pos) {
    CellRc& cell = CellAt(pos);
    cell.el = NO_EL;
    cell.hasChanged = true;
    --gNbrEl[el];
}

bool IsEmptyPos(PosRc pos) {
    if (!IsInArena(pos)) return false;
    const CellRc& cell = CellAt(pos);
    return cell.pl == nullptr && cell.el == NO_EL && !IsHome(pos);
}

bool EmptyRandomPos(PosRc& pos) {
    for (int tries = 0; tries < 1000; ++tries) {
        pos.x = RandomCard(1, gArenaHeight);
        pos.y = RandomCard(1, gArenaWidth);
        if (IsEmptyPos(pos)) return true;
    }
    return false;
}

namespace {

bool CanTakeRandomWall(CampEn camp, PosRc pos, DirEn dir) {
    return !IsWall(pos, dir) && !IsSafeArea(OppositeCamp(camp), pos) && !IsSafeArea(camp, pos);
}

bool AnySideCanTakeRandomWall(CampEn camp) {
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
                if (CanTakeRandomWall(camp, PosRc{x, y}, dir)) return true;
            }
        }
    }
    return false;
}

}  // namespace

bool EmptyRandomPosDir(CampEn camp, DirEn& dir, PosRc& pos) {
    // The draws are those of an unbounded search. Two cases would make such a search endless and
    // end it instead: no open inner side lies outside both safe areas (small arenas), or the
    // reproducible generator comes back to a state it had at the start of an earlier draw of this
    // search without having hit a side that qualifies (its period is short). Whenever a side is
    // found, it is the one the unbounded search finds.
    if (!AnySideCanTakeRandomWall(camp)) return false;
    std::unordered_set<std::uint32_t> seenSeeds;
    for (;;) {
        if (gPseudoRandom) {
            if (!seenSeeds.insert(GetSeed()).second) return false;
        }
        pos.x = RandomCard(1, gArenaHeight);
        pos.y = RandomCard(1, gArenaWidth);
        dir = static_cast<DirEn>(RandomCard(0, 3));
        if (CanTakeRandomWall(camp, pos, dir)) return true;
    }
}

void PutRandomWalls(CampEn camp, CARDINAL nbr) {
    if (gMode.showDetails) WrStr(" random walls at ");
    for (CARDINAL i = 0; i < nbr; ++i) {
        DirEn dir;
        PosRc pos;
        if (!EmptyRandomPosDir(camp, dir, pos)) {
            // No side can take the wall: it is lost (only possible in very small arenas).
            if (gMode.showDetails) WrStr("(no place for a wall) ");
            continue;
        }
        if (gMode.showDetails) {
            WrPosRc(pos);
            WrDirEn(dir);
        }
        gArena[pos.x][pos.y].walls[dir] = true;
        Move(pos, dir);
        const DirEn back = OppositeDir(dir);
        gArena[pos.x][pos.y].walls[back] = true;
        TellWallChange(pos, back, true);
    }
}

}  // namespace glim

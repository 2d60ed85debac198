// The player services: what a behaviour procedure may ask about the running match, and the few
// things it may do (name mine positions, comment). They act for the engine's current player and
// read the engine's state; a call with unusable arguments prints one "ERROR for ..." line and
// answers FALSE, so a team's mistake never stops the match.
#include <stdexcept>

#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "interface/GLIMInterface.h"
#include "support/Console.h"

namespace glim {

namespace {

// Starts a misuse line: "ERROR for " and the current player. While no player is current (a
// team's start or end procedure runs) there is nobody to name, so the line says so:
// "ERROR for no current player calling ...".
void WrErrorFor() {
    CountErrorLine();
    WrStr("ERROR for ");
    if (gPlNow != nullptr) {
        WrPl(gPlNow->prop);
    } else {
        WrStr("no current player ");
    }
}

void ReportPosNotInArena(const char* service, PosRc pos) {
    WrErrorFor();
    WrStr("calling ");
    WrStr(service);
    WrStr("(): pos (");
    WrPosRc(pos);
    WrStr(") not in arena!");
    WrLn();
}

PosRc HomeLeft(CampEn camp) { return PosRc{camp == WHITE ? 1u : gArenaHeight, 1u}; }
PosRc HomeRight(CampEn camp) { return PosRc{camp == WHITE ? 1u : gArenaHeight, gArenaWidth}; }

}  // namespace

bool IsInArena(PosRc pos) {
    return pos.x >= 1 && pos.x <= gArenaHeight && pos.y >= 1 && pos.y <= gArenaWidth;
}

bool IsWall(PosRc pos, DirEn dir) {
    if (!IsInArena(pos)) return true;
    if (dir > LEFT) return true;  // not a side of any cell
    return gArena[pos.x][pos.y].walls[dir];
}

bool IsHome(PosRc pos) {
    return IsInArena(pos) && (pos.x == 1 || pos.x == gArenaHeight) &&
           (pos.y == 1 || pos.y == gArenaWidth);
}

bool IsOppositeHome(CampEn camp, PosRc pos) {
    if (!IsInArena(pos)) return false;
    const CampEn other = OppositeCamp(camp);
    return pos == HomeLeft(other) || pos == HomeRight(other);
}

bool ToOppositeHome(CampEn camp, PosRc pos, DirEn dir) {
    if (!IsInArena(pos)) {
        ReportPosNotInArena("ToOppositeHome", pos);
        return false;
    }
    PosRc next = pos;
    if (!MoveIfInArena(next, dir)) {
        WrErrorFor();
        WrStr("calling ToOppositeHome(): pos (");
        WrPosRc(pos);
        WrStr(") + ");
        WrDirEn(dir);
        WrStr("goes out of arena!");
        WrLn();
        return false;
    }
    return IsOppositeHome(camp, next);
}

bool IsSafeArea(CampEn camp, PosRc pos) {
    return CalculateDistance(pos, HomeLeft(camp)) <= 3 || CalculateDistance(pos, HomeRight(camp)) <= 3;
}

CARDINAL CalculateDistance(PosRc pos1, PosRc pos2) {
    const CARDINAL dx = pos1.x > pos2.x ? pos1.x - pos2.x : pos2.x - pos1.x;
    const CARDINAL dy = pos1.y > pos2.y ? pos1.y - pos2.y : pos2.y - pos1.y;
    return dx + dy;
}

bool IsInView(PosRc pos1, PosRc pos2) {
    if (!IsInArena(pos1)) {
        ReportPosNotInArena("IsInView", pos1);
        return false;
    }
    if (!IsInArena(pos2)) {
        ReportPosNotInArena("IsInView", pos2);
        return false;
    }
    return EngineIsInView(pos1, pos2);
}

bool IsInViewOfCurrentPl(PosRc pos) {
    if (!IsInArena(pos)) {
        ReportPosNotInArena("IsInView", pos);
        return false;
    }
    return gArena[pos.x][pos.y].inView;
}

bool IsGhostAlive(CampEn camp, CARDINAL ghostId) {
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        if (pl->prop.camp == camp && pl->prop.plType == GHOST && pl->prop.id == ghostId) return true;
    }
    return false;
}

GameConfRc GetGameConf() { return gConf; }
GameModeRc GetGameMode() { return gMode; }
CARDINAL GetNbrTurn() { return gTurnCtr; }
CARDINAL GetPoints(CampEn camp) { return camp <= BLACK ? gPoints[camp] : 0; }

void PutMine(PosRc pos) {
    if (gPlNow == nullptr || gPlNow->prop.plType != EXPLORER) {
        WrErrorFor();
        WrStr("calling PutMine(): player is not an EXPLORER!");
        WrLn();
        return;
    }
    if (!IsInArena(pos)) {
        ReportPosNotInArena("PutMine", pos);
        return;
    }
    if (gNbrMinePos >= NBR_MOVES_EXPLORER) {
        WrErrorFor();
        WrStr("calling PutMine(): call it maximal NBR_MOVES_EXPLORER times!");
        WrLn();
        return;
    }
    ++gNbrMinePos;
    gMinePos[gNbrMinePos] = pos;
}

void GiveComment(const char* comment) {
    if (comment == nullptr) comment = "";
    // Without a current player (a start or end procedure) the comment has no line of its own.
    const unsigned line = gPlNow != nullptr ? gPlNow->prop.camp : 2;
    const bool onLine = !gMode.dontShowGUI && gPlNow != nullptr;
    const CommentRc told{line, comment, true, onLine};
    bool shown = false;
    for (MatchObserver* o : Observers::All()) shown = o->Comment(told) || shown;
    if (gMode.dontShowGUI) {
        if (gPlNow != nullptr) {
            WrCampEn(gPlNow->prop.camp);
            WrStr(" says ");
        }
        WrStr(comment);
        WrLn();
    } else if (onLine && !shown) {
        // No window shows the comment lines: they go to the console.
        WrStr(comment);
        WrLn();
    }
}

void Move(PosRc& pos, DirEn dir) {
    // Computed in signed arithmetic so that a step up from row 0 is a range error, not a wrap.
    long x = static_cast<long>(pos.x);
    long y = static_cast<long>(pos.y);
    switch (dir) {
        case UP: --x; break;
        case RIGHT: ++y; break;
        case DOWN: ++x; break;
        case LEFT: --y; break;
        default: throw std::out_of_range("Move(): direction out of range");
    }
    if (x < 1 || x > static_cast<long>(MAX_ARENA_HEIGHT) || y < 1 || y > static_cast<long>(MAX_ARENA_WIDTH)) {
        throw std::out_of_range("Move(): position out of range");
    }
    pos.x = static_cast<CARDINAL>(x);
    pos.y = static_cast<CARDINAL>(y);
}

bool MoveIfInArena(PosRc& pos, DirEn dir) {
    if (!IsInArena(pos)) {
        ReportPosNotInArena("MoveIfInArena", pos);
        return false;
    }
    switch (dir) {
        case UP: if (pos.x == 1) return false; break;
        case RIGHT: if (pos.y == gArenaWidth) return false; break;
        case DOWN: if (pos.x == gArenaHeight) return false; break;
        case LEFT: if (pos.y == 1) return false; break;
        default: return false;  // not a direction: there is no neighbour to go to
    }
    Move(pos, dir);
    return true;
}

void INCDirEn(DirEn& dir) { dir = static_cast<DirEn>((dir + 1) % 4); }
void DECDirEn(DirEn& dir) { dir = static_cast<DirEn>((dir + 3) % 4); }
DirEn OppositeDir(DirEn dir) { return static_cast<DirEn>((dir + 2) % 4); }
CampEn OppositeCamp(CampEn camp) { return camp == WHITE ? BLACK : WHITE; }

}  // namespace glim

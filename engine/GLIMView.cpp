// Views: what a player sees. Sight runs along straight lines from the player's cell and along
// stepped lines cast sideways from every cell of those straight lines; only walls block it.
#include "engine/GLIMEngine.h"

namespace glim {

namespace {

// One view computation: the viewer and the list under construction.
struct ViewBuilder {
    PosRc plPos;
    ObjectEn plKind;
    ViewRc* list;

    void Push(ObjectEn what, CampEn camp, CARDINAL id, PosRc pos) {
        list = new ViewRc{what, camp, id, pos, list};
    }

    // Visits one cell: each cell is visited once; its player (other than the viewer) and its
    // apple or bonus are listed, the element first so that it ends up after the player.
    void CheckForPlOrEl(PosRc pos) {
        if (!IsInArena(pos)) return;
        CellRc& cell = gArena[pos.x][pos.y];
        if (cell.inView) return;
        cell.inView = true;
        if (cell.pl != nullptr && !(pos == plPos && cell.pl->prop.plType == plKind)) {
            Push(cell.pl->prop.plType, cell.pl->prop.camp, cell.pl->prop.id, pos);
        }
        if (cell.el == APPLE || cell.el == BONUS) Push(cell.el, WHITE, 0, pos);
    }

    // A stepped line of slope n: one step sideways, n steps straight, and so on.
    void CalculateViewInclined(PosRc pos, DirEn straightDir, CARDINAL n, DirEn inclinedDir) {
        PosRc p = pos;
        DirEn dir = inclinedDir;
        CARDINAL k = 0;
        do {
            Move(p, dir);
            CheckForPlOrEl(p);
            if (k == 0) {
                k = 1;
                dir = straightDir;
            } else if (k == n) {
                k = 0;
                dir = inclinedDir;
            } else {
                ++k;
            }
        } while (!IsWall(p, dir));
    }

    void CalculateViewStraight(PosRc pos, DirEn straightDir) {
        PosRc p = pos;
        CARDINAL n = 0;
        while (!IsWall(p, straightDir)) {
            Move(p, straightDir);
            ++n;
            CheckForPlOrEl(p);
            DirEn right = straightDir;
            INCDirEn(right);
            if (!IsWall(p, right)) CalculateViewInclined(p, straightDir, n, right);
            DirEn left = straightDir;
            DECDirEn(left);
            if (!IsWall(p, left)) CalculateViewInclined(p, straightDir, n, left);
        }
    }
};

// The stepped line of slope n from the viewer: n steps straight, one sideways, and so on.
bool LookViewInclined(PosRc pos, PosRc target, DirEn straightDir, CARDINAL n, DirEn inclinedDir) {
    PosRc p = pos;
    DirEn dir = straightDir;
    CARDINAL k = 1;
    for (;;) {
        if (IsWall(p, dir)) return false;
        Move(p, dir);
        if (k == 0) {
            k = 1;
            dir = straightDir;
        } else if (k == n) {
            k = 0;
            dir = inclinedDir;
        } else {
            ++k;
        }
        if (p == target) return true;
    }
}

}  // namespace

ViewRc* CalculateView(PosRc plPos, ObjectEn pl, ViewRc*& plView) {
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) gArena[x][y].inView = false;
    }
    ViewBuilder b{plPos, pl, plView};
    plView = nullptr;
    b.CheckForPlOrEl(plPos);
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) b.CalculateViewStraight(plPos, dir);
    return b.list;
}

bool EngineIsInView(PosRc pos1, PosRc pos2) {
    // Calc_dir: firstDir runs along the longer distance, secondDir along the shorter one.
    const long dx = static_cast<long>(pos1.x) - static_cast<long>(pos2.x);
    const long dy = static_cast<long>(pos1.y) - static_cast<long>(pos2.y);
    const CARDINAL adx = static_cast<CARDINAL>(dx < 0 ? -dx : dx);
    const CARDINAL ady = static_cast<CARDINAL>(dy < 0 ? -dy : dy);
    CARDINAL shortest, longest;
    DirEn firstDir, secondDir = UP;
    bool straight;
    if (ady < adx) {
        shortest = ady;
        longest = adx;
        firstDir = dx < 0 ? DOWN : UP;
        straight = dy == 0;
        if (!straight) secondDir = dy < 0 ? RIGHT : LEFT;
    } else {
        shortest = adx;
        longest = ady;
        firstDir = dy < 0 ? RIGHT : LEFT;
        straight = dx == 0;
        if (!straight) secondDir = dx < 0 ? DOWN : UP;
    }

    if (straight) {
        PosRc p = pos1;
        while (p != pos2 && !IsWall(p, firstDir)) Move(p, firstDir);
        return p == pos2;
    }
    const CARDINAL minSlope = longest / (shortest + 1);
    const CARDINAL maxSlope = longest / shortest;
    for (CARDINAL n = minSlope; n <= maxSlope; ++n) {
        if (LookViewInclined(pos1, pos2, firstDir, n, secondDir)) return true;
    }
    return false;
}

}  // namespace glim

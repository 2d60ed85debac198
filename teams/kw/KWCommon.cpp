#include "teams/kw/KWCommon.h"

namespace kw {

using namespace glim;

void DisposeView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

bool Is_Pl_In_View(PosRc pos, DirEn dir, const ViewRc* view, const PropRc& prop) {
    // The neighbour is worked out here rather than with Move: the callers test walls first, so
    // the neighbour lies in the arena, and a position off the board simply matches no entry.
    long nx = pos.x;
    long ny = pos.y;
    switch (dir) {
        case UP: --nx; break;
        case RIGHT: ++ny; break;
        case DOWN: ++nx; break;
        case LEFT: --ny; break;
    }
    if (nx < 1 || ny < 1) return false;
    const PosRc n{static_cast<CARDINAL>(nx), static_cast<CARDINAL>(ny)};
    if (IsHome(n)) return false;
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        if (v->pos != n) continue;
        if (v->what != EATER && v->what != GHOST && v->what != HUNTER) continue;
        if (v->camp == prop.camp) return true;
        const bool prey = (prop.plType == HUNTER && v->what == GHOST) ||
                          (prop.plType == GHOST && v->what == EATER);
        if (!prey) return true;
    }
    return false;
}

void AddMoveToLL(DirEn dir, bool putWall, DirEn putWallDir, MoveRc*& first) {
    MoveRc* link = new MoveRc{dir, putWall, putWallDir, nullptr};
    if (first == nullptr) {
        first = link;
        return;
    }
    MoveRc* last = first;
    while (last->next != nullptr) last = last->next;
    last->next = link;
}

}  // namespace kw

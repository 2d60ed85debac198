#include "teams/nq/NQ_Interface.h"

namespace nq {

void DelFromInfoAr(ObjectEn kind, CARDINAL id, CampEn camp) {
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            PlaceRc& p = InfoAr[x][y];
            if (p.object == kind && p.camp == camp && (kind != GHOST || p.id == id)) p.object = NO_EL;
        }
}

void Update(const PropRc& prop, const ViewRc* view) {
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            PlaceRc& p = InfoAr[x][y];
            if (IsInViewOfCurrentPl(PosRc{x, y})) {
                p.object = NO_EL;  // a known mine stays: mines are never seen
                p.isApple = false;
                p.isBonus = false;
            }
            if (p.object == GHOST && !IsGhostAlive(p.camp, p.id)) p.object = NO_EL;
            if (p.object == prop.plType && p.camp == gOurCamp && (prop.plType != GHOST || p.id == prop.id))
                p.object = NO_EL;  // the player's own old mark
        }
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        PlaceRc& p = InfoAr[v->pos.x][v->pos.y];
        p.isMine = false;
        if (v->what == APPLE) p.isApple = true;
        if (v->what == BONUS) p.isBonus = true;
        if (v->what == MINE) p.isMine = true;
        if (IsPlayerKind(v->what)) DelFromInfoAr(v->what, v->id, v->camp);  // known in one place only
        p.object = v->what;
        p.camp = v->camp;
        p.id = v->id;
    }
    PlaceRc& own = InfoAr[prop.pos.x][prop.pos.y];
    own.camp = gOurCamp;
    own.object = prop.plType;
    own.id = prop.id;
    gApples = prop.nbrApples;
    gNbrSteps = 0;
}

void LastChange(ObjectEn kind, CARDINAL id, const WayAr& route) {
    DelFromInfoAr(kind, id, gOurCamp);
    for (CARDINAL k = 0; k <= gNbrSteps; ++k) {
        PlaceRc& p = InfoAr[route[k].x][route[k].y];
        if (CheckIfPlayerOnPos(route[k]) && !IsOurHome(route[k])) p.object = NO_EL;
        if (kind == EATER) p.isApple = false;
        if (kind == EXPLORER) p.isBonus = false;
    }
    PlaceRc& last = InfoAr[route[gNbrSteps].x][route[gNbrSteps].y];
    last.object = kind;
    last.id = id;
    last.camp = gOurCamp;
}

}  // namespace nq

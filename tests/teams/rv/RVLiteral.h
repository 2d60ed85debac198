// The Rovalders' spreads and route search written out step by step, exactly as the team's
// algorithms describe them: depth-first spreads that re-enter cells, a search frame per step
// with its own copy of the field, and the field of the object list spread again every time an
// object is reached. Slow, but plainly right; the tests compare the team's fast versions with
// these on many generated positions, and the benchmark measures both.
#pragma once

#include "interface/GLIMInterface.h"
#include "teams/rv/RVGeheugen.h"
#include "teams/rv/RVRovalders.h"
#include "teams/rv/RVwegberekening.h"

namespace rv::literal {

using namespace glim;

inline PosRc Step(PosRc p, DirEn dir) { return Neighbour(p, dir); }

inline void Scatter(CARDINAL x, CARDINAL y, INTEGER S, ObjectEn kind, Pl_ArenaAr& field,
                    const OurArenaRcAr& memory) {
    for (DirEn dir : {LEFT, DOWN, RIGHT, UP}) {
        if (IsWall(PosRc{x, y}, dir)) continue;
        const PosRc n = Step(PosRc{x, y}, dir);
        if (field[n.x][n.y] < S) {
            field[n.x][n.y] = S - 1;
            if (S - 1 > 1 && IsVakjeToegankelijkVoorOns(kind, n, memory)) {
                literal::Scatter(n.x, n.y, S - 1, kind, field, memory);
            }
        }
    }
}

inline void Scatter_Object(const ObjectRc* list, Pl_ArenaAr& field, const OurArenaRcAr& memory) {
    for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x)
        for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) field[x][y] = 0;
    for (const ObjectRc* p = list; p != nullptr; p = p->next) {
        if (p->x == 0 || p->y == 0) continue;
        field[p->x][p->y] = 1001;
        literal::Scatter(p->x, p->y, INTEGER(p->status), p->object, field, memory);
    }
}

inline void Scatterneg(CARDINAL x, CARDINAL y, CARDINAL steps, ObjectEn kind, Pl_ArenaAr& field,
                       const OurArenaRcAr& memory) {
    field[x][y] = -1;
    if (steps == 0) return;
    for (DirEn dir : {UP, DOWN, LEFT, RIGHT}) {
        if (IsWall(PosRc{x, y}, dir)) continue;
        const PosRc n = Step(PosRc{x, y}, dir);
        if (IsVakjeToegankelijkVoorHun(kind, n, memory)) literal::Scatterneg(n.x, n.y, steps - 1, kind, field, memory);
    }
}

inline Pl_ArenaAr Gevaarzone(const PropRc& prop, const ObjectRc* list, const OurArenaRcAr& memory) {
    Pl_ArenaAr field{};
    for (const ObjectRc* p = list; p != nullptr; p = p->next) {
        if (p->x == 0 || p->y == 0) continue;
        if (p->object == GHOST && (prop.plType == EATER || prop.plType == EXPLORER)) {
            literal::Scatterneg(p->x, p->y, 5, GHOST, field, memory);
        } else if (p->object == MINE) {
            field[p->x][p->y] = -1;
        } else if (p->object == HUNTER && prop.plType == GHOST) {
            literal::Scatterneg(p->x, p->y, 5, HUNTER, field, memory);
        }
    }
    const CARDINAL r = prop.camp == WHITE ? 1 : gSpelConf.arenaHeight;
    field[r][1] = 0;
    field[r][gSpelConf.arenaWidth] = 0;
    return field;
}

// How the field of the object list is spread again when an object is reached: the literal spread
// by default; the route search's tests may use the team's spread, which its own tests compare
// with this one, to try many more positions in the same time.
using SpreadProc = void (*)(const ObjectRc* list, Pl_ArenaAr& field, const OurArenaRcAr& memory);

inline Pl_ArenaAr Delete_Scatter(ObjectRc*& list, PosRc pos, SpreadProc spread) {
    ObjectRc* p = list;
    while (p != nullptr) {
        if (p->next != nullptr && p->x == pos.x && p->y == pos.y) {
            ObjectRc* succ = p->next;
            p->x = succ->x;
            p->y = succ->y;
            p->status = succ->status;
            p->object = succ->object;
            p->next = succ->next;
            delete succ;
        } else {
            p = p->next;
        }
    }
    Pl_ArenaAr field{};
    spread(list, field, charArena_Pl);
    return field;
}

// The player's own passability, by the letters of the table.
inline bool IsVakjeToegankelijk(const PropRc& object, PosRc n, const OurArenaRcAr& memory) {
    const char p = memory[n.x][n.y].person;
    bool open = true;
    switch (object.plType) {
        case EATER: open = !(p == 'x' || p == 'g' || p == 'h' || p == 'X' || p == 'E' || p == 'G' || p == 'H'); break;
        case GHOST:
            open = !(p == 'e' || p == 'x' || p == 'h' || p == 'G' || p == 'H') &&
                   !(p == 'g' && !(n == object.pos));
            break;
        case HUNTER: open = !(p == 'e' || p == 'g' || p == 'x' || p == 'H'); break;
        case EXPLORER: open = !(p == 'e' || p == 'g' || p == 'h' || p == 'X' || p == 'E' || p == 'G' || p == 'H'); break;
        default: open = false;
    }
    const CARDINAL own = object.camp == WHITE ? 1 : gSpelConf.arenaHeight;
    const CARDINAL other = object.camp == WHITE ? gSpelConf.arenaHeight : 1;
    const bool corner = n.y == 1 || n.y == gSpelConf.arenaWidth;
    if (corner && n.x == own) return true;
    if (corner && n.x == other) return false;
    return open;
}

struct Possible_Ways {
    INTEGER Total_Amount_Of_Points;
    Best_Way Way;
};

struct Searcher {
    PropRc object;
    Pl_ArenaAr Dangermatrix;
    const OurArenaRcAr* memory;
    ObjectRc** list;
    SpreadProc spread;
    CARDINAL counter = 0;
    Best_Way Way{};
    INTEGER total_points = 0;
    Possible_Ways Ways[21] = {};
    CARDINAL current_place = 1;
    Best_Way bestFull{};
    INTEGER bestFullTotal = 0;

    void Registrate_Way() {
        CARDINAL slot = current_place;
        if (current_place > 20) {
            slot = 1;
            for (CARDINAL i = 1; i <= 20; ++i)
                if (Ways[i].Total_Amount_Of_Points < Ways[slot].Total_Amount_Of_Points) slot = i;
        }
        for (CARDINAL k = 1; k <= object.nbrMoves; ++k) Ways[slot].Way[k] = Way[k];
        Ways[slot].Total_Amount_Of_Points = total_points;
    }

    void Search(PosRc pos, Pl_ArenaAr M) {  // the field by value: each frame its own copy
        for (DirEn dir : {UP, DOWN, RIGHT, LEFT}) {
            if (IsWall(pos, dir)) continue;
            const PosRc n = Step(pos, dir);
            if (IsOppositeHome(object.camp, n) || !IsVakjeToegankelijk(object, n, *memory)) continue;
            const CARDINAL s = ++counter;
            Way[s] = Place_Information{INTEGER(n.x), INTEGER(n.y), M[n.x][n.y]};
            total_points += M[n.x][n.y];
            INTEGER amount = M[n.x][n.y];
            if (M[n.x][n.y] > 1000) {
                total_points -= INTEGER(100 * s);
                amount = M[n.x][n.y] - INTEGER(100 * s);
            }
            if (Dangermatrix[Way[s].xpos][Way[s].ypos] != -1) {
                Registrate_Way();
                ++current_place;
            }
            if (s == object.nbrMoves) {
                if (total_points > bestFullTotal) {
                    bestFull = Way;
                    bestFullTotal = total_points;
                }
            } else if (M[n.x][n.y] > 1000) {
                M = literal::Delete_Scatter(*list, n, spread);
                Search(n, M);
            } else {
                Search(n, M);
            }
            total_points -= amount;
            Way[s] = Place_Information{0, 0, 0};
            --counter;
        }
    }
};

inline Best_Way Find_Best_Ways(PropRc object, Pl_ArenaAr Pointsmatrix, Pl_ArenaAr Dangermatrix,
                               const OurArenaRcAr& memory, ObjectRc*& list,
                               SpreadProc spread = literal::Scatter_Object) {
    Searcher s{object, Dangermatrix, &memory, &list, spread};
    s.Search(object.pos, Pointsmatrix);
    CARDINAL best = 0;
    INTEGER bestTotal = 0;
    for (CARDINAL i = 1; i <= 20; ++i) {
        if (s.Ways[i].Total_Amount_Of_Points > bestTotal) {
            bestTotal = s.Ways[i].Total_Amount_Of_Points;
            best = i;
        }
    }
    return best != 0 ? s.Ways[best].Way : s.bestFull;
}

}  // namespace rv::literal

#include "teams/rv/RVwegberekening.h"

#include <deque>

#include "teams/rv/RVRovalders.h"

namespace rv {

using namespace glim;

namespace {

bool IsOneOf(char c, const char* letters) {
    for (const char* p = letters; *p != '\0'; ++p) {
        if (*p == c) return true;
    }
    return false;
}

// Whether the searching player may step onto the cell, by the letter remembered there; a home
// cell of its own camp is always open to it, one of the other camp never.
bool IsVakjeToegankelijk(const PropRc& object, PosRc n, const OurArenaRcAr& memory) {
    if (IsHomeOf(object.camp, n.x, n.y)) return true;
    if (IsHomeOf(OppositeCamp(object.camp), n.x, n.y)) return false;
    const char p = memory[n.x][n.y].person;
    switch (object.plType) {
        case EATER: return !IsOneOf(p, "xghXEGH");
        case GHOST:
            // Another of our ghosts stands there (its letter on any cell but our own).
            if (p == 'g' && n != object.pos) return false;
            return !IsOneOf(p, "exhGH");
        case HUNTER: return !IsOneOf(p, "egxH");
        case EXPLORER: return !IsOneOf(p, "eghXEGH");
        default: return false;
    }
}

struct RouteRec {
    Best_Way Way;
    INTEGER total_points;
};

struct Possible_Ways {
    INTEGER Total_Amount_Of_Points;  // never negative: field values are not, and an object
                                     // cell still adds at least 1001 - 600
    Best_Way Way;
};

// One route search. It walks the same tree of step sequences, in the same order, as the
// exhaustive depth-first search with a copy of the field in every frame, and offers the same
// candidates; only what cannot change during the search is computed once: the open sides, the
// cells the player may enter, and the field of the object list, which changes only when an
// object is taken out of the list. Frames share fields instead of copying them: a frame never
// changes a field, it only switches to another one.
class RouteSearch {
public:
    RouteSearch(const PropRc& object, const Pl_ArenaAr& danger, const OurArenaRcAr& memory,
                ObjectRc*& list)
        : object_(object), danger_(danger), list_(list), openings_(ReadOpenings()) {
        depth_ = object.nbrMoves < MAX_STEPS ? object.nbrMoves : MAX_STEPS;
        for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x) {
            for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) {
                const PosRc n{x, y};
                enterable_[x][y] = !IsOppositeHome(object.camp, n) &&
                                   IsVakjeToegankelijk(object, n, memory);
            }
        }
    }

    Best_Way Run(const Pl_ArenaAr& points) {
        // A player without steps has no route (a search with no last step would never end).
        if (depth_ > 0) Search(object_.pos, &points);
        return Find_The_Best_way();
    }

private:
    void Search(PosRc pos, const Pl_ArenaAr* M) {
        for (DirEn dir : {UP, DOWN, RIGHT, LEFT}) {
            if (!openings_.Open(pos.x, pos.y, dir)) continue;
            const PosRc n = Neighbour(pos, dir);
            if (!enterable_[n.x][n.y]) continue;

            const CARDINAL s = ++stepCtr_;
            const INTEGER value = (*M)[n.x][n.y];
            route_.Way[s] = Place_Information{INTEGER(n.x), INTEGER(n.y), value};
            route_.total_points += value;
            INTEGER takeBack = value;
            if (value > 1000) {  // an object: the sooner reached, the more it is worth
                route_.total_points -= INTEGER(100 * s);
                takeBack = value - INTEGER(100 * s);
            }
            if (danger_[n.x][n.y] != -1) {
                Registrate_Way();
                ++current_place_;
            }
            if (s == depth_) {
                Kijk_Of_Beste_aantal_punten();
            } else {
                // Once an object is reached, this frame goes on without it, also in the
                // directions still to come.
                if (value > 1000) M = Delete_Scatter(n);
                Search(n, M);
            }
            route_.total_points -= takeBack;
            route_.Way[s] = Place_Information{};
            --stepCtr_;
        }
    }

    const Pl_ArenaAr* Delete_Scatter(PosRc n) {
        if (RemoveObjectsAt(list_, n) || listField_ == nullptr) {
            fields_.emplace_back();
            Scatter_Object(list_, fields_.back(), charArena_Pl, openings_);
            listField_ = &fields_.back();
        }
        return listField_;
    }

    void Registrate_Way() {
        CARDINAL slot = current_place_;
        if (slot > NBR_SLOTS) {
            slot = 1;
            for (CARDINAL i = 2; i <= NBR_SLOTS; ++i) {
                if (ways_[i].Total_Amount_Of_Points < ways_[slot].Total_Amount_Of_Points) slot = i;
            }
        }
        for (CARDINAL k = 1; k <= depth_; ++k) ways_[slot].Way[k] = route_.Way[k];
        ways_[slot].Total_Amount_Of_Points = route_.total_points;
    }

    void Kijk_Of_Beste_aantal_punten() {
        if (route_.total_points > bestFullTotal_) {
            bestFull_ = route_.Way;
            bestFullTotal_ = route_.total_points;
        }
    }

    Best_Way Find_The_Best_way() const {
        CARDINAL best = 0;
        INTEGER bestTotal = 0;
        for (CARDINAL i = 1; i <= NBR_SLOTS; ++i) {
            if (ways_[i].Total_Amount_Of_Points > bestTotal) {
                best = i;
                bestTotal = ways_[i].Total_Amount_Of_Points;
            }
        }
        return best != 0 ? ways_[best].Way : bestFull_;
    }

    const PropRc object_;
    const Pl_ArenaAr& danger_;
    ObjectRc*& list_;
    const Openings openings_;
    CARDINAL depth_ = 0;
    bool enterable_[MAX_H + 1][MAX_W + 1] = {};

    std::deque<Pl_ArenaAr> fields_;
    const Pl_ArenaAr* listField_ = nullptr;  // field of the list as it stands, once needed

    CARDINAL stepCtr_ = 0;
    RouteRec route_{};
    Possible_Ways ways_[NBR_SLOTS + 1] = {};
    CARDINAL current_place_ = 1;
    Best_Way bestFull_{};
    INTEGER bestFullTotal_ = 0;
};

}  // namespace

bool IsEmptyRoute(const Best_Way& route) { return route[1].xpos == 0 || route[1].ypos == 0; }

Best_Way Find_Best_Ways(const PropRc& object, const Pl_ArenaAr& Pointsmatrix,
                        const Pl_ArenaAr& Dangermatrix, const OurArenaRcAr& memory,
                        ObjectRc*& list) {
    // The fields of the shortened list are spread through the team's memory, charArena_Pl, the
    // memory every caller passes.
    RouteSearch search(object, Dangermatrix, memory, list);
    return search.Run(Pointsmatrix);
}

MoveRc* omzetting_in_pointer(const Best_Way& route, const PropRc& prop) {
    MoveRc* first = nullptr;
    MoveRc** last = &first;
    auto append = [&last](DirEn dir) {
        *last = new MoveRc{dir, false, DOWN, nullptr};
        last = &(*last)->next;
    };
    const CARDINAL steps = prop.nbrMoves < MAX_STEPS ? prop.nbrMoves : MAX_STEPS;
    INTEGER x = INTEGER(prop.pos.x);
    INTEGER y = INTEGER(prop.pos.y);
    for (CARDINAL k = 0; k < steps; ++k) {
        const Place_Information& next = route[k + 1];
        if (next.xpos > x) {
            append(DOWN);
        } else if (next.xpos < x && next.xpos != 0) {
            append(UP);
        }
        if (next.ypos > y) {
            append(RIGHT);
        } else if (next.ypos < y && next.ypos != 0) {
            append(LEFT);
        }
        if (next.xpos == 0 && next.ypos == 0) break;
        x = next.xpos;
        y = next.ypos;
    }
    return first;
}

PosRc Geef_Eindpositie(const Best_Way& route) {
    if (route[MAX_STEPS].xpos != 0 && route[MAX_STEPS].ypos != 0) {
        return PosRc{CARDINAL(route[MAX_STEPS].xpos), CARDINAL(route[MAX_STEPS].ypos)};
    }
    // Callers ask only for a route with a first step, so the step before the first empty one
    // exists.
    CARDINAL k = 1;
    while (k < MAX_STEPS && !(route[k + 1].xpos == 0 && route[k + 1].ypos == 0)) ++k;
    return PosRc{CARDINAL(route[k].xpos), CARDINAL(route[k].ypos)};
}

}  // namespace rv

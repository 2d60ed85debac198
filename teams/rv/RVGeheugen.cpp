#include "teams/rv/RVGeheugen.h"

#include "teams/rv/RVRovalders.h"

namespace rv {

using namespace glim;

namespace {

CARDINAL H() { return gSpelConf.arenaHeight; }
CARDINAL W() { return gSpelConf.arenaWidth; }

bool IsOneOf(char c, const char* letters) {
    for (const char* p = letters; *p != '\0'; ++p) {
        if (*p == c) return true;
    }
    return false;
}

ObjectRc* NewNode(CARDINAL x, CARDINAL y, CARDINAL status, ObjectEn kind, ObjectRc* next) {
    return new ObjectRc{x, y, status, kind, next};
}

constexpr DirEn SPREAD_ORDER[4] = {LEFT, DOWN, RIGHT, UP};

}  // namespace

Openings ReadOpenings() {
    Openings o{};
    for (CARDINAL x = 1; x <= H(); ++x) {
        for (CARDINAL y = 1; y <= W(); ++y) {
            for (int d = UP; d <= LEFT; ++d) o.open[x][y][d] = !IsWall(PosRc{x, y}, DirEn(d));
        }
    }
    return o;
}

PosRc Neighbour(PosRc pos, DirEn dir) {
    switch (dir) {
        case UP: return PosRc{pos.x - 1, pos.y};
        case DOWN: return PosRc{pos.x + 1, pos.y};
        case RIGHT: return PosRc{pos.x, pos.y + 1};
        case LEFT: return PosRc{pos.x, pos.y - 1};
    }
    return pos;
}

void Init_OurArenaRcAr(OurArenaRcAr& memory) {
    for (CARDINAL x = 1; x <= H(); ++x) {
        for (CARDINAL y = 1; y <= W(); ++y) {
            memory[x][y].object = 'O';
            memory[x][y].person = 'O';
        }
    }
}

void Init_Memory_Pl(Pl_ArenaAr& field) {
    for (CARDINAL x = 1; x <= H(); ++x) {
        for (CARDINAL y = 1; y <= W(); ++y) field[x][y] = 0;
    }
}

void Vullen(const PropRc& prop, const ViewRc* view, OurArenaRcAr& memory) {
    for (CARDINAL x = 1; x <= H(); ++x) {
        for (CARDINAL y = 1; y <= W(); ++y) {
            if (!IsInViewOfCurrentPl(PosRc{x, y})) continue;
            OurArenaRc& c = memory[x][y];
            c.status = 0;
            c.person = 'O';
            if (c.object != 'm') c.object = 'O';  // mines are never seen: a known one stays
        }
    }
    static constexpr char PL_LETTER[4] = {'e', 'g', 'h', 'x'};
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        // The engine lists only cells of the arena; anything else would lie outside the memory.
        if (v->pos.x < 1 || v->pos.x > MAX_H || v->pos.y < 1 || v->pos.y > MAX_W) continue;
        OurArenaRc& c = memory[v->pos.x][v->pos.y];
        switch (v->what) {
            case APPLE: c.object = 'a'; break;
            case BONUS: c.object = 'b'; break;
            case MINE: c.object = 'm'; break;
            case EATER: case GHOST: case HUNTER: case EXPLORER: {
                const char letter = PL_LETTER[v->what - EATER];
                c.person = v->camp == prop.camp ? letter : char(letter - 'a' + 'A');
                break;
            }
            default: continue;
        }
        c.status = 0;
    }
}

ObjectRc* Init_Object_Memory(const OurArenaRcAr& memory, ObjectEn kind) {
    ObjectRc* head = NewNode(0, 0, 0, NO_EL, nullptr);
    ObjectRc* last = head;
    for (CARDINAL x = 1; x <= H(); ++x) {
        for (CARDINAL y = 1; y <= W(); ++y) {
            const OurArenaRc& c = memory[x][y];
            bool match = false;
            CARDINAL status = 0;
            switch (kind) {
                case APPLE: match = c.object == 'a' || c.object == 'A'; status = 20; break;
                case BONUS: match = c.object == 'b' || c.object == 'B'; status = 20; break;
                case MINE: match = c.object == 'm'; status = c.status; break;
                case EATER: match = c.person == 'E'; status = 25; break;
                case GHOST: match = c.person == 'G'; status = 20; break;
                case HUNTER: match = c.person == 'H'; status = 20; break;
                case EXPLORER: match = c.person == 'X'; status = 25; break;
                default: break;
            }
            if (match) {
                last->next = NewNode(x, y, status, kind, nullptr);
                last = last->next;
            }
        }
    }
    last->next = NewNode(0, 0, 0, NO_EL, nullptr);
    return head;
}

void Insert_Object(ObjectRc*& list, PosRc pos, CARDINAL status, ObjectEn kind) {
    if (list == nullptr) {
        // Every list the team builds has a head; an empty one gets the node as its only one.
        list = NewNode(pos.x, pos.y, status, kind, nullptr);
        return;
    }
    list->next = NewNode(pos.x, pos.y, status, kind, list->next);
}

ObjectRc* Schakelaaneen(ObjectRc* list1, ObjectRc* list2) {
    ObjectRc* head = NewNode(0, 0, 5, NO_EL, nullptr);
    ObjectRc* last = head;
    for (ObjectRc* l : {list1, list2}) {
        for (const ObjectRc* p = l; p != nullptr; p = p->next) {
            if (p->x == 0 || p->y == 0) continue;
            last->next = NewNode(p->x, p->y, p->status, p->object, nullptr);
            last = last->next;
        }
    }
    last->next = NewNode(0, 0, 0, NO_EL, nullptr);
    DisposeLL(list1);
    DisposeLL(list2);
    return head;
}

void ScatterAndereWaarde(CARDINAL value, CARDINAL x, CARDINAL y, ObjectRc* list) {
    for (ObjectRc* p = list; p != nullptr; p = p->next) {
        if (p->x != 0 && p->y != 0 && p->x == x && p->y == y) p->status = value;
    }
}

void DisposeLL(ObjectRc*& list) {
    while (list != nullptr) {
        ObjectRc* next = list->next;
        delete list;
        list = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Attraction fields.
//
// A spread raises a neighbour to S - 1 when it holds less than S, and goes on from there while
// S - 1 > 1 and the neighbour lets our attraction through. Because it goes on whenever the
// neighbour held less than S, a depth-first spread re-enters cells many times. What it leaves is
// this: a cell is spread from with the largest value that reaches it along cells that let the
// kind through, provided that value was above 1 and not below what the cell held before this
// spread began; every open neighbour of a cell spread from with value a holds at least a - 1.
// Values only come down by one per step, so a breadth-first walk meets every cell first with its
// largest value and computes the same field once per cell.
void Scatter(CARDINAL x, CARDINAL y, INTEGER value, ObjectEn kind, Pl_ArenaAr& field,
             const OurArenaRcAr& memory, const Openings& openings) {
    const Pl_ArenaAr before = field;
    bool spread[MAX_H + 1][MAX_W + 1] = {};
    struct Item { PosRc pos; INTEGER value; };
    Item queue[(MAX_H + 1) * (MAX_W + 1)];
    std::size_t head = 0, tail = 0;
    spread[x][y] = true;
    queue[tail++] = Item{PosRc{x, y}, value};
    while (head < tail) {
        const Item it = queue[head++];
        for (DirEn dir : SPREAD_ORDER) {
            if (!openings.Open(it.pos.x, it.pos.y, dir)) continue;
            const PosRc n = Neighbour(it.pos, dir);
            INTEGER& f = field[n.x][n.y];
            if (f < it.value) f = it.value - 1;
            if (!spread[n.x][n.y] && it.value - 1 > 1 && before[n.x][n.y] < it.value &&
                IsVakjeToegankelijkVoorOns(kind, n, memory)) {
                spread[n.x][n.y] = true;
                queue[tail++] = Item{n, it.value - 1};
            }
        }
    }
}

void Scatter(CARDINAL x, CARDINAL y, INTEGER value, ObjectEn kind, Pl_ArenaAr& field,
             const OurArenaRcAr& memory) {
    Scatter(x, y, value, kind, field, memory, ReadOpenings());
}

void Scatter_Object(const ObjectRc* list, Pl_ArenaAr& field, const OurArenaRcAr& memory,
                    const Openings& openings) {
    Init_Memory_Pl(field);
    for (const ObjectRc* p = list; p != nullptr; p = p->next) {
        if (p->x == 0 || p->y == 0) continue;
        field[p->x][p->y] = OBJECT_VALUE;
        Scatter(p->x, p->y, INTEGER(p->status), p->object, field, memory, openings);
    }
}

void Scatter_Object(const ObjectRc* list, Pl_ArenaAr& field, const OurArenaRcAr& memory) {
    Scatter_Object(list, field, memory, ReadOpenings());
}

// ---------------------------------------------------------------------------------------------
// Danger maps.
//
// An enemy's reach is every cell it can get to in `steps` steps through cells open to it, its own
// cell included. Walking through cells again never reaches farther, so a breadth-first walk
// marks the same cells as trying every walk.
namespace {

void Reach(CARDINAL x, CARDINAL y, CARDINAL steps, ObjectEn kind, Pl_ArenaAr& field,
           const OurArenaRcAr& memory, const Openings& openings) {
    CARDINAL dist[MAX_H + 1][MAX_W + 1];
    for (auto& row : dist) for (auto& d : row) d = ~CARDINAL(0);
    PosRc queue[(MAX_H + 1) * (MAX_W + 1)];
    std::size_t head = 0, tail = 0;
    dist[x][y] = 0;
    field[x][y] = -1;
    queue[tail++] = PosRc{x, y};
    while (head < tail) {
        const PosRc p = queue[head++];
        if (dist[p.x][p.y] >= steps) continue;
        for (DirEn dir : {UP, DOWN, LEFT, RIGHT}) {
            if (!openings.Open(p.x, p.y, dir)) continue;
            const PosRc n = Neighbour(p, dir);
            if (dist[n.x][n.y] != ~CARDINAL(0)) continue;
            if (!IsVakjeToegankelijkVoorHun(kind, n, memory)) continue;
            dist[n.x][n.y] = dist[p.x][p.y] + 1;
            field[n.x][n.y] = -1;
            queue[tail++] = n;
        }
    }
}

}  // namespace

void Scatterneg(CARDINAL x, CARDINAL y, CARDINAL steps, ObjectEn kind, Pl_ArenaAr& field,
                const OurArenaRcAr& memory) {
    Reach(x, y, steps, kind, field, memory, ReadOpenings());
}

Pl_ArenaAr Gevaarzone(const PropRc& prop, const ObjectRc* list, const OurArenaRcAr& memory) {
    Pl_ArenaAr field{};
    const Openings openings = ReadOpenings();
    const bool fearsGhosts = prop.plType == EATER || prop.plType == EXPLORER;
    for (const ObjectRc* p = list; p != nullptr; p = p->next) {
        if (p->x == 0 || p->y == 0) continue;
        if (p->object == GHOST && fearsGhosts) {
            Reach(p->x, p->y, 5, GHOST, field, memory, openings);
        } else if (p->object == MINE) {
            field[p->x][p->y] = -1;
        } else if (p->object == HUNTER && prop.plType == GHOST) {
            Reach(p->x, p->y, 5, HUNTER, field, memory, openings);
        }
    }
    const CARDINAL r = HomeRow(prop.camp);
    field[r][1] = 0;
    field[r][W()] = 0;
    return field;
}

// ---------------------------------------------------------------------------------------------

bool RemoveObjectsAt(ObjectRc*& list, PosRc pos) {
    // A node cannot take itself out; it takes in its successor's contents instead and releases
    // the successor. Then the same node is looked at again, so that every object at pos goes.
    bool removed = false;
    ObjectRc* p = list;
    while (p != nullptr) {
        if (p->next != nullptr && p->x == pos.x && p->y == pos.y) {
            ObjectRc* succ = p->next;
            *p = *succ;
            delete succ;
            removed = true;
        } else {
            p = p->next;
        }
    }
    return removed;
}

Pl_ArenaAr Delete_Scatter(ObjectRc*& list, PosRc pos) {
    RemoveObjectsAt(list, pos);
    Pl_ArenaAr field{};
    Scatter_Object(list, field, charArena_Pl);
    return field;
}

bool IsVakjeToegankelijkVoorOns(ObjectEn kind, PosRc pos, const OurArenaRcAr& memory) {
    if (IsHomeOf(gOurCamp, pos.x, pos.y)) return true;
    if (IsHomeOf(OppositeCamp(gOurCamp), pos.x, pos.y)) return false;
    const char p = memory[pos.x][pos.y].person;
    switch (kind) {
        case NO_EL: case APPLE: case BONUS: return !IsOneOf(p, "eghxEGHX");
        case EATER: return p == 'O' || p == 'e';
        case GHOST: return !IsOneOf(p, "exhgHG");
        case HUNTER: return !IsOneOf(p, "egxHXE");
        case EXPLORER: return !IsOneOf(p, "eghXEGH");
        default: return false;
    }
}

bool IsVakjeToegankelijkVoorHun(ObjectEn kind, PosRc pos, const OurArenaRcAr& memory) {
    if (IsHomeOf(gOurCamp, pos.x, pos.y)) return false;
    if (IsHomeOf(OppositeCamp(gOurCamp), pos.x, pos.y)) return true;
    const char p = memory[pos.x][pos.y].person;
    switch (kind) {
        case EATER: return p == 'O' || p == 'E';
        case GHOST: return IsOneOf(p, "OexGE");
        case HUNTER: return !IsOneOf(p, "exhX");
        case EXPLORER: return !IsOneOf(p, "eghxE");
        default: return false;
    }
}

}  // namespace rv

// RVGeheugen: the Rovalders' memory of the arena, their lists of remembered objects, the
// attraction fields that spread from targets through the maze and the danger maps around
// remembered enemies and mines.
#pragma once

#include <array>
#include <cstdint>

#include "interface/GLIMInterface.h"

namespace rv {

using glim::CARDINAL;
using INTEGER = std::int32_t;

constexpr CARDINAL MAX_H = glim::MAX_ARENA_HEIGHT;
constexpr CARDINAL MAX_W = glim::MAX_ARENA_WIDTH;

// What the team knows about one cell. Letters of `object`: 'O' nothing, 'a' apple, 'A' apple
// near an opposing eater, 'b' bonus, 'B' bonus near an opposing explorer, 'm' mine. Letters of
// `person`: 'O' nobody, e g h x our own players, E G H X the opponent's. `status` is the age of
// the knowledge in eater calls (0: seen or written just now).
struct OurArenaRc {
    char object;
    char person;
    CARDINAL status;
};

// Indexed [x][y] like the arena, 1-based; row and column 0 are unused.
struct OurArenaRcAr {
    std::array<std::array<OurArenaRc, MAX_W + 1>, MAX_H + 1> cell;
    std::array<OurArenaRc, MAX_W + 1>& operator[](std::size_t x) { return cell[x]; }
    const std::array<OurArenaRc, MAX_W + 1>& operator[](std::size_t x) const { return cell[x]; }
};

// A field over the arena, [x][y] 1-based: attraction (0 where nothing reaches, 1001 on an
// object, smaller values around it) or danger (-1 dangerous, 0 safe).
struct Pl_ArenaAr {
    std::array<std::array<INTEGER, MAX_W + 1>, MAX_H + 1> cell;
    std::array<INTEGER, MAX_W + 1>& operator[](std::size_t x) { return cell[x]; }
    const std::array<INTEGER, MAX_W + 1>& operator[](std::size_t x) const { return cell[x]; }
    bool operator==(const Pl_ArenaAr&) const = default;
};

// A node of an object list. (0, 0) marks a dummy node, which every consumer skips. `status` is
// the strength of the object's attraction (for mines: the age of the knowledge); `object` is its
// kind, which decides through which cells its attraction spreads.
struct ObjectRc {
    CARDINAL x;
    CARDINAL y;
    CARDINAL status;
    glim::ObjectEn object;
    ObjectRc* next;
};

// The value an object cell has in an attraction field.
constexpr INTEGER OBJECT_VALUE = 1001;

// Which sides of the cells are open, read once through IsWall. Walls cannot change while one
// behaviour procedure runs, and the spreads and the route search ask about the same sides
// thousands of times.
struct Openings {
    bool open[MAX_H + 1][MAX_W + 1][4];
    bool Open(CARDINAL x, CARDINAL y, glim::DirEn dir) const { return open[x][y][dir]; }
};
Openings ReadOpenings();
// The neighbour of (x, y) in `dir`; only used across an open side, so it stays in the arena.
glim::PosRc Neighbour(glim::PosRc pos, glim::DirEn dir);

void Init_OurArenaRcAr(OurArenaRcAr& memory);
void Init_Memory_Pl(Pl_ArenaAr& field);
void Vullen(const glim::PropRc& prop, const glim::ViewRc* view, OurArenaRcAr& memory);

ObjectRc* Init_Object_Memory(const OurArenaRcAr& memory, glim::ObjectEn kind);
void Insert_Object(ObjectRc*& list, glim::PosRc pos, CARDINAL status, glim::ObjectEn kind);
// Joins copies of both lists into a new one and releases the two.
ObjectRc* Schakelaaneen(ObjectRc* list1, ObjectRc* list2);
void ScatterAndereWaarde(CARDINAL value, CARDINAL x, CARDINAL y, ObjectRc* list);
void DisposeLL(ObjectRc*& list);

void Scatter_Object(const ObjectRc* list, Pl_ArenaAr& field, const OurArenaRcAr& memory);
void Scatter(CARDINAL x, CARDINAL y, INTEGER value, glim::ObjectEn kind, Pl_ArenaAr& field,
             const OurArenaRcAr& memory);
// The same, with the openings already read.
void Scatter_Object(const ObjectRc* list, Pl_ArenaAr& field, const OurArenaRcAr& memory,
                    const Openings& openings);
void Scatter(CARDINAL x, CARDINAL y, INTEGER value, glim::ObjectEn kind, Pl_ArenaAr& field,
             const OurArenaRcAr& memory, const Openings& openings);

Pl_ArenaAr Gevaarzone(const glim::PropRc& prop, const ObjectRc* list, const OurArenaRcAr& memory);
void Scatterneg(CARDINAL x, CARDINAL y, CARDINAL steps, glim::ObjectEn kind, Pl_ArenaAr& field,
                const OurArenaRcAr& memory);

// Removes the objects at `pos` from the list; returns TRUE when a node went.
bool RemoveObjectsAt(ObjectRc*& list, glim::PosRc pos);
Pl_ArenaAr Delete_Scatter(ObjectRc*& list, glim::PosRc pos);

bool IsVakjeToegankelijkVoorOns(glim::ObjectEn kind, glim::PosRc pos, const OurArenaRcAr& memory);
bool IsVakjeToegankelijkVoorHun(glim::ObjectEn kind, glim::PosRc pos, const OurArenaRcAr& memory);

}  // namespace rv

// RVwegberekening: the Rovalders' route search over every step sequence of one turn, and the
// conversion of the chosen route into a move list.
#pragma once

#include "interface/GLIMInterface.h"
#include "teams/rv/RVGeheugen.h"

namespace rv {

// The longest route: the largest number of steps per turn.
constexpr CARDINAL MAX_STEPS = 6;
// Number of candidate routes the search keeps.
constexpr CARDINAL NBR_SLOTS = 20;

// One step of a route: the cell entered and the field value it had; (0, 0, 0) is no step.
struct Place_Information {
    INTEGER xpos;
    INTEGER ypos;
    INTEGER points;
    bool operator==(const Place_Information&) const = default;
};

// A route, steps 1..6 (index 0 unused); steps beyond its length are (0, 0, 0).
struct Best_Way {
    std::array<Place_Information, MAX_STEPS + 1> step;
    Place_Information& operator[](std::size_t k) { return step[k]; }
    const Place_Information& operator[](std::size_t k) const { return step[k]; }
    bool operator==(const Best_Way&) const = default;
};

// A route is empty when its first step has row 0 or column 0.
bool IsEmptyRoute(const Best_Way& route);

// Searches every sequence of up to object.nbrMoves steps from object.pos and returns the best
// one. Both fields are read only; objects reached on the way are taken out of `list` for good.
Best_Way Find_Best_Ways(const glim::PropRc& object, const Pl_ArenaAr& Pointsmatrix,
                        const Pl_ArenaAr& Dangermatrix, const OurArenaRcAr& memory,
                        ObjectRc*& list);

glim::MoveRc* omzetting_in_pointer(const Best_Way& route, const glim::PropRc& prop);
glim::PosRc Geef_Eindpositie(const Best_Way& route);

}  // namespace rv

// algemeen: keeps the team's cell table up to date from the views and computes step distances,
// danger zones and the best place to look around.
//
// Distances. `Afstand_Tot_Pos` gives every cell its step distance from an origin, as a
// depth-first relaxation would write them into `tijdelijk`. The team restarts that search for
// every step of a path and for every cell its collection searches try, so the search is done
// breadth-first and its results are kept for the rest of the behaviour call, keyed by the search
// and by the players marked in the table (the only table fields the search depends on). The
// table's `tijdelijk` and `hier_niet_gaan_staan` then hold the latest search only logically:
// read distances with `Afstand`, change one with `Zet_Afstand`, and call
// `Schrijf_Afstanden_Vast` before reading the raw fields. Player marks change only through
// `Zet_Ons` and `Zet_Hen`, so that kept results are never used for another set of marks.
#pragma once

#include "teams/fenzola/FenzolaPl.h"

namespace fenzola {

// The arena's height and width as the team knows them: copied from the engine at the start of
// each of our eater's calls, 0 until our eater has played once. (Not the limits of the same names.)
extern CARDINAL MAX_ARENA_HEIGHT;
extern CARDINAL MAX_ARENA_WIDTH;

void Vul_Kampposities_In(const PropRc& prop);
void Begin_Beurt(const PropRc& prop);
void Onthoud_View(const ViewRc* view, const PropRc& prop);
void Afstand_Tot_Pos(CARDINAL ver, CARDINAL hor, CARDINAL maxstappen, CARDINAL stap, ObjectEn hen1, ObjectEn hen2,
                     ObjectEn ons);
void Zet_Spoken_Uit();
void Bereken_Radius(CARDINAL ver, CARDINAL hor, CARDINAL stap, ObjectEn soort);
PosRc Beste_View(PropRc prop, ObjectEn soort);
void Zet_Afstand_Op_Pos(CARDINAL x, CARDINAL y);
void Schrijf_View();
void DisposeView(ViewRc* view);

// `tijdelijk` of a cell as the latest distance search left it, and a change of it.
CARDINAL Afstand(CARDINAL x, CARDINAL y);
inline CARDINAL Afstand(PosRc pos) { return Afstand(pos.x, pos.y); }
void Zet_Afstand(CARDINAL x, CARDINAL y, CARDINAL afstand);
// Writes the latest search into the table's `tijdelijk` and `hier_niet_gaan_staan`.
void Schrijf_Afstanden_Vast();
// Marks of our and of the opposing players in the table.
void Zet_Ons(CARDINAL x, CARDINAL y, ObjectEn kind);
void Zet_Hen(CARDINAL x, CARDINAL y, ObjectEn kind);

// Whether the side `dir` of a cell is closed, as the engine had it when this call began (TRUE
// outside the arena).
bool Muur(CARDINAL x, CARDINAL y, DirEn dir);
// Whether a player standing at `a` sees `b` (the player service, remembered while walls stand).
bool Zicht(PosRc a, PosRc b);

// Whether a search from (ver, hor) is served from kept results (then it writes nothing into the
// table until its distances are written back).
bool Afstanden_Snel(CARDINAL ver, CARDINAL hor);
// Whether every search on the table itself leaves a table that depends on that search alone:
// every cell of the engine's arena outside the region a search resets holds distance 0, as in
// the zeroed table before our eater has told the team the arena's size.
bool Afstanden_Zonder_Geheugen();

constexpr DirEn KLOK[4] = {UP, RIGHT, DOWN, LEFT};
// The order in which a path steps back along decreasing distances.
constexpr DirEn TERUG[4] = {DOWN, LEFT, UP, RIGHT};

// The neighbour of (x, y) in direction dir; called where no wall stands, so inside the arena.
inline PosRc Buur(CARDINAL x, CARDINAL y, DirEn dir) {
    switch (dir) {
        case UP: return {x - 1, y};
        case RIGHT: return {x, y + 1};
        case DOWN: return {x + 1, y};
        default: return {x, y - 1};
    }
}

// Keeping switch (TRUE at program start, and left alone by InitAlgemeen): with FALSE every
// distance search runs on the table and every sight question goes to the player service, as
// the plain algorithm does. The team plays exactly the same either way, only slower; a team
// author can switch it off to check a change against the plain algorithm.
extern bool gBewaarResultaten;

// Start of each behaviour call: the walls are read again and kept search results are dropped.
void Begin_Aanroep();
// Puts algemeen's state, including what it keeps between calls, as at program start.
void InitAlgemeen();

}  // namespace fenzola

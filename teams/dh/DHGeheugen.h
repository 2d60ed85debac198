// DHGeheugen: the memory of "De Dolvarikken". A grid with one slot per cell holding the element
// last seen there and its age, one record per player of either camp (lists for the ghosts) and
// the cells our explorer's last path went through. Every DH player feeds its view in at the start
// of its call (DeelZicht) and reports the move list it returns at the end (DeelEindPos). The
// module also holds the ghost's danger test against the opposing hunter and its target choice.
//
// All state is module-global, one instance for the whole program: when the team plays both
// camps, the second team start re-initialises it and the players of both camps share it.
#pragma once

#include <vector>

#include "interface/GLIMInterface.h"

namespace dh {

using glim::CampEn;
using glim::CARDINAL;
using glim::DirEn;
using glim::MoveRc;
using glim::ObjectEn;
using glim::PosRc;
using glim::ViewRc;

// One grid slot; also the element of the lists that GeefElement returns (`positie` is filled
// only there).
struct VastElRc {
    ObjectEn wat;       // NO_EL, APPLE, BONUS or MINE
    PosRc positie;
    CARDINAL ouderdom;  // ageing steps since the cell was last seen; 0 = seen now
};

// What is known of one player. Ghost lists are linked through `next`; their first entry always
// exists while the memory is initialised, and its `posknown` says whether the list holds a ghost.
struct PlPosRc {
    bool posknown;
    PosRc positie;
    CARDINAL nummer;    // the ghost's id (ghost lists only)
    PlPosRc* next;
};

enum AllianceEn : std::uint8_t { FRIEND = 0, FOE = 1 };

// Age a slot starts with and at which it counts as unknown again.
constexpr CARDINAL ONBEKEND_OUD = 10;

// ---------------------------------------------------------------------------------------------
// Module state (read by the DH players and by the tests that build memories directly; after
// changing the grid directly call GeheugenGewijzigd so that cached target lists are rebuilt).

extern VastElRc VastGeheugen[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1];
extern PlPosRc EaterFr, HunterFr, ExplorerFr;
extern PlPosRc EaterFoe, HunterFoe, ExplorerFoe;
extern PlPosRc* GhostFr;
extern PlPosRc* GhostFoe;
extern PosRc ExplorerPad[7];   // 1..6: cells our explorer's last path reached; 0 unused
extern CampEn Ally;
extern glim::GameConfRc Conf;
extern CARDINAL Keer, OudCheck, GevaarKeer;

void GeheugenGewijzigd();

// Arena size from the configuration read at team start.
CARDINAL Hoogte();
CARDINAL Breedte();
bool InArena(PosRc pos);
// The neighbour of `pos` in `dir`, or FALSE when it lies outside the arena (walls not looked at).
bool Buur(PosRc pos, DirEn dir, PosRc& buur);

// ---------------------------------------------------------------------------------------------
// Operations.

// The memory as at program start: nothing initialised, no lists.
void ResetGeheugen();

void Initialisatie(CampEn OnzeKleur);
void Update(CARDINAL Appels);
void DeelZicht(const ViewRc* Zicht, PosRc BeginPositie);
void DeelEindPos(PosRc BeginPositie, const MoveRc* Pad, CARDINAL nummer, ObjectEn Type);
void DeelMijn(PosRc MijnPos);
std::vector<VastElRc> GeefElement(ObjectEn Element);
PlPosRc* GeefPlayer(ObjectEn Type, AllianceEn Alliance);
bool IsErEenManneke(CARDINAL x, CARDINAL y, ObjectEn Vrager);
bool IsErEenMijn(CARDINAL x, CARDINAL y);
DirEn BerRich(PosRc pos1, PosRc pos2);
void BerNewPos(PosRc& OrPos, DirEn Rich);
bool Gevaar(PosRc CheckPos);
PosRc GeefTarget(PosRc Positie, bool Eerste);
void CheckSpoken(PosRc positie, CARDINAL nummer);
void IntegreerSpookFriendPos(PosRc SpookPositie, CARDINAL SpookNummer);
void IntegreerSpookFoePos(PosRc SpookPositie, CARDINAL SpookNummer);
void ShotSpoken(PlPosRc*& WerkGhost, bool Reset);
bool IsErEenVijandSpookske(CARDINAL x, CARDINAL y);
bool IsErEenSpookske(CARDINAL x, CARDINAL y);
void ShotSpecifiekSpook(CARDINAL nummer);
void ShotSpookPos(CARDINAL x, CARDINAL y);
bool IsErEenSpookskeDichter(PosRc pos1, PosRc pos2);
void Opkuisen();

}  // namespace dh

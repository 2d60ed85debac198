// TPMemory: what the four players of "Zid EV Ovozazo" remember together. A list of the objects
// any of them has seen (newest first) and, per player of ours, the move list it returned last.
// Both lists end in a sentinel of kind NO_EL that is never removed. The memory serves one camp,
// OurCamp (TPSimples); when the team plays both camps, both share it.
#pragma once

#include <cstdint>
#include <vector>

#include "interface/GLIMInterface.h"

namespace tp {

struct MemoryItemRc {
    glim::ObjectEn what;        // NO_EL only in the sentinel
    glim::CARDINAL ghostID;     // the ghost's id for a GHOST item, 0 otherwise
    glim::CampEn camp;          // player: its camp; apple, bonus, our mine: OurCamp; a mine seen: the other
    glim::PosRc pos;
    glim::ObjectEn viewedBy;    // kind of our player that saw or placed it
    glim::CARDINAL turn;        // GetNbrTurn() when recorded
    bool exact;                 // TRUE for every recorded item, FALSE in the sentinel
};

struct MovesMemoryRc {
    glim::ObjectEn what;                // the player's kind; NO_EL only in the sentinel
    glim::CARDINAL ghostID;
    glim::PosRc startPos;               // where the player stood when it returned the list
    std::vector<glim::MoveRc> moves;    // a private copy (next fields unused)
};

struct ObjectListRc {
    glim::ObjectEn what;
    glim::CARDINAL ghostID;
    glim::PosRc pos;
};
// Oldest matching item first, duplicates kept.
using ObjectList = std::vector<ObjectListRc>;

// The operations our players call during their behaviour procedures. Each runs under its own
// error trap: a run-time error prints the operation's message and the default answer is returned.
void UpdateMemory(const glim::ViewRc* view, const glim::PropRc& callerProp);
void GivePosition(const glim::MoveRc* moves, const glim::PropRc& callerProp);
void GiveMinePosToMemory(glim::PosRc minePos, const glim::PropRc& callerProp);
void RemoveFromMemory(glim::ObjectEn object, glim::CampEn camp, glim::PosRc pos, const glim::PropRc& callerProp);
void RefreshMemory();
bool IsOnPos(glim::ObjectEn object, glim::PosRc position);
bool IsMineOn(glim::PosRc pos);
bool IsSomethingInWay(glim::PosRc currentPos, glim::DirEn direction, glim::ObjectEn caller);
bool IsSomethingInWayForOtherCamp(glim::PosRc currentPos, glim::DirEn direction, glim::ObjectEn caller);
ObjectList GetObjectList(glim::ObjectEn object, glim::CampEn camp);
glim::CARDINAL GetNbrWalls();

// ---- For the team's own modules and its tests ----------------------------------------------

// Whether a player of kind `caller` and camp `callerCamp` at `currentPos` is blocked in
// `direction`, by the geometry and by what the memory holds on the destination.
bool IsSomethingInWayGeneral(glim::PosRc currentPos, glim::DirEn direction, glim::ObjectEn caller,
                             glim::CampEn callerCamp);

// Raised by every change of the memory list, so that answers derived from it can be kept until
// it changes.
std::uint64_t MemoryVersion();
// Number of items of a kind and camp remembered on a cell (a cell outside the table has none).
unsigned CountOnPos(glim::ObjectEn what, glim::CampEn camp, glim::PosRc pos);

// The lists as they stand, oldest entry (the sentinel) first; the head of each list is the back.
const std::vector<MemoryItemRc>& MemoryItems();
const std::vector<MovesMemoryRc>& PreviousMovesList();
glim::CARDINAL CurrentTurn();
// Puts an item at the head of the memory, as a sighting would.
void PutMemoryItem(const MemoryItemRc& item);
// Puts the module in its state at program start: both lists empty, current turn 1.
void ResetMemoryModule();

}  // namespace tp

// VlTeam: "Valdor Team". The players share one memory of the arena whose entries age with every
// behaviour call; every decision is taken on that memory, and players walk to their goals along
// the shortest route that avoids remembered mines (KortsteWeg).
#pragma once

#include <cstdint>

#include "interface/GLIMInterface.h"

namespace valdor {

using glim::CARDINAL;

// What the team remembers of one cell.
struct MemoryCellRc {
    glim::ObjectEn beast;   // last object recorded on the cell, or NO_EL
    CARDINAL weight;        // 9 when seen in the current call, ageing down to 1
    glim::CampEn team;      // camp of the recorded object
};

// Rows 1..10 and columns 1..20 of the largest arena (index 0 unused). One memory for the whole
// program: when this team plays both camps of a match, both camps share it.
extern MemoryCellRc Memory[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1];
extern std::uint8_t ArenaHoogte;
extern std::uint8_t ArenaBreedte;

// Fills `team` with this team's record and puts the module in its state at program start
// (memory zero-filled).
void InitValdorTeam(glim::TeamRc& team);

glim::MoveRc* Eater(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* Ghost(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* Hunter(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* Explorer(glim::PropRc prop, glim::ViewRc* view);
void VlTeamInit(glim::CampEn myCamp, glim::StringAr opponantTeam);
void VlTeamEnd(bool weWin);

// Ages the memory and records what `view` shows. The list is not released.
void UpdateMemory(const glim::ViewRc* view);

// Number of links of every list KortsteWeg returns, by player kind: eater and explorer 6, ghost
// and hunter 5.
CARDINAL StappenPerBeest(glim::ObjectEn object);

// The shortest route from `from` to `to` over the true walls that enters no cell remembered as a
// mine, at most 19 steps (19 also when `to` cannot be reached). Returns StappenPerBeest(object)
// links: the route, then what the search left in its best-route array (steps of a longer route
// found earlier, or DOWN). `aantal` is the route length, `inter` the cell where the list ends
// (steps off the 10 x 20 box skipped, walls not consulted).
glim::MoveRc* KortsteWeg(glim::PosRc from, glim::PosRc to, glim::ObjectEn object, CARDINAL& aantal,
                         glim::PosRc& inter);

// Only the length KortsteWeg would give, without building the list.
CARDINAL RouteLength(glim::PosRc from, glim::PosRc to);
// The lengths KortsteWeg would give from `from` to every cell of the box.
void RouteLengthsFrom(glim::PosRc from,
                      CARDINAL lengths[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1]);

// While a GridScope lives, the route searches use one snapshot of the walls and of the mines in
// Memory, taken when it was opened (walls cannot change during a behaviour call). Outside one,
// every search reads the walls afresh.
class GridScope {
public:
    GridScope();
    ~GridScope();
    GridScope(const GridScope&) = delete;
    GridScope& operator=(const GridScope&) = delete;
};

glim::PosRc check_kortste_beest(const glim::PropRc& prop, glim::ObjectEn object, bool ons_of_hun_camp);
glim::PosRc VeiligsteHome(glim::CampEn camp, const glim::PropRc& prop);
bool IsThereInRadius(const glim::ViewRc* view, glim::ObjectEn object, glim::PosRc myPos,
                     CARDINAL radius, glim::PosRc& objectPos, glim::CampEn* objectCamp = nullptr);
bool IsThereInRadiusMemory(glim::ObjectEn object, glim::PosRc myPos, CARDINAL radius,
                           glim::CampEn groep, glim::PosRc& objectPos, CARDINAL& Gewicht);
glim::MoveRc* Random(const glim::PropRc& prop, const glim::ViewRc* view);
glim::MoveRc* Vluchtweg(const glim::PropRc& prop, glim::ObjectEn Object, CARDINAL radius,
                        const glim::ViewRc* view);

void DisposeView(glim::ViewRc* view);
void DisposeMoves(glim::MoveRc* moves);

}  // namespace valdor

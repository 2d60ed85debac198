// The Nequin's Hackers: one behaviour procedure for every player kind, over a knowledge array of
// the arena. This header holds the team's shared types and state and the operations its modules
// offer each other.
#pragma once

#include "interface/GLIMInterface.h"

namespace nq {

using namespace glim;

// What the team last knew about one cell.
struct PlaceRc {
    CampEn camp;       // camp of the last player recorded here; kept when the player goes
    ObjectEn object;   // player kind remembered here, NO_EL, or the element of the last entry
    CARDINAL id;
    bool isApple;
    bool isBonus;
    bool isMine;
};

using PlaceAr = PlaceRc[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];  // [1..10][1..20]
using WayAr = PosRc[7];                                              // 0 = start, 1..6 the steps
using RealAr = float[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2];     // distances, with a border
using CardAr = CARDINAL[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2];

struct WallRc {
    bool putWall;
    DirEn wallDir;
};
using PutWallAr = WallRc[7];  // [1..6], one per route step

constexpr float UNREACHED = 1000.0f;
constexpr CARDINAL UNREACHED_CARD = 1000;

// Shared state: one copy for the program, shared by both camps when the team plays itself.
extern PlaceAr InfoAr;
extern CampEn gOurCamp;
extern CampEn gTheirCamp;
extern StringAr gTheirName;
extern std::uint8_t gArenaHeight;
extern std::uint8_t gArenaWidth;
extern CARDINAL gApples;
extern std::uint8_t gNbrSteps;
extern PosRc gOurHomeCell1, gOurHomeCell2, gTheirHomeCell1, gTheirHomeCell2;
extern std::uint8_t gDebugLevel;

// NQ_Interface
bool AreSamePos(PosRc pos1, PosRc pos2);
bool CheckIfPlayerOnPos(PosRc pos);
inline bool IsPlayerKind(ObjectEn o) { return o >= EATER && o <= EXPLORER; }
bool IsOurHome(PosRc pos);
bool IsTheirHome(PosRc pos);

// NQ_Init
void InitInfoArray();
void FirstFillInfoArray(const char (&arena)[DRAWING_ROWS][DRAWING_COLS]);

// NQ_Update
void Update(const PropRc& prop, const ViewRc* view);
void DelFromInfoAr(ObjectEn kind, CARDINAL id, CampEn camp);
void LastChange(ObjectEn kind, CARDINAL id, const WayAr& route);

// NQ_ShortestDist: the team's sweep distances. A cell keeps the first value it receives in a
// reading-order sweep, so a value may exceed the true path length where a detour comes first.
void DistFromGivenPos(PosRc pos, RealAr& d);
void DistGridFromPos(PosRc pos, CardAr& d);  // the same values as unsigned numbers
CARDINAL ShortestDist(PosRc pos1, PosRc pos2);
// The same distances, kept from call to call while the walls do not change: the search asks for
// the distances of hundreds of end cells per call. RefreshDistanceCache compares the walls with
// those the kept distances were computed for and forgets them when they differ.
void RefreshDistanceCache();
const CardAr& CachedDistances(PosRc from);

// NQ_BestWay
void BestWay(const PropRc& prop, WayAr& best);
bool IsWayFree(const WayAr& route, ObjectEn kind);

// NQ_ValueWay
float ValueWay(const WayAr& route, ObjectEn kind, bool& dood, CARDINAL& nbrBonusCaught);

// NQ_ValueEndPoint. Only cells that hold something the value looks at (a remembered player, an
// apple, a bonus, an opposing home) can contribute to it; `cells` lists them in reading order, so
// the value is summed in the same order as over the whole arena. `d` is the distance grid of the
// route's end cell, `homeDist1`/`homeDist2` those of our two home cells (walls do not change
// during one behaviour call, so callers compute these once).
struct ValuedCell {
    PosRc pos;
    bool theirHome;
    bool ourHome;
};
struct ValuedCells {
    ValuedCell cells[MAX_ARENA_HEIGHT * MAX_ARENA_WIDTH];
    CARDINAL count;
};
// How many times each cell stands on the route being valued (entries 0..gNbrSteps).
using RouteCount = std::uint8_t[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];
void CollectValuedCells(ValuedCells& valued);
float ValueEndpoint(const WayAr& route, ObjectEn kind, const ValuedCells& valued, const RouteCount& onRoute,
                    const CardAr& d, const CardAr& homeDist1, const CardAr& homeDist2, bool& safe);

// NQ_PutWall, NQ_PutMine
void PutWall(const WayAr& route, ObjectEn whatiam, CARDINAL nbrWalls, PutWallAr& walls);
bool PutMineAtDistFromPos(CARDINAL dist, PosRc givenPos);

// NQPlayers
DirEn Direction(PosRc pos1, PosRc pos2);
MoveRc* ChangeArrayToPointer(const WayAr& route, const PutWallAr& walls);
void DisposeView(ViewRc* view);
MoveRc* NQPlayer(PropRc prop, ViewRc* view);
void NQInit(CampEn myCamp, StringAr opponantTeam);
void NQEnd(bool weWin);
void InitNQPlayers(TeamRc& team);

}  // namespace nq

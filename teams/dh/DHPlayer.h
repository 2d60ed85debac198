// DHPlayer: the team "De Dolvarikken" — its record, its four behaviour procedures and its team
// start and end. Every player feeds its view into the memory (DHGeheugen), decides from the
// memory, and reports the move list it returns. The eater scores every cell and chains targets
// until its six moves are planned; the ghost hunts the targets the memory enumerates and flees
// from the opposing hunter, walling itself off when it can; the hunter goes for the nearest
// opposing ghost or guards our eater; the explorer fetches safe bonuses and names mine positions
// around the homes whenever it takes one.
//
// The searches below the team record are declared here so that the tests can hold them against
// the literal algorithms they speed up.
#pragma once

#include <array>
#include <vector>

#include "interface/GLIMInterface.h"
#include "teams/dh/DHGeheugen.h"

namespace dh {

// Fills the team record and puts the team's module state as at program start.
void InitDHPlayers(glim::TeamRc& team);

glim::MoveRc* DHEater(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* DHGhost(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* DHHunter(glim::PropRc prop, glim::ViewRc* view);
glim::MoveRc* DHExplorer(glim::PropRc prop, glim::ViewRc* view);
void DHInit(CampEn myCamp, glim::StringAr opponantTeam);
void DHEnd(bool weWin);

// ---------------------------------------------------------------------------------------------
// Moves while they are being planned; turned into a MoveRc list when handed to the engine.

struct Stap {
    DirEn dir;
    bool putWall;
    DirEn putWallDir;
};
using Pad = std::vector<Stap>;

glim::MoveRc* MaakMoveLijst(const Pad& pad);
// The cell reached after at most `max` steps of `pad` from `start`.
PosRc BerEindPos(PosRc start, const Pad& pad, CARDINAL max = 5);

// ---------------------------------------------------------------------------------------------
// Route finder shared by the eater, the ghost and the hunter.

// Starts the route finding of one behaviour call for a player of `camp` and kind `kind`: what
// IsRichtingOpen answers is remembered until the next call of StartRoutes, since the memory does
// not change while the player decides.
void StartRoutes(CampEn camp, ObjectEn kind);
bool IsRichtingOpen(PosRc Vertrek, DirEn Richting);
// The order in which GaNaar tries the directions from `start` towards `doel`.
std::array<DirEn, 4> RichtingVolgorde(PosRc doel, PosRc start);
// Depth-first route from `start` towards `doel` (the first direction that leads somewhere wins).
Pad GaNaar(PosRc doel, PosRc start);
// Deepest level of GaNaar: at this level any open direction is accepted.
constexpr CARDINAL MAX_STACK = 50;

// ---------------------------------------------------------------------------------------------
// Eater.

struct InfoEaterRc {
    int Punten;
    ObjectEn Object;   // element on the cell
    ObjectEn Player;   // player on the cell, NO_EL for none
    bool Vijand;       // that player is an opponent
};
using InfoAr = InfoEaterRc[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1];

void StockInfo(InfoAr& spelAr);
int Elementpunten(const InfoEaterRc& info);
// The score of every cell before the zone values (Distancepunten, Murenpunten, Elementpunten and
// the home corners), written into spelAr's Punten.
void BasisPunten(InfoAr& spelAr, PosRc eigenpos, CampEn camp, CARDINAL appels);
PosRc ZoekDoel(InfoAr& spelAr, PosRc eigenpos, CampEn camp, CARDINAL appels);
// The chained moves of one eater call from `eigenpos` towards `doel`.
Pad Evalueer(InfoAr& spelAr, PosRc doel, PosRc eigenpos, CampEn camp, CARDINAL appels);

// ---------------------------------------------------------------------------------------------
// Ghost.

Pad LoopWeg(glim::PropRc prop, PosRc hunter);

// ---------------------------------------------------------------------------------------------
// Explorer.

struct VeiligRc {
    bool safe;
    ObjectEn wat;
};
// Rows 0..10, columns 0..20; the arena part is filled by CalcSafePos.
extern VeiligRc gVeilig[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1];
// Per explorer call: the arena's centre and the distance of the mine positions from the
// opponent's home corners.
extern PosRc gmidptarena;
extern CARDINAL gdistancemineofhome;

constexpr CARDINAL MAX_PAD_EXPLORER = 12;
struct movesandlengthRcArr {
    CARDINAL length;                          // 0: no path
    DirEn movesArr[MAX_PAD_EXPLORER + 1];     // 1..length
};

void CalcSafePos(CampEn camp);
void PutBonAndMineAndAppleInArr();
// Starts the path searches of one explorer call (remembers which steps are allowed).
void StartPaden(CampEn camp);
// The step from `pos` in `dir` that the explorer's path search allows.
bool StapMag(PosRc pos, DirEn dir);
// ZoekKortsteWeg: the shortest path of at most `limit` steps from `start` to `doel` replaces
// `beste` when it is strictly shorter (the first of equal paths in the order UP, RIGHT, DOWN,
// LEFT is kept).
void ZoekKortsteWeg(PosRc start, PosRc doel, CARDINAL limit, movesandlengthRcArr& beste);
movesandlengthRcArr MoveToClosestBonus(PosRc pos);
movesandlengthRcArr NoBonusSoMoveAfAp(PosRc pos);
PosRc PosAfterXSteps(PosRc pos, const movesandlengthRcArr& pad, CARDINAL x);
CARDINAL AfstandMijnVanHome();
std::vector<PosRc> MakeMinePosLL(CampEn camp, bool right);
void PutMines(PosRc pos, const Pad& moves, const std::vector<PosRc>& mijnen);

}  // namespace dh

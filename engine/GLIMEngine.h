// GLIMEngine: all state of the running match and the rules of the game. The display and the
// player services read the state below directly.
#pragma once

#include "interface/GLIMInterface.h"

namespace glim {

// ---------------------------------------------------------------------------------------------
// Cells.

enum EvenementEn : std::uint8_t { NO_EVENEMENT = 0, EXPLOSION = 1 };

struct PlRc;

struct CellRc {
    DirAr<bool> walls;
    ObjectEn el;          // NO_EL, APPLE, BONUS or MINE
    PlRc* pl;             // a player standing here, or null
    bool inView;          // seen by the player whose view was computed last
    bool hasChanged;      // content changed since the display drew the cell
    EvenementEn evenement;
};

// Indexed [x][y], 1-based like PosRc; index 0 is unused.
using ArenaAr = CellRc[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];

extern ArenaAr gArena;
extern CARDINAL gArenaHeight;
extern CARDINAL gArenaWidth;
extern RangeAr<CARDINAL, NO_EL, MINE> gNbrEl;

inline CellRc& CellAt(PosRc pos) { return gArena[pos.x][pos.y]; }

// ---------------------------------------------------------------------------------------------
// Players.

constexpr CARDINAL PATH_LEN = 8;

struct PlRc {
    PlRc* next;
    PlRc* prev;
    PropRc prop;
    CARDINAL turn;
    BehaviourProc behaviourProc;
    ViewRc* view;                 // mines detected while moving, for the next view
    PosRc path[PATH_LEN];         // ring of the last cells occupied
    CARDINAL currentPos;
    CARDINAL previousPos;
    PosRc prevPos;
    bool hasPlayed;
};

struct BirthRc {
    bool do_;                     // `do` is a keyword
    CARDINAL timer;
    CARDINAL birthTurn;
};

struct StatisticsRc {
    CampAr<ObjectAr<CARDINAL>> pointsScored;
    CampEn winnerCamp;
};

constexpr CARDINAL MAX_NBR_GHOSTS = 10;
constexpr CARDINAL MAX_NBR_EL = 20;
constexpr CARDINAL GHOST_BIRTH_TIMER = 3;
constexpr CARDINAL EL_BIRTH_TIMER = 2;

extern PlRc* gPls;
extern PlRc* gPlNow;
extern CampAr<PlKindAr<CARDINAL>> gNbrPl;
extern CampAr<CARDINAL> gLastGhostId;
extern CampAr<BirthRc> gBirthOfGhosts;
extern RangeAr<BirthRc, APPLE, BONUS> gBirthOfEl;
extern CARDINAL gTurnCtr;
extern CampAr<CARDINAL> gPoints;
extern StatisticsRc gStatistics;

// ---------------------------------------------------------------------------------------------
// Mine positions named by the current explorer (PutMine), 1-based like the rest.

extern PosRc gMinePos[NBR_MOVES_EXPLORER + 1];
extern CARDINAL gNbrMinePos;
extern CARDINAL gNbrMinePosPut;

// ---------------------------------------------------------------------------------------------
// The match.

constexpr CARDINAL NBR_TURNS = 30;
constexpr float GUI_REFRESH_STEP = 0.05f;
constexpr int QUIT_STATUS = 9;

extern GameConfRc gConf;
extern GameModeRc gMode;
extern bool gInitGUI;

// Plays one match whose drawing has passed the checks.
void PlayGLIM(GameConfRc conf, GameModeRc mode, TeamsAr teams);
// Reacts to a key read during the match.
void CheckKey(char c, bool checkPause, bool putDefaultMessage);

// The view test: whether a player standing at pos1 sees pos2.
bool EngineIsInView(PosRc pos1, PosRc pos2);

// Puts the engine module in its state at program start.
void InitEngine();

}  // namespace glim

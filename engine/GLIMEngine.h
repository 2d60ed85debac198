// GLIMEngine: all state of the running match and the rules of the game. The display and the
// player services read the state below directly.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "interface/GLIMInterface.h"
#include "support/ExitStatus.h"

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
// The "ERROR for" lines of the match (a faulty move list, a service called with unusable
// arguments), by the camp of the current player; the last count holds those printed while no
// player was current (a team's start or end procedure). Tools read it; the report is unchanged.
extern std::array<CARDINAL, 3> gErrorLines;
void CountErrorLine();

// ---------------------------------------------------------------------------------------------
// Mine positions named by the current explorer (PutMine), 1-based like the rest.

extern PosRc gMinePos[NBR_MOVES_EXPLORER + 1];
extern CARDINAL gNbrMinePos;
extern CARDINAL gNbrMinePosPut;

// ---------------------------------------------------------------------------------------------
// The match.

constexpr CARDINAL NBR_TURNS = 30;
constexpr float GUI_REFRESH_STEP = 0.05f;

extern GameConfRc gConf;
extern GameModeRc gMode;
extern bool gInitGUI;

// The faults of the drawing of `conf`, one line each in drawing order, the last one "Error in
// input: PlayGLIM stopped"; empty when the drawing is sound. Players are checked against the
// kinds the two teams have procedures for. Sets the engine's arena size (the home-cell services
// read it) when the size is within the limits. CheckDrawing prints these lines.
std::vector<std::string> DrawingFaults(const GameConfRc& conf, const TeamRc& teamWhite, const TeamRc& teamBlack);

// Plays one match whose drawing has passed the checks.
void PlayGLIM(GameConfRc conf, GameModeRc mode, TeamsAr teams);
// Reacts to a key read during the match.
void CheckKey(char c, bool checkPause, bool putDefaultMessage);

// Puts the engine module in its state at program start: no window opened yet, interaction
// tables filled. The program entry calls it once.
void InitEngine();


// ---------------------------------------------------------------------------------------------
// How the match ended, as a value. The traps record it where they catch a failure, before their
// report is printed, so a program that runs matches learns what happened from this value and
// never from the console report.

enum class MatchEndEn : std::uint8_t {
    NONE,             // no match has been started
    DRAWING_REFUSED,  // the drawing failed its checks; nothing was played
    PLAYING,          // under way: a process that ends now ended outside the traps
    NORMAL,           // played to its end
    TEAM_FAILURE,     // a team's procedure, or the move list it returned, failed
    ENGINE_FAILURE,   // the engine itself failed
    QUIT,             // ended with a quit key
};

// Which team code runs: the code a failure is blamed on.
enum class TeamCodeEn : std::uint8_t { NONE, BEHAVIOUR, MOVE_LL_CHECK, MOVE_LL_DISPOSE, INIT_TEAM, END_TEAM };

constexpr std::size_t OUTCOME_MESSAGE_LEN = 240;

struct MatchOutcomeRc {
    MatchEndEn end;
    TeamCodeEn where;       // the team code that failed (TEAM_FAILURE)
    CampEn camp;            // the camp whose code failed (TEAM_FAILURE)
    ObjectEn kind;          // the player whose behaviour or move list failed; NO_EL for a start or end procedure
    bool outOfMemory;       // the failure was an allocation that was refused
    char message[OUTCOME_MESSAGE_LEN];  // the run-time's message as the report's last line names it, cut to fit
};

extern MatchOutcomeRc gOutcome;

// Called with the outcome every time it is recorded, also from the crash handler: a listener
// must be async-signal-safe (copying the record is).
using OutcomeListenerProc = void (*)(const MatchOutcomeRc& outcome);
void SetOutcomeListener(OutcomeListenerProc listener);

// Records an end without a failure (PLAYING, NORMAL, DRAWING_REFUSED, QUIT).
void RecordMatchEnd(MatchEndEn end);

// The status a program that played a match ends with after it ended this way.
int ExitStatusOf(MatchEndEn end);

// ---------------------------------------------------------------------------------------------
// Cells, walls and elements.

void CreateArena();
void PutElInArena(ObjectEn el, PosRc pos);
void RemoveElFromArena(ObjectEn el, PosRc pos);
bool IsEmptyPos(PosRc pos);
bool EmptyRandomPos(PosRc& pos);
// FALSE when no side can take a wall (the draw then gives nothing usable).
bool EmptyRandomPosDir(CampEn camp, DirEn& dir, PosRc& pos);
void PutRandomWalls(CampEn camp, CARDINAL nbr);

// ---------------------------------------------------------------------------------------------
// Players, turns and births.

void InitialiseGameVariables();
void InitialiseEls(const TeamsAr& teams);
PlRc* CreatePl(BehaviourProc plProc, CampEn camp, ObjectEn plType, CARDINAL posX, CARDINAL posY);
void CreatePls(const TeamsAr& teams);
void BirthOfGhostsAndEls(const TeamsAr& teams);
PlRc* GetNextPlayerToPlay();
void DisposePls(PlRc* pl_now);

// ---------------------------------------------------------------------------------------------
// Views.

ViewRc* CalculateView(PosRc plPos, ObjectEn pl, ViewRc*& plView);
// The view test: whether a player standing at pos1 sees pos2 (both in the arena).
bool EngineIsInView(PosRc pos1, PosRc pos2);

// ---------------------------------------------------------------------------------------------
// Behaviour calls and move lists.

constexpr CARDINAL MAX_MOVE_LINKS = 1000;

MoveRc* CallPlBehaviour(BehaviourProc plBehaviourProc, PropRc prop, ViewRc* view, const TeamNamesAr& teamNames);
void CallInitTeamProc(const TeamsAr& teams, CampEn camp);
void CallEndTeamProc(const TeamsAr& teams, CampEn camp);
// The number of distinct links of a move list, which may end in a cycle (read only, no allocation).
CARDINAL CountDistinctLinks(const MoveRc* first);
void CheckMoveLL(MoveRc* moves);
void DisposeMoveLL(MoveRc* move, CARDINAL ctr);
void DoPlMoves(PlRc* pl_now, MoveRc* pl_moves, const TeamNamesAr& teamNames);
void MovePlInArena(PlRc* pl_now, DirEn dir);
void JumpPlInArena(PlRc* pl_now, PosRc toPos);
PlRc* CheckForOtherPlInHome(PosRc pos);
void PutWallInDir(PropRc& prop, DirEn wallDir);

// ---------------------------------------------------------------------------------------------
// Collisions, elements and scoring.

constexpr CARDINAL POINTS_PER_APPLE = 3;
constexpr CARDINAL POINTS_PER_BONUS = 1;
constexpr CARDINAL POINTS_PER_KILL = 2;
constexpr CARDINAL MAX_SCATTER_TRIES = 100;

using PlPlInteractionProc = bool (*)(PlRc* pl1, PlRc* pl2);
using PlElInteractionProc = bool (*)(PlRc* pl, PosRc pos);

extern PlKindAr<PlKindAr<PlPlInteractionProc>> gCollisionPls;
extern PlKindAr<RangeAr<PlElInteractionProc, NO_EL, MINE>> gCollisionElPls;

// Fills the two tables (called by InitEngine).
void FillInteractionTables();
bool PlInteraction(PlRc* pl, PosRc pos, DirEn dir);
bool WrongCollision(PlRc* pl1, PlRc* pl2);
bool KillAttacker(PlRc* pl1, PlRc* pl2);
bool KillDefender(PlRc* pl1, PlRc* pl2);
// `killer` is null for a mine.
void KillPl(PlRc* pl, const PlRc* killer = nullptr);
void ScatterApples(CARDINAL nbrApples, PosRc pos);
bool ElInteraction(PlRc* pl, PosRc pos, DirEn dir);
bool NoPlElInteraction(PlRc* pl, PosRc pos);
bool EatApple(PlRc* pl, PosRc pos);
bool TakeBonus(PlRc* pl, PosRc pos);
void CheckForMines(PlRc* pl_now, PosRc pos);
void DropApplesAtHome(PlRc* pl, PosRc pos);
void KilledByMine(PlRc* pl, PosRc pos);
void DestroyWallsAndGiveToOpp(PosRc pos, CampEn camp, ObjectEn plType);

// ---------------------------------------------------------------------------------------------
// Text output and statistics.

void WrWall(CARDINAL row, CARDINAL col, DirEn dir);
void WrArena();
void WrPath(const PlRc* pl);
void WrStatistics(const TeamNamesAr& teamNames);

}  // namespace glim

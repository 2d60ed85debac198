// GLIMInterface: the vocabulary shared by the engine, the display, the front end and every team,
// the services a behaviour procedure may call, the printing procedures, and the entry point that
// checks an arena drawing before a match is played.
//
// Everything a team author programs against is declared here. The team boundary:
//  - a behaviour procedure receives its player's PropRc by value and a singly linked ViewRc list
//    allocated with `new`; the list belongs to the team from then on, and the team deletes every
//    entry (DisposeView of <glim/GLIMTeam.h> does exactly that);
//  - it returns a singly linked MoveRc list allocated with `new`; the engine owns it from then on,
//    carries it out and deletes every link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace glim {

using CARDINAL = std::uint32_t;

// ---------------------------------------------------------------------------------------------
// Enumerations. Ordinals are fixed: code indexes arrays and does arithmetic on them.

enum DirEn : std::uint8_t { UP = 0, RIGHT = 1, DOWN = 2, LEFT = 3 };
enum CampEn : std::uint8_t { WHITE = 0, BLACK = 1 };
enum ObjectEn : std::uint8_t {
    NO_EL = 0, APPLE = 1, BONUS = 2, MINE = 3,
    EATER = 4, GHOST = 5, HUNTER = 6, EXPLORER = 7
};

// An array indexed by an enumeration range First..Last (both included), like the ranged arrays
// of the game's records: `PlKindAr<bool> a; a[GHOST] = true;`. It is an aggregate, so it can be
// brace-initialised and copied by value.
template <typename T, int First, int Last>
struct RangeAr {
    static_assert(First <= Last);
    T items[Last - First + 1];

    constexpr T& operator[](int i) { return items[i - First]; }
    constexpr const T& operator[](int i) const { return items[i - First]; }
    static constexpr int first() { return First; }
    static constexpr int last() { return Last; }
};

template <typename T> using CampAr = RangeAr<T, WHITE, BLACK>;        // WHITE..BLACK
template <typename T> using PlKindAr = RangeAr<T, EATER, EXPLORER>;   // EATER..EXPLORER
template <typename T> using ObjectAr = RangeAr<T, NO_EL, EXPLORER>;   // all eight kinds
template <typename T> using DirAr = RangeAr<T, UP, LEFT>;             // UP..LEFT

// ---------------------------------------------------------------------------------------------
// Limits and rules that teams see.

constexpr CARDINAL MAX_ARENA_HEIGHT = 10;
constexpr CARDINAL MAX_ARENA_WIDTH = 20;
constexpr CARDINAL NBR_MOVES_EATER = 6;
constexpr CARDINAL NBR_MOVES_GHOST = 5;
constexpr CARDINAL NBR_MOVES_HUNTER = 5;
constexpr CARDINAL NBR_MOVES_EXPLORER = 6;

// ---------------------------------------------------------------------------------------------
// Records.

// A cell: x is the row (1 = top), y the column (1 = left).
struct PosRc {
    CARDINAL x;
    CARDINAL y;
};

inline bool operator==(const PosRc& a, const PosRc& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const PosRc& a, const PosRc& b) { return !(a == b); }

struct PropRc {
    CampEn camp;
    ObjectEn plType;   // EATER..EXPLORER
    CARDINAL id;       // ghosts 1, 2, 3 ... per camp; every other kind 1
    PosRc pos;
    CARDINAL nbrMoves;
    CARDINAL nbrApples;
    CARDINAL nbrWalls;
    bool wasKilled;
};

struct ViewRc {
    ObjectEn what;     // a player kind, APPLE, BONUS, or MINE (detected by an explorer)
    CampEn camp;       // WHITE for elements
    CARDINAL id;       // 0 for elements
    PosRc pos;
    ViewRc* next;
};

struct MoveRc {
    DirEn dir;
    bool putWall;
    DirEn putWallDir;  // read only when putWall
    MoveRc* next;
};

// A text of 50 characters; shorter texts end with a NUL, a text of exactly 50 has none.
constexpr std::size_t STRING_LEN = 50;
using StringAr = std::array<char, STRING_LEN>;

// Builds a StringAr from a C string (truncated to 50 characters, NUL-padded).
StringAr MakeString(const char* text);
// TRUE when the two texts are equal over all 50 characters, a terminator ending the comparison.
bool SameString(const StringAr& a, const StringAr& b);

using BehaviourProc = MoveRc* (*)(PropRc prop, ViewRc* view);
using InitTeamProc = void (*)(CampEn myCamp, StringAr opponantTeam);
using EndTeamProc = void (*)(bool weWin);

struct TeamRc {
    StringAr name;
    PlKindAr<BehaviourProc> players;  // null: no procedure for this kind
    InitTeamProc initTeam;
    EndTeamProc endTeam;
};

using TeamsAr = CampAr<TeamRc>;
using TeamNamesAr = CampAr<StringAr>;

constexpr std::size_t DRAWING_ROWS = 22;
constexpr std::size_t DRAWING_COLS = 42;

struct GameConfRc {
    char arena[DRAWING_ROWS][DRAWING_COLS];
    CARDINAL arenaHeight;
    CARDINAL arenaWidth;
    bool plElFromInput;
    CARDINAL gameNbr;
};

struct GameModeRc {
    bool pushEnterToContinue;
    bool showPlByPl;
    bool showDetails;
    bool showArenaInTextMode;
    bool dontShowGUI;
    bool onlyShowStatistics;
    float GUI_RefreshInterval;
    bool realRandom;
    CampAr<PlKindAr<bool>> playInteractively;
    bool dontPushEnterToFinish;
    bool fullChaos;
};

// ---------------------------------------------------------------------------------------------
// Player services. They act for the current player of the running match and read the engine's
// state; misuse prints one "ERROR for ..." line and answers FALSE.

bool IsInArena(PosRc pos);
bool IsWall(PosRc pos, DirEn dir);
bool IsHome(PosRc pos);
bool IsOppositeHome(CampEn camp, PosRc pos);
bool ToOppositeHome(CampEn camp, PosRc pos, DirEn dir);
bool IsSafeArea(CampEn camp, PosRc pos);
CARDINAL CalculateDistance(PosRc pos1, PosRc pos2);
bool IsInView(PosRc pos1, PosRc pos2);
bool IsInViewOfCurrentPl(PosRc pos);
bool IsGhostAlive(CampEn camp, CARDINAL ghostId);
GameConfRc GetGameConf();
GameModeRc GetGameMode();
CARDINAL GetNbrTurn();
CARDINAL GetPoints(CampEn camp);

void PutMine(PosRc pos);
void GiveComment(const char* comment);
// Throws std::out_of_range when the result leaves 1..10 x 1..20.
void Move(PosRc& pos, DirEn dir);
bool MoveIfInArena(PosRc& pos, DirEn dir);

void INCDirEn(DirEn& dir);
void DECDirEn(DirEn& dir);
DirEn OppositeDir(DirEn dir);
CampEn OppositeCamp(CampEn camp);

// Printing procedures: each writes to the console and ends with a blank (except the two
// one-character procedures); none writes a line end.
void WrCampEn(CampEn camp);
void WrPlTypeEn(ObjectEn plType);
void WrObjectEn(ObjectEn objectEn);
void WrDirEn(DirEn dir);
void WrPosRc(PosRc pos);
void WrPl(const PropRc& prop);
void WrPropRc(const PropRc& prop);
void WrMoveRcLL(const MoveRc* first);
void WrView(const ViewRc* first);
void WrElEnChar(ObjectEn el);
void WrPlTypeEnChar(ObjectEn plType, CampEn camp);

// The camp and kind of a player letter of an arena drawing (upper case WHITE, lower case BLACK:
// E eater, G ghost, H hunter, X explorer); FALSE for any other character.
bool PlayerOfLetter(char c, CampEn& camp, ObjectEn& kind);

// The drawing checks: reports every fault of the drawing of `conf` on the console, in drawing
// order, and ends a faulty drawing's report with "Error in input: PlayGLIM stopped". Returns TRUE
// when the drawing is sound. Players in the drawing are checked against the kinds the two teams
// have procedures for; no team code is called. Sets the engine's arena size (the home-cell
// services read it) when the size is within the limits.
bool CheckDrawing(const GameConfRc& conf, const TeamRc& teamWhite, const TeamRc& teamBlack);

// Checks the drawing of `conf`, reports every fault, and plays the match when it is sound.
void PlayGLIM(GameConfRc conf, GameModeRc mode, TeamRc teamWhite, TeamRc teamBlack);

}  // namespace glim

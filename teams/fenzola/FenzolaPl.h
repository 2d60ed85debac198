// FenzolaPl: the team "Fenzola" and the state its three modules share.
//
// The team plans every move on a table with one record per cell. `algemeen` keeps the table up
// to date from the views and computes step distances, danger zones and viewpoints; `beweging`
// turns targets into move lists. The four behaviour procedures below are chains of those
// operations. All state is module-global, zero at program start, and never reset at team start:
// when the team plays both camps of one match, both camps share it.
#pragma once

#include <array>

#include "interface/GLIMInterface.h"

namespace fenzola {

using namespace glim;

// One cell of the table.
struct Array_Record {
    bool appel;                          // an apple is believed to lie here
    bool bonus;                          // a bonus is believed to lie here
    bool mijn;                           // a mine is known here
    ObjectEn manneke_van_ons;            // kind of our player standing here (NO_EL = none)
    ObjectEn manneke_van_hen;            // kind of an opposing player standing here
    bool hier_niet_gaan_staan;           // the distance search may not enter this cell
    bool kan_door_spook_gepakt_worden;   // an opposing ghost can reach this cell
    bool kan_door_hunter_gepakt_worden;  // an opposing hunter can reach this cell
    CARDINAL oud;                        // turns since the cell was last in one of our views
    CARDINAL tijdelijk;                  // latest distance search: steps from its origin, 99 = not reached
    CARDINAL oudheid;                    // viewpoint value (Beste_View)
    bool hier_stond_een_bonus;           // the cell lies on this turn's best collection path
};

// Rows 0..100 and columns 0..100: the arena and a border the distance search resets but never enters.
constexpr CARDINAL TABEL_GROOTTE = 101;
using Tabel = Array_Record[TABEL_GROOTTE][TABEL_GROOTTE];

// A train: cells from index 0 on; the first entry whose x is 0 ends it.
constexpr CARDINAL TREIN_LENGTE = 10;
using Treintje = std::array<PosRc, TREIN_LENGTE + 1>;

struct kleur {
    PosRc links;
    PosRc rechts;
};
struct KampRc {
    kleur ons;
    kleur hen;
};
struct PrintRc {
    CARDINAL explorer;  // trace switch: above 0 the trace lines are printed
};

// Shared by algemeen, beweging and FenzolaPl.
extern Tabel Arena_Array;
extern KampRc kamp;
extern Treintje bonus_treintje;        // train under construction in the collection searches
extern Treintje maxi_bonus_treintje;   // best train found, later the working copy of a path
extern Treintje maxi_bonus_treintje2;  // saved copy of the best train
extern CARDINAL temp1, temp2, temp3;   // cell where the planned train ends, steps left there
extern CARDINAL temp;                  // target cells tried by the collection search
extern CARDINAL hoogste_aantal_bonussen_in_1_stap;
extern bool heb_2_appels;
extern PrintRc print;

// FenzolaPl's own state.
extern CARDINAL aantal_appels_dat_we_meenemen;
extern CARDINAL hoogste_aantal_appels_in_1_stap;
extern PosRc terugtrek_kamp;
extern CARDINAL ghostteller;

MoveRc* FenzolaEater(PropRc prop, ViewRc* view);
MoveRc* FenzolaGhost(PropRc prop, ViewRc* view);
MoveRc* FenzolaHunter(PropRc prop, ViewRc* view);
MoveRc* FenzolaExplorer(PropRc prop, ViewRc* view);
void KWInitSimples(CampEn myCamp, StringAr opponantTeam);
void KWEndSimples(bool weWin);

// The eater's own searches: the most apples in one turn without a return, and its moves.
void Om_ter_meeste_appels_Vangen(CARDINAL x, CARDINAL y, CARDINAL stap, PropRc prop);
MoveRc* Appels_Vangen(PropRc prop, CARDINAL x, CARDINAL y);

// The ghost's rescue: the free cell within its reach from which it best keeps every opposing
// ghost away from our eater; the ghost's own cell when no cell helps.
PosRc Ghost_Redding(const PropRc& prop);

// The hunter's middle of the arena: the parity of the width decides the row, that of the height
// the column.
PosRc Midden_Arena();

// Fills the team record and puts every module of the team in its state at program start.
void InitFenzola(TeamRc& team);

}  // namespace fenzola

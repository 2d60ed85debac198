// FenzolaPl: the team record and the four players of "Fenzola".
#include "teams/fenzola/FenzolaPl.h"

#include <cstring>

#include "support/Console.h"
#include "teams/fenzola/algemeen.h"
#include "teams/fenzola/beweging.h"

namespace fenzola {

// Plans one turn for each of the four players: a call refreshes the walls, merges the view into
// the shared cell table, searches for targets and turns the chosen cells into a move list that
// ends in Print. Only the eater's call runs Begin_Beurt, which sets the arena size and home
// corners and clears old player marks, so the other three rely on an eater call having come first.
// The eater also leaves heb_2_appels and terugtrek_kamp behind, from which the hunter decides
// whether and where to escort. Distances belong to the latest search, so code that needs one
// afterwards must copy it or search again.
Tabel Arena_Array;
KampRc kamp;
Treintje bonus_treintje;
Treintje maxi_bonus_treintje;
Treintje maxi_bonus_treintje2;
CARDINAL temp1, temp2, temp3;
CARDINAL temp;
CARDINAL hoogste_aantal_bonussen_in_1_stap;
bool heb_2_appels;
PrintRc print;

// Counts apples when they are planned, not when they are picked up; back to 0 when the eater is
// home or plans to get there this turn.
CARDINAL aantal_appels_dat_we_meenemen;
CARDINAL hoogste_aantal_appels_in_1_stap;
PosRc terugtrek_kamp;
CARDINAL ghostteller;

namespace {

// Rows start at 1, so {0, 0} can't be a cell and marks the end of a train.
void LeegTreinen() {
    bonus_treintje.fill({0, 0});
    maxi_bonus_treintje.fill({0, 0});
    maxi_bonus_treintje2.fill({0, 0});
}

// The collection search for kind `soort`, from the player's start cell; a train was found when
// hoogste_aantal_bonussen_in_1_stap is not 0.
void Verzamel(const PropRc& prop, ObjectEn soort) {
    if (soort == EATER || soort == EXPLORER) temp = 0;
    LeegTreinen();
    hoogste_aantal_bonussen_in_1_stap = 0;
    Explorer_Rec(1, prop, soort);
    // Filled in after the search because LeegTreinen left x = 0 here, and a train whose first
    // entry has x = 0 reads as empty.
    maxi_bonus_treintje[0] = prop.pos;
}

// Takes the start cell and the full number of moves from prop, not the end point in temp1 to
// temp3, because the list covers the turn from its beginning.
MoveRc* AfMetAntiGhost(MoveRc* lijst, const PropRc& prop, ObjectEn soort) {
    lijst = Anti_Ghost(lijst, prop.pos.x, prop.pos.y, prop.nbrMoves, soort);
    return Print(lijst, prop, soort);
}

// --- Eater ---------------------------------------------------------------------------------

struct EterRc {
    PropRc prop;
    CARDINAL x, y;  // start cell
    PosRc thuis1;   // our left home corner
    PosRc thuis2;   // our right home corner
};

// The retreat corner: the home corner of ours nearer to the eater.
void ZetTerugtrekKamp(const EterRc& e) {
    // The limit of 98 stays below 99, the value of a cell not reached. Equal distances, also 99
    // for both corners, give thuis1.
    Afstand_Tot_Pos(e.x, e.y, 98, 0, NO_EL, NO_EL, NO_EL);
    terugtrek_kamp = Afstand(e.thuis2) < Afstand(e.thuis1) ? e.thuis2 : e.thuis1;
}

MoveRc* NaarDichtsteAppel(const EterRc& e) {
    temp1 = e.x;
    temp2 = e.y;
    temp3 = e.prop.nbrMoves;
    return AfMetAntiGhost(Ga_Naar_Bonus_Richting(nullptr, EATER), e.prop, EATER);
}

// The planned train, then home to corner `hoek`, then towards the next apple.
MoveRc* VerzamelEnKeerTerug(const EterRc& e, PosRc hoek) {
    // Start values for the planning: the train begins at the eater's cell with all its moves.
    temp1 = e.x;
    temp2 = e.y;
    temp3 = e.prop.nbrMoves;
    ZetTerugtrekKamp(e);
    MoveRc* lijst = Coordinaten_Naar_Moves(1);
    // By now temp1 and temp2 hold the end of the train, so the way home starts there and not at
    // the eater's cell.
    lijst = Meer_Moves(temp1, temp2, hoek.x, hoek.y, lijst);
    lijst = Ga_Naar_Bonus_Richting(lijst, EATER);
    return AfMetAntiGhost(lijst, e.prop, EATER);
}

MoveRc* Gulzig(const EterRc& e) {
    LeegTreinen();
    temp = 0;
    // Must be 0 before the search: it is the size to beat, and 0 afterwards means that no apple
    // was in reach.
    hoogste_aantal_appels_in_1_stap = 0;
    Om_ter_meeste_appels_Vangen(e.x, e.y, 1, e.prop);
    if (hoogste_aantal_appels_in_1_stap != 0) {
        // The corner is chosen before Appels_Vangen can raise heb_2_appels, because the hunter
        // uses terugtrek_kamp once that flag is up.
        ZetTerugtrekKamp(e);
        return Appels_Vangen(e.prop, e.x, e.y);
    }
    return NaarDichtsteAppel(e);
}

constexpr const char* APPELMOES = "getting appels and bringing home to make applesauce,jum,jum";

}  // namespace

// Depth-first with backtracking: each apple in reach is taken in turn, and the search goes on from
// its cell with the moves left. With 5 moves, an apple at 2 steps leaves 3, so another one 3 steps
// further still fits and gives a train of 2.
void Om_ter_meeste_appels_Vangen(CARDINAL x, CARDINAL y, CARDINAL stap, PropRc prop) {
    if (stap > TREIN_LENGTE) return;  // the train is full (steps run out well before that)
    const CARDINAL x0 = x, y0 = y, moves0 = prop.nbrMoves;
    // With kept results a cell without an apple changes nothing but which search the table
    // holds last, and the last cell, always tried, searches again: such cells are passed over.
    const bool snel = Afstanden_Snel(x0, y0);
    for (CARDINAL i = 1; i <= MAX_ARENA_HEIGHT; ++i) {
        for (CARDINAL j = 1; j <= MAX_ARENA_WIDTH; ++j) {
            if (snel && !Arena_Array[i][j].appel && !(i == MAX_ARENA_HEIGHT && j == MAX_ARENA_WIDTH)) continue;
            // The previous candidate overwrote x, y and the moves left; each new one starts again
            // from this level's origin.
            x = x0;
            y = y0;
            prop.nbrMoves = moves0;
            // Repeated for each candidate because the recursion below leaves the distances of
            // another origin behind.
            Afstand_Tot_Pos(x, y, 8, 0, NO_EL, NO_EL, NO_EL);
            const CARDINAL d = Afstand(i, j);
            if (!(Arena_Array[i][j].appel && d <= prop.nbrMoves)) continue;
            ++temp;
            bonus_treintje[stap] = {i, j};
            prop.nbrMoves -= d;
            x = i;
            y = j;
            // The taken apple must disappear for the deeper levels: it lies at distance 0 from the
            // new origin and would be taken again until the train is full. It is put back after
            // the recursion.
            Arena_Array[i][j].appel = false;
            // Strictly greater, so the first of equally long trains stays. No earlier branch has
            // written beyond this stap, so the entries after it are still {0, 0} and end the copy
            // properly.
            if (stap > hoogste_aantal_appels_in_1_stap) {
                hoogste_aantal_appels_in_1_stap = stap;
                maxi_bonus_treintje = bonus_treintje;
            }
            Om_ter_meeste_appels_Vangen(i, j, stap + 1, prop);
            Arena_Array[i][j].appel = true;
        }
    }
}

MoveRc* Appels_Vangen(PropRc prop, CARDINAL x, CARDINAL y) {
    aantal_appels_dat_we_meenemen += hoogste_aantal_appels_in_1_stap;
    // One apple from an earlier turn plus one planned now makes 2, which turns the hunter from
    // bodyguard into escort and sends the eater home on its next call.
    if (aantal_appels_dat_we_meenemen >= 2) heb_2_appels = true;
    maxi_bonus_treintje[0] = prop.pos;
    MoveRc* lijst = nullptr;
    if (maxi_bonus_treintje[1].x != 0) {
        GiveComment("getting appels, jum, jum");
        lijst = Coordinaten_Naar_Moves(1);
    }
    lijst = Anti_Ghost(lijst, x, y, prop.nbrMoves, EATER);
    return Print(lijst, prop, EATER);
}

MoveRc* FenzolaEater(PropRc prop, ViewRc* view) {
    Begin_Aanroep();
    // Must precede Onthoud_View: it sets the arena size over which the view is merged, and it
    // wipes the player marks that the view then sets again.
    Begin_Beurt(prop);
    Onthoud_View(view, prop);
    // The list is freed here; from now on only the table may be consulted.
    DisposeView(view);
    EterRc e{prop, prop.pos.x, prop.pos.y, {}, {}};
    const CARDINAL rij = prop.camp == WHITE ? 1 : MAX_ARENA_HEIGHT;
    e.thuis1 = {rij, 1};
    e.thuis2 = {rij, MAX_ARENA_WIDTH};

    if (IsHome(prop.pos)) {
        // At home nothing is carried any more, so both the escort flag and the count start afresh.
        heb_2_appels = false;
        aantal_appels_dat_we_meenemen = 0;
        Verzamel(prop, EATER);
        if (hoogste_aantal_bonussen_in_1_stap == 0) return NaarDichtsteAppel(e);
        GiveComment(APPELMOES);
        // A home cell of ours that is not thuis1 is thuis2.
        return VerzamelEnKeerTerug(e, prop.pos == e.thuis1 ? e.thuis1 : e.thuis2);
    }

    if (aantal_appels_dat_we_meenemen < 2) {
        // The first corner within this turn's moves decides; thuis2 is tried only when thuis1 is
        // too far. A cell not reached reads 99 and so counts as too far.
        for (const PosRc thuis : {e.thuis1, e.thuis2}) {
            Afstand_Tot_Pos(thuis.x, thuis.y, prop.nbrMoves, 0, NO_EL, NO_EL, NO_EL);
            if (Afstand(e.x, e.y) > prop.nbrMoves) continue;
            Verzamel(prop, EATER);
            if (hoogste_aantal_bonussen_in_1_stap == 0) return Gulzig(e);
            GiveComment(APPELMOES);
            return VerzamelEnKeerTerug(e, thuis);
        }
        return Gulzig(e);
    }

    Afstand_Tot_Pos(e.x, e.y, 98, 0, NO_EL, NO_EL, NO_EL);
    // Both distances are copied at once, since the searches that follow replace what Afstand
    // answers.
    const CARDINAL a = Afstand(e.thuis1);
    const CARDINAL b = Afstand(e.thuis2);
    if (a <= prop.nbrMoves || b <= prop.nbrMoves) {
        // The left corner wins whenever it is in reach, even if the right one is nearer: with 5
        // moves, a = 5 and b = 2 give thuis1.
        const PosRc hoek = a <= prop.nbrMoves ? e.thuis1 : e.thuis2;
        Verzamel(prop, EATER);
        GiveComment("eater is going home,baby!!!!");
        // Reset already now, because the plan ends at home; the hunter stops escorting from its
        // next call.
        heb_2_appels = false;
        aantal_appels_dat_we_meenemen = 0;
        if (hoogste_aantal_bonussen_in_1_stap != 0) return VerzamelEnKeerTerug(e, hoek);
        ZetTerugtrekKamp(e);
        return Print(Begin_Moves(e.x, e.y, hoek.x, hoek.y), prop, EATER);
    }
    GiveComment("full speed ahead, we're going home!!!!");
    // Neither corner can be reached this turn, so the nearer one gives the direction: a = 9 and b
    // = 7 choose thuis2, a tie chooses thuis1.
    const PosRc hoek = b < a ? e.thuis2 : e.thuis1;
    terugtrek_kamp = hoek;
    temp1 = e.x;
    temp2 = e.y;
    temp3 = prop.nbrMoves;
    Afstand_Tot_Pos(e.x, e.y, 98, 0, NO_EL, NO_EL, NO_EL);
    return AfMetAntiGhost(Ga_Naar_Richting(prop, hoek.x, hoek.y, nullptr), prop, EATER);
}

// --- Ghost ---------------------------------------------------------------------------------

namespace {

// Distances from the ghost with opposing eaters and explorers passing; the opponent's home
// corners, blocked in the search, get one more than their nearest neighbour.
void ZoekVanuitGhost(const PropRc& prop) {
    Afstand_Tot_Pos(prop.pos.x, prop.pos.y, 5, 0, EATER, EXPLORER, NO_EL);
    Zet_Afstand(prop.pos.x, prop.pos.y, 0);
    // Zet_Afstand first writes a kept result out to the table, so these corrections don't alter
    // the kept result, and the next search drops them. A neighbour at 3 gives the corner 4;
    // without a reached neighbour it stays 99.
    Zet_Afstand_Op_Pos(kamp.hen.links.x, kamp.hen.links.y);
    Zet_Afstand_Op_Pos(kamp.hen.rechts.x, kamp.hen.rechts.y);
}

// The chase of an opposing player of kind `kind` within reach; null `lijst` and FALSE when
// there is none.
bool Jaag(const PropRc& prop, ObjectEn kind, MoveRc*& lijst) {
    // Takes the first suitable player in row order, not the nearest one.
    for (CARDINAL i = 1; i <= MAX_ARENA_HEIGHT; ++i) {
        for (CARDINAL j = 1; j <= MAX_ARENA_WIDTH; ++j) {
            if (Arena_Array[i][j].manneke_van_hen != kind) continue;
            const CARDINAL d = Afstand(i, j);
            const PosRc cel{i, j};
            // A player in its own home corner isn't chased; the ghost then gets only what
            // Anti_Ghost makes of an empty list.
            if (d < prop.nbrMoves && (cel == kamp.hen.links || cel == kamp.hen.rechts)) {
                lijst = AfMetAntiGhost(nullptr, prop, GHOST);
                return true;
            }
            if (d <= prop.nbrMoves) {
                if (kind == EATER) {
                    GiveComment("SpookPower!!");
                    GiveComment("Lost your eater, ahah");
                } else {
                    GiveComment("Lost your explorer, ahah");
                }
                // A player mark can block a cell in the distance search, so the ghost is lifted
                // from its own cell before the route is made. Zet_Ons also raises the marks
                // version, so that results kept with the old mark no longer match.
                Zet_Ons(prop.pos.x, prop.pos.y, NO_EL);
                lijst = Print(Begin_Moves(prop.pos.x, prop.pos.y, i, j), prop, GHOST);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Tries our ghost as a roadblock on each free cell it can reach and measures how far the opposing
// ghost must then walk to our eater. From a distance of 3, a cell that forces a detour of 5 is an
// improvement; a detour above the limit of 5 reads 99, as does a closed road.
PosRc Ghost_Redding(const PropRc& prop) {
    PosRc beste = prop.pos;
    CARDINAL afstand = 1;
    for (CARDINAL gx = 1; gx <= MAX_ARENA_HEIGHT; ++gx) {
        for (CARDINAL gy = 1; gy <= MAX_ARENA_WIDTH; ++gy) {
            if (Arena_Array[gx][gy].manneke_van_hen != GHOST) continue;
            Afstand_Tot_Pos(gx, gy, 5, 0, EXPLORER, EATER, EATER);
            for (CARDINAL ex = 1; ex <= MAX_ARENA_HEIGHT; ++ex) {
                for (CARDINAL ey = 1; ey <= MAX_ARENA_WIDTH; ++ey) {
                    // The distances read are those the latest trial left behind.
                    if (Arena_Array[ex][ey].manneke_van_ons != EATER || Afstand(ex, ey) >= 6) continue;
                    GiveComment("Eater in problemen...");
                    // The distance to beat starts anew for each pair of ghost and eater, while
                    // beste carries over, so a later pair can replace the cell found for an
                    // earlier one.
                    afstand = Afstand(ex, ey);
                    for (CARDINAL vx = 1; vx <= MAX_ARENA_HEIGHT; ++vx) {
                        for (CARDINAL vy = 1; vy <= MAX_ARENA_WIDTH; ++vy) {
                            const Array_Record& v = Arena_Array[vx][vy];
                            if (v.manneke_van_ons != NO_EL || v.manneke_van_hen != NO_EL) continue;
                            // Needed again for each cell, because the trial below leaves the
                            // opposing ghost's distances in place of ours.
                            Afstand_Tot_Pos(prop.pos.x, prop.pos.y, 5, 0, EATER, EXPLORER, NO_EL);
                            if (Afstand(vx, vy) > prop.nbrMoves) continue;
                            // Our ghost on v, as the opposing ghost's search sees it: put on the
                            // shared table itself and taken off again after the trial.
                            Zet_Ons(vx, vy, GHOST);
                            Afstand_Tot_Pos(gx, gy, 5, 0, EXPLORER, EATER, EATER);
                            // Strictly longer, so the first of equal cells stays; a cell that an
                            // opposing hunter can reach is refused.
                            if (Afstand(ex, ey) > afstand && !v.kan_door_hunter_gepakt_worden) {
                                afstand = Afstand(ex, ey);
                                beste = {vx, vy};
                            }
                            // The cell held no player before the trial, so NO_EL restores it
                            // exactly. A mark left behind would block later searches.
                            Zet_Ons(vx, vy, NO_EL);
                        }
                    }
                }
            }
        }
    }
    return beste;
}

MoveRc* FenzolaGhost(PropRc prop, ViewRc* view) {
    Begin_Aanroep();
    Onthoud_View(view, prop);
    DisposeView(view);
    ZoekVanuitGhost(prop);
    temp1 = prop.pos.x;
    temp2 = prop.pos.y;
    temp3 = prop.nbrMoves;
    ++ghostteller;
    // The first call after InitFenzola only updates the table and returns no moves; the counter
    // isn't reset between matches.
    if (ghostteller == 1) return nullptr;

    MoveRc* lijst = nullptr;
    // Order of preference: opposing eater, opposing explorer, rescue of our eater, and otherwise
    // towards a bonus.
    if (Jaag(prop, EATER, lijst)) return lijst;
    ZoekVanuitGhost(prop);
    if (Jaag(prop, EXPLORER, lijst)) return lijst;

    const PosRc beste = Ghost_Redding(prop);
    if (beste != prop.pos) {
        GiveComment("Ghost to the rescue!!!");
        return Print(Begin_Moves(prop.pos.x, prop.pos.y, beste.x, beste.y), prop, GHOST);
    }
    return AfMetAntiGhost(Ga_Naar_Bonus_Richting(nullptr, GHOST), prop, GHOST);
}

// --- Hunter --------------------------------------------------------------------------------

PosRc Midden_Arena() {
    // Integer division rounds down: 9 rows and 20 columns give row 9 / 2 = 4 and column 21 / 2 =
    // 10.
    return {MAX_ARENA_WIDTH % 2 == 1 ? (MAX_ARENA_HEIGHT + 1) / 2 : MAX_ARENA_HEIGHT / 2,
            MAX_ARENA_HEIGHT % 2 == 1 ? (MAX_ARENA_WIDTH + 1) / 2 : MAX_ARENA_WIDTH / 2};
}

MoveRc* FenzolaHunter(PropRc prop, ViewRc* view) {
    Begin_Aanroep();
    temp1 = prop.pos.x;
    temp2 = prop.pos.y;
    temp3 = prop.nbrMoves;
    PropRc prop_lokaal = prop;
    Onthoud_View(view, prop);
    DisposeView(view);

    Verzamel(prop, HUNTER);
    MoveRc* lijst = nullptr;
    if (hoogste_aantal_bonussen_in_1_stap != 0) {
        // The ghosts on the train count as caught.
        for (CARDINAL k = 1; k <= TREIN_LENGTE; ++k)
            if (maxi_bonus_treintje[k].x != 0) Zet_Hen(maxi_bonus_treintje[k].x, maxi_bonus_treintje[k].y, NO_EL);
        lijst = Coordinaten_Naar_Moves(2);
    }
    // What follows is planned from the end of the train with the steps left there; without a train
    // these are the start cell and all moves.
    prop_lokaal.pos = {temp1, temp2};
    prop_lokaal.nbrMoves = temp3;
    const PosRc midden = Midden_Arena();
    if (temp3 == 0) return Print(lijst, prop, HUNTER);

    // Stays {1, 1} when the table shows no eater of ours, so that the code below always has a
    // target cell.
    PosRc eter{1, 1};
    for (CARDINAL i = 1; i <= MAX_ARENA_HEIGHT; ++i)
        for (CARDINAL j = 1; j <= MAX_ARENA_WIDTH; ++j)
            if (Arena_Array[i][j].manneke_van_ons == EATER) eter = {i, j};

    // EATER is let through on our side because an occupied cell is otherwise blocked and would
    // read 99, even next to the hunter.
    Afstand_Tot_Pos(temp1, temp2, 98, 0, GHOST, NO_EL, EATER);
    // Reads temp1 and temp2 when called, and extends the list of a train if there is one.
    auto verder = [&](PosRc doel) {
        if (lijst != nullptr) return Meer_Moves(temp1, temp2, doel.x, doel.y, lijst);
        return Begin_Moves(temp1, temp2, doel.x, doel.y);
    };
    // The first target beyond the remaining steps sets the direction. With 3 steps left, the eater
    // at 2 and the corner at 6, the hunter heads for the corner.
    if (heb_2_appels) {
        // Escort: to our eater, then to its retreat corner, then to the middle.
        if (Afstand(eter) > temp3) {
            lijst = Ga_Naar_Richting(prop_lokaal, eter.x, eter.y, lijst);
        } else if (Afstand(terugtrek_kamp) > temp3) {
            const ObjectEn onze = Arena_Array[terugtrek_kamp.x][terugtrek_kamp.y].manneke_van_ons;
            // One of our players on the corner blocks it in the previous search; searching again
            // with its kind let through gives the corner a real distance.
            if (onze != NO_EL) Afstand_Tot_Pos(temp1, temp2, 98, 0, GHOST, NO_EL, onze);
            lijst = Ga_Naar_Richting(prop_lokaal, terugtrek_kamp.x, terugtrek_kamp.y, lijst);
        } else if (Afstand(midden) > temp3) {
            // The same for the middle, where an opposing player can also be the one in the way.
            const ObjectEn onze = Arena_Array[midden.x][midden.y].manneke_van_ons;
            const ObjectEn hunne = Arena_Array[midden.x][midden.y].manneke_van_hen;
            if (onze != NO_EL)
                Afstand_Tot_Pos(temp1, temp2, 98, 0, GHOST, NO_EL, onze);
            else if (hunne != NO_EL)
                Afstand_Tot_Pos(temp1, temp2, 98, 0, GHOST, hunne, NO_EL);
            lijst = Ga_Naar_Richting(prop_lokaal, midden.x, midden.y, lijst);
        } else {
            lijst = verder(midden);
        }
    } else if (Afstand(eter) > temp3) {
        // Bodyguard.
        lijst = Ga_Naar_Richting(prop_lokaal, eter.x, eter.y, lijst);
    } else {
        lijst = verder(eter);
    }
    return Print(lijst, prop, HUNTER);
}

// --- Explorer ------------------------------------------------------------------------------

MoveRc* FenzolaExplorer(PropRc prop, ViewRc* view) {
    Begin_Aanroep();
    Onthoud_View(view, prop);
    // Set before the search, so that without a train the walk towards a bonus starts from the
    // explorer's own cell.
    temp1 = prop.pos.x;
    temp2 = prop.pos.y;
    temp3 = prop.nbrMoves;
    Verzamel(prop, EXPLORER);
    // 0 after InitFenzola and 2 from the first Begin_Beurt on, so the trace appears once an eater
    // has been called.
    if (print.explorer > 0) {
        WrStr(" (#combinaties:");
        WrCard(temp, 0);
        WrStr(",  #bonussen op beste weg:");
        WrCard(hoogste_aantal_bonussen_in_1_stap, 0);
        WrStr(")");
    }
    DisposeView(view);
    // Index 0 is the explorer's own cell, so the train has a target only if index 1 is filled.
    MoveRc* lijst = maxi_bonus_treintje[1].x != 0 ? Coordinaten_Naar_Moves(2) : nullptr;
    lijst = Ga_Naar_Bonus_Richting(lijst, EXPLORER);
    return AfMetAntiGhost(lijst, prop, EXPLORER);
}

void KWInitSimples(CampEn, StringAr) {}
void KWEndSimples(bool) {}

void InitFenzola(TeamRc& team) {
    std::memset(static_cast<void*>(&Arena_Array), 0, sizeof Arena_Array);
    kamp = {};
    LeegTreinen();
    temp1 = temp2 = temp3 = 0;
    temp = 0;
    hoogste_aantal_bonussen_in_1_stap = 0;
    heb_2_appels = false;
    print = {};
    aantal_appels_dat_we_meenemen = 0;
    hoogste_aantal_appels_in_1_stap = 0;
    terugtrek_kamp = {0, 0};
    ghostteller = 0;
    // Also forgets the kept search results; otherwise the next call would write the old distances
    // back into the table just cleared.
    InitAlgemeen();

    team.name = MakeString("Fenzola");
    team.players[EATER] = FenzolaEater;
    team.players[GHOST] = FenzolaGhost;
    team.players[HUNTER] = FenzolaHunter;
    team.players[EXPLORER] = FenzolaExplorer;
    team.initTeam = KWInitSimples;
    team.endTeam = KWEndSimples;
}

}  // namespace fenzola

/*
 * Computes walking distances, danger zones, chains of targets and routes, each time afresh from
 * the shared table Arena_Array. Nearly all of it rests on Afstand_Tot_Pos, which leaves its
 * distances in tijdelijk; the next search overwrites them, so they must be read before another one
 * runs. Explorer_Rec and Om_ter_meeste_appels_Vangen leave their longest chain in
 * maxi_bonus_treintje, which Coordinaten_Naar_Moves turns into a move list through Begin_Moves.
 * Beste_View and Ghost_Redding read the danger flags that Zet_Spoken_Uit sets, so those must match
 * the pieces on the table by then.
 */
#include "tests/teams/fenzola/FenzolaOracle.h"

#include "support/Console.h"
#include "teams/fenzola/algemeen.h"

namespace fenzola::oracle {

namespace {

// x is the row and y the column. Nothing is checked here: callers ask IsWall first and skip a
// walled side.
PosRc Naast(CARDINAL x, CARDINAL y, DirEn dir) {
    switch (dir) {
        case UP: return {x - 1, y};
        case RIGHT: return {x, y + 1};
        case DOWN: return {x + 1, y};
        default: return {x, y - 1};
    }
}

Array_Record& Cel(PosRc p) { return Arena_Array[p.x][p.y]; }

// Started with stap 1 on the piece's own cell, this marks cells up to 5 steps away. An occupied
// neighbour is neither marked nor passed. Cells can be visited again along other paths; only the
// step limit ends the recursion.
void Radius(CARDINAL ver, CARDINAL hor, CARDINAL stap, ObjectEn soort) {
    if (soort == GHOST) Arena_Array[ver][hor].kan_door_spook_gepakt_worden = true;
    if (soort == HUNTER) Arena_Array[ver][hor].kan_door_hunter_gepakt_worden = true;
    if (stap >= 6) return;
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
        if (IsWall({ver, hor}, dir)) continue;
        const PosRc b = Naast(ver, hor, dir);
        if (Cel(b).manneke_van_ons == NO_EL && Cel(b).manneke_van_hen == NO_EL) Radius(b.x, b.y, stap + 1, soort);
    }
}

// Hangs the new leg on the tail and returns the head. A leg without moves is null and leaves the
// train as it was.
MoveRc* Meer_Moves(CARDINAL x1, CARDINAL y1, CARDINAL x2, CARDINAL y2, MoveRc* trein) {
    if (trein == nullptr) return Begin_Moves(x1, y1, x2, y2);
    MoveRc* m = trein;
    while (m->next != nullptr) m = m->next;
    m->next = Begin_Moves(x1, y1, x2, y2);
    return trein;
}

bool IsDoel(CARDINAL x, CARDINAL y, ObjectEn soort) {
    const Array_Record& c = Arena_Array[x][y];
    if (soort == EATER) return c.appel;
    if (soort == EXPLORER) return c.bonus;
    if (soort == HUNTER) return c.manneke_van_hen == GHOST;
    return false;
}

}  // namespace

void Afstand_Tot_Pos(CARDINAL ver, CARDINAL hor, CARDINAL maxstappen, CARDINAL stap, ObjectEn hen1, ObjectEn hen2,
                     ObjectEn ons) {
    // Only the outer call resets the table; the recursion comes back with stap 1 or more. Cells
    // that stay at 99 were not reached.
    if (stap == 0) {
        for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT + 1; ++x) {
            for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH + 1; ++y) {
                Array_Record& c = Arena_Array[x][y];
                c.tijdelijk = 99;
                c.hier_niet_gaan_staan = false;
                if (c.manneke_van_ons != NO_EL && c.manneke_van_ons != ons) c.hier_niet_gaan_staan = true;
                // An enemy piece has the last word on its cell: hen1 and hen2 can be walked
                // through, the others block. With NO_EL for both, every enemy blocks.
                if (c.manneke_van_hen != NO_EL)
                    c.hier_niet_gaan_staan = !(c.manneke_van_hen == hen1 || c.manneke_van_hen == hen2);
            }
        }
    }
    Arena_Array[ver][hor].tijdelijk = stap;
    // The enemy corners are closed to every search, whoever stands there. This has to follow the
    // reset, which would open them again.
    Cel(kamp.hen.links).hier_niet_gaan_staan = true;
    Cel(kamp.hen.rechts).hier_niet_gaan_staan = true;
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
        if (IsWall({ver, hor}, dir)) continue;
        const PosRc b = Naast(ver, hor, dir);
        // The neighbour would get stap + 1, so it is entered when that is no worse than what it
        // holds. A cell holding 5 is entered again from stap 3 or 4, but not from 5; this lets a
        // shorter path correct a longer one found first.
        if (!Cel(b).hier_niet_gaan_staan && stap < maxstappen && stap < Cel(b).tijdelijk)
            Afstand_Tot_Pos(b.x, b.y, maxstappen, stap + 1, hen1, hen2, ons);
    }
}

void Zet_Spoken_Uit() {
    // Clearing needs its own pass: a radius also reaches cells further on in the scan, whose marks
    // would otherwise be wiped.
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x)
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y)
            Arena_Array[x][y].kan_door_spook_gepakt_worden = Arena_Array[x][y].kan_door_hunter_gepakt_worden = false;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            if (Arena_Array[x][y].manneke_van_hen == GHOST) Radius(x, y, 1, GHOST);
            if (Arena_Array[x][y].manneke_van_hen == HUNTER) Radius(x, y, 1, HUNTER);
        }
    }
}

PosRc Beste_View(PropRc prop, ObjectEn soort) {
    Afstand_Tot_Pos(prop.pos.x, prop.pos.y, prop.nbrMoves, 0, NO_EL, NO_EL, NO_EL);
    PosRc beste = prop.pos;
    CARDINAL hoogste = 0;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            Array_Record& c = Arena_Array[x][y];
            const bool veilig = soort == GHOST ? !c.kan_door_hunter_gepakt_worden : !c.kan_door_spook_gepakt_worden;
            c.oudheid = 0;
            if (c.tijdelijk <= prop.nbrMoves && !c.mijn && veilig)
                for (CARDINAL i = 1; i <= MAX_ARENA_HEIGHT; ++i)
                    for (CARDINAL j = 1; j <= MAX_ARENA_WIDTH; ++j)
                        if (IsInView({x, y}, {i, j})) c.oudheid += Arena_Array[i][j].oud;
            // Strictly greater, so the first cell in row order wins a tie, and the player stays
            // put when no cell scores above 0.
            if (c.oudheid > hoogste) {
                hoogste = c.oudheid;
                beste = {x, y};
            }
        }
    }
    return beste;
}

MoveRc* Begin_Moves(CARDINAL posx1, CARDINAL posy1, CARDINAL posx2, CARDINAL posy2) {
    // A piece of ours left here would block the start and keep it at 99. The pieces are not put
    // back, so the table stays changed after the call.
    Arena_Array[posx1][posy1].manneke_van_ons = NO_EL;
    Arena_Array[posx2][posy2].manneke_van_hen = NO_EL;
    if (posx1 == posx2 && posy1 == posy2) return nullptr;
    // Measured from the target, so tijdelijk is the distance still to go: from a cell with 3 the
    // route steps to a neighbour with 2, then 1, then 0.
    Afstand_Tot_Pos(posx2, posy2, 8, 0, NO_EL, NO_EL, NO_EL);
    for (DirEn dir : {DOWN, LEFT, UP, RIGHT}) {
        if (IsWall({posx1, posy1}, dir)) continue;
        const PosRc b = Naast(posx1, posy1, dir);
        if (Cel(b).tijdelijk == Arena_Array[posx1][posy1].tijdelijk - 1) {
            MoveRc* m = new MoveRc{dir, false, UP, nullptr};
            m->next = Begin_Moves(b.x, b.y, posx2, posy2);
            return m;
        }
    }
    // Reached when the target is more than 8 steps away or cut off: the start then holds 99 and no
    // neighbour holds 98.
    WrStr("!!!! FOUTJE IN  BM :");
    WrCard(posx1, 0);
    WrStr(",");
    WrCard(posy1, 0);
    WrStr("-");
    WrCard(posx2, 0);
    WrStr(",");
    WrCard(posy2, 0);
    WrLn();
    return nullptr;
}

MoveRc* Coordinaten_Naar_Moves(CARDINAL el) {
    Treintje& t = maxi_bonus_treintje;
    MoveRc* lijst = nullptr;
    if (t[1].x != 0) lijst = Begin_Moves(t[0].x, t[0].y, t[1].x, t[1].y);
    for (CARDINAL k = 1; k <= 10; ++k) Cel(t[k]).bonus = false;
    CARDINAL k = 2;
    // Row 0 ends the train. With entries 1 to 3 filled, k stops at 4 and t[k - 1] is the last cell
    // visited.
    while (k <= 10 && t[k].x != 0) {
        lijst = Meer_Moves(t[k - 1].x, t[k - 1].y, t[k].x, t[k].y, lijst);
        ++k;
    }
    if (el == 1) {
        const PosRc last = t[1].x != 0 ? t[k - 1] : t[0];
        temp1 = last.x;
        temp2 = last.y;
        const CARDINAL d = Cel(last).tijdelijk;
        temp3 = d > temp3 ? 0 : temp3 - d;
    }
    return lijst;
}

// Every cell of rows 1..10 and columns 1..20, whatever arena the team knows; a train holds
// entries 0..10.
void Explorer_Rec(CARDINAL stap, PropRc prop, ObjectEn soort) {
    if (stap > TREIN_LENGTE) return;
    const PosRc pos0 = prop.pos;
    const CARDINAL moves0 = prop.nbrMoves;
    bool linksDichter = false;
    if (soort == EATER) {
        // The nearer home corner is chosen once per level, from the position at its start, before
        // the searches below replace these distances.
        Afstand_Tot_Pos(prop.pos.x, prop.pos.y, 8, 0, NO_EL, NO_EL, NO_EL);
        linksDichter = Cel(kamp.ons.links).tijdelijk < Cel(kamp.ons.rechts).tijdelijk;
    }
    for (CARDINAL i = 1; i <= glim::MAX_ARENA_HEIGHT; ++i) {
        for (CARDINAL j = 1; j <= glim::MAX_ARENA_WIDTH; ++j) {
            prop.pos = pos0;
            prop.nbrMoves = moves0;
            CARDINAL terug = 0;
            if (soort == EATER) {
                const PosRc hoek = linksDichter ? kamp.ons.links : kamp.ons.rechts;
                Afstand_Tot_Pos(hoek.x, hoek.y, prop.nbrMoves, 0, NO_EL, NO_EL, NO_EL);
                terug = Arena_Array[i][j].tijdelijk;
            }
            // Repeated for every cell, because the corner search and the deeper levels overwrite
            // tijdelijk. A hunter may walk through ghosts, since they are its prey.
            Afstand_Tot_Pos(prop.pos.x, prop.pos.y, 8, 0, soort == HUNTER ? GHOST : NO_EL, NO_EL, NO_EL);
            const CARDINAL d = Arena_Array[i][j].tijdelijk;
            // An eater must also be able to get home: with 6 moves, an apple at 2 steps and 4 from
            // the corner is accepted, one 5 from the corner is not.
            if (prop.nbrMoves >= d + terug && IsDoel(i, j, soort)) {
                if (soort == EXPLORER) ++temp;
                bonus_treintje[stap] = {i, j};
                prop.nbrMoves -= d;
                prop.pos = {i, j};
                // The target is taken off the table so that deeper levels cannot count it twice,
                // and put back after the recursion.
                if (soort == EATER) Arena_Array[i][j].appel = false;
                if (soort == EXPLORER) Arena_Array[i][j].bonus = false;
                if (soort == HUNTER) Arena_Array[i][j].manneke_van_hen = NO_EL;
                // Only a longer chain replaces the best one, so the first of equal length stays.
                // Nothing here resets this counter between searches.
                if (stap > hoogste_aantal_bonussen_in_1_stap) {
                    hoogste_aantal_bonussen_in_1_stap = stap;
                    temp1 = i;
                    temp2 = j;
                    temp3 = prop.nbrMoves;
                    maxi_bonus_treintje = bonus_treintje;
                }
                Explorer_Rec(stap + 1, prop, soort);
                if (soort == EATER) Arena_Array[i][j].appel = true;
                if (soort == EXPLORER) Arena_Array[i][j].bonus = true;
                if (soort == HUNTER) Arena_Array[i][j].manneke_van_hen = GHOST;
            }
        }
    }
    // Deeper levels set the flags with some ghosts removed; the outermost level comes last and
    // sets them with all ghosts back.
    if (soort == HUNTER) Zet_Spoken_Uit();
}

void Om_ter_meeste_appels_Vangen(CARDINAL x, CARDINAL y, CARDINAL stap, PropRc prop) {
    const CARDINAL x0 = x, y0 = y, m0 = prop.nbrMoves;
    for (CARDINAL i = 1; i <= MAX_ARENA_HEIGHT; ++i) {
        for (CARDINAL j = 1; j <= MAX_ARENA_WIDTH; ++j) {
            x = x0;
            y = y0;
            prop.nbrMoves = m0;
            // Distances must be measured again from this level's start, as the recursion left
            // those of a later apple.
            Afstand_Tot_Pos(x, y, 8, 0, NO_EL, NO_EL, NO_EL);
            if (Arena_Array[i][j].appel && Arena_Array[i][j].tijdelijk <= prop.nbrMoves) {
                ++temp;
                bonus_treintje[stap] = {i, j};
                prop.nbrMoves -= Arena_Array[i][j].tijdelijk;
                x = i;
                y = j;
                Arena_Array[i][j].appel = false;
                if (stap > hoogste_aantal_appels_in_1_stap) {
                    hoogste_aantal_appels_in_1_stap = stap;
                    maxi_bonus_treintje = bonus_treintje;
                }
                Om_ter_meeste_appels_Vangen(i, j, stap + 1, prop);
                Arena_Array[i][j].appel = true;
            }
        }
    }
}

PosRc Ghost_Redding(const PropRc& prop) {
    PosRc beste = prop.pos;
    CARDINAL afstand = 1;
    for (CARDINAL gx = 1; gx <= MAX_ARENA_HEIGHT; ++gx) {
        for (CARDINAL gy = 1; gy <= MAX_ARENA_WIDTH; ++gy) {
            if (Arena_Array[gx][gy].manneke_van_hen != GHOST) continue;
            // Our eater and their eater and explorer do not block the ghost here, so the eater's
            // cell can receive a distance.
            Afstand_Tot_Pos(gx, gy, 5, 0, EXPLORER, EATER, EATER);
            for (CARDINAL ex = 1; ex <= MAX_ARENA_HEIGHT; ++ex) {
                for (CARDINAL ey = 1; ey <= MAX_ARENA_WIDTH; ++ey) {
                    if (Arena_Array[ex][ey].manneke_van_ons != EATER || Arena_Array[ex][ey].tijdelijk >= 6) continue;
                    GiveComment("Eater in problemen...");
                    afstand = Arena_Array[ex][ey].tijdelijk;
                    for (CARDINAL vx = 1; vx <= MAX_ARENA_HEIGHT; ++vx) {
                        for (CARDINAL vy = 1; vy <= MAX_ARENA_WIDTH; ++vy) {
                            Array_Record& v = Arena_Array[vx][vy];
                            // Occupied cells are skipped, also because clearing the trial ghost
                            // below would erase a real piece.
                            if (v.manneke_van_ons != NO_EL || v.manneke_van_hen != NO_EL) continue;
                            Afstand_Tot_Pos(prop.pos.x, prop.pos.y, 5, 0, EATER, EXPLORER, NO_EL);
                            if (v.tijdelijk > prop.nbrMoves) continue;
                            v.manneke_van_ons = GHOST;
                            // The search for our own reach replaced the ghost's distances, so they
                            // are measured again with the trial ghost in the way. If the eater was
                            // at 3 and the detour takes 5, the cell is kept; one that leaves the
                            // eater at 99 beats it.
                            Afstand_Tot_Pos(gx, gy, 5, 0, EXPLORER, EATER, EATER);
                            if (Arena_Array[ex][ey].tijdelijk > afstand && !v.kan_door_hunter_gepakt_worden) {
                                afstand = Arena_Array[ex][ey].tijdelijk;
                                beste = {vx, vy};
                            }
                            v.manneke_van_ons = NO_EL;
                        }
                    }
                }
            }
        }
    }
    return beste;
}

}  // namespace fenzola::oracle

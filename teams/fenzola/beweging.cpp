// beweging: move lists from the distances of the cell table.
#include "teams/fenzola/beweging.h"

#include <algorithm>
#include <vector>

#include "support/Console.h"
#include "teams/fenzola/algemeen.h"

namespace fenzola {

namespace {

MoveRc* NieuweMove(DirEn dir) { return new MoveRc{dir, false, UP, nullptr}; }

// One step of a walk along a move list; FALSE when it would leave the arena (a list planned on
// the other camp's corners when both camps share this team's state can do that).
bool StapVerder(PosRc& pos, DirEn dir) {
    const PosRc volgende = Buur(pos.x, pos.y, dir);
    if (!IsInArena(volgende)) return false;
    pos = volgende;
    return true;
}

// The neighbour of `pos` one step nearer the origin of the latest search, in the order DOWN,
// LEFT, UP, RIGHT; FALSE when none is.
bool StapTerug(PosRc& pos, DirEn* richting = nullptr) {
    const CARDINAL d = Afstand(pos);
    for (DirEn dir : TERUG) {
        if (Muur(pos.x, pos.y, dir)) continue;
        const PosRc b = Buur(pos.x, pos.y, dir);
        if (Afstand(b) == d - 1) {
            pos = b;
            if (richting != nullptr) *richting = dir;
            return true;
        }
    }
    return false;
}

inline bool OpTabel(CARDINAL x, CARDINAL y) { return x < TABEL_GROOTTE && y < TABEL_GROOTTE; }

void NeemDoelWeg(CARDINAL x, CARDINAL y, ObjectEn soort) {
    switch (soort) {
        case EATER: Arena_Array[x][y].appel = false; break;
        case EXPLORER: Arena_Array[x][y].bonus = false; break;
        case HUNTER: Zet_Hen(x, y, NO_EL); break;
        default: break;
    }
}

void ZetDoelTerug(CARDINAL x, CARDINAL y, ObjectEn soort) {
    switch (soort) {
        case EATER: Arena_Array[x][y].appel = true; break;
        case EXPLORER: Arena_Array[x][y].bonus = true; break;
        case HUNTER: Zet_Hen(x, y, GHOST); break;
        default: break;
    }
}

}  // namespace

void DisposeMoves(MoveRc* trein) {
    while (trein != nullptr) {
        MoveRc* volgende = trein->next;
        delete trein;
        trein = volgende;
    }
}

bool Is_Doel(CARDINAL x, CARDINAL y, ObjectEn soort) {
    const Array_Record& cel = Arena_Array[x][y];
    switch (soort) {
        case EATER: return cel.appel;
        case EXPLORER: return cel.bonus;
        case HUNTER: return cel.manneke_van_hen == GHOST;
        case GHOST: return cel.manneke_van_hen == EATER || cel.manneke_van_hen == EXPLORER;
        default: return false;
    }
}

// A shortest path from cell 1 to cell 2 along the distances towards cell 2. The search towards
// cell 2 is repeated before every step, as the path is traced one cell at a time.
MoveRc* Begin_Moves(CARDINAL posx1, CARDINAL posy1, CARDINAL posx2, CARDINAL posy2) {
    MoveRc* kop = nullptr;
    MoveRc** staart = &kop;
    PosRc pos{posx1, posy1};
    for (;;) {
        if (OpTabel(pos.x, pos.y)) Zet_Ons(pos.x, pos.y, NO_EL);
        if (OpTabel(posx2, posy2)) Zet_Hen(posx2, posy2, NO_EL);
        if (pos.x == posx2 && pos.y == posy2) break;
        Afstand_Tot_Pos(posx2, posy2, 8, 0, NO_EL, NO_EL, NO_EL);
        DirEn dir = UP;
        const PosRc van = pos;
        if (!StapTerug(pos, &dir)) {
            WrStr("!!!! FOUTJE IN  BM :");
            WrCard(van.x, 0);
            WrStr(",");
            WrCard(van.y, 0);
            WrStr("-");
            WrCard(posx2, 0);
            WrStr(",");
            WrCard(posy2, 0);
            WrLn();
            break;
        }
        *staart = NieuweMove(dir);
        staart = &(*staart)->next;
    }
    return kop;
}

// On an empty `trein` the path alone is the result (the team does not rely on that case).
MoveRc* Meer_Moves(CARDINAL posx1, CARDINAL posy1, CARDINAL posx2, CARDINAL posy2, MoveRc* trein) {
    if (trein == nullptr) return Begin_Moves(posx1, posy1, posx2, posy2);
    MoveRc* laatste = trein;
    while (laatste->next != nullptr) laatste = laatste->next;
    laatste->next = Begin_Moves(posx1, posy1, posx2, posy2);
    return trein;
}

MoveRc* Ga_Naar_Richting(const PropRc& prop, CARDINAL doel_x, CARDINAL doel_y, MoveRc* trein) {
    PosRc cel{doel_x, doel_y};
    // At most 100 steps back; where no neighbour is one nearer, stepping back stays where it is.
    for (int n = 0; n < 100 && Afstand(cel) > prop.nbrMoves; ++n)
        if (!StapTerug(cel)) break;
    if (trein != nullptr) return Meer_Moves(prop.pos.x, prop.pos.y, cel.x, cel.y, trein);
    return Begin_Moves(prop.pos.x, prop.pos.y, cel.x, cel.y);
}

MoveRc* Coordinaten_Naar_Moves(CARDINAL el) {
    Treintje& t = maxi_bonus_treintje;
    MoveRc* lijst = nullptr;
    if (t[1].x != 0) lijst = Begin_Moves(t[0].x, t[0].y, t[1].x, t[1].y);
    for (CARDINAL k = 1; k <= TREIN_LENGTE; ++k) Arena_Array[t[k].x][t[k].y].bonus = false;
    CARDINAL laatste = t[1].x != 0 ? 1 : 0;
    for (CARDINAL k = 2; k <= TREIN_LENGTE && t[k].x != 0; ++k) {
        lijst = Meer_Moves(t[k - 1].x, t[k - 1].y, t[k].x, t[k].y, lijst);
        laatste = k;
    }
    if (el == 1) {
        temp1 = t[laatste].x;
        temp2 = t[laatste].y;
        // The steps left cannot go below 0 (an unsigned count in the table's own terms).
        const CARDINAL d = Afstand(t[laatste]);
        temp3 = d > temp3 ? 0 : temp3 - d;
    }
    return lijst;
}

namespace {

// Whether the collection search running now may leave out trains that cannot reach a new
// maximum; set by its first step for the whole search (see Explorer_Rec).
bool gAlleenNieuwMaximum = false;

// At most how many targets a train standing at `pos` with `moves` steps left can still take: a
// target counts when the search from the train's cell, or from another target (the only cells
// a train ever stands on), reaches it within those steps, since the steps only go down on the
// way. Its searches leave nothing behind only while gAlleenNieuwMaximum holds.
CARDINAL Nog_Te_Nemen(PosRc pos, CARDINAL moves, ObjectEn soort, ObjectEn hen1) {
    std::vector<PosRc> doelen;
    for (CARDINAL i = 1; i <= glim::MAX_ARENA_HEIGHT; ++i)
        for (CARDINAL j = 1; j <= glim::MAX_ARENA_WIDTH; ++j)
            if (Is_Doel(i, j, soort)) doelen.push_back({i, j});
    std::vector<bool> bereikbaar(doelen.size(), false);
    auto zoek = [&](PosRc van, std::size_t zelf) {
        Afstand_Tot_Pos(van.x, van.y, 8, 0, hen1, NO_EL, NO_EL);
        for (std::size_t k = 0; k < doelen.size(); ++k)
            if (k != zelf && Afstand(doelen[k]) <= moves) bereikbaar[k] = true;
    };
    zoek(pos, doelen.size());
    for (std::size_t k = 0; k < doelen.size(); ++k) zoek(doelen[k], k);
    return static_cast<CARDINAL>(std::count(bereikbaar.begin(), bereikbaar.end(), true));
}

}  // namespace

// Depth-first over the targets of the caller's kind: the train that takes the most in one turn.
// Every cell of rows 1..10 and columns 1..20 is tried, whatever arena the team knows; before our
// eater has told the team the arena's size the table holds no distances, and targets in view
// lie at distance 0 from anywhere.
//
// Speed, with the literal outcome. Where every search leaves a table that depends on that search
// alone (kept results, or a table holding 0 outside the region a search resets), only the last
// search tried shows afterwards, and that is always the one for the last cell: a cell without a
// target is passed over then. On such a table, where moreover the count of cells tried does not
// show (it shows only in the explorer's line once the team knows the arena), a step whose trains
// cannot reach a new maximum tries only the last cell; without that bound the trains through
// targets at distance 0 would run through every order of them. (What such a step would leave in
// the train under construction is never read: every search starts with it cleared, and a new
// maximum copies only entries it wrote.)
void Explorer_Rec(CARDINAL stap, PropRc prop, ObjectEn soort) {
    if (stap > TREIN_LENGTE) return;  // the train is full (steps run out well before that)
    const PosRc pos0 = prop.pos;
    const CARDINAL moves0 = prop.nbrMoves;
    PosRc hoek{0, 0};
    if (soort == EATER) {
        Afstand_Tot_Pos(pos0.x, pos0.y, 8, 0, NO_EL, NO_EL, NO_EL);
        hoek = Afstand(kamp.ons.links) < Afstand(kamp.ons.rechts) ? kamp.ons.links : kamp.ons.rechts;
    }
    const ObjectEn hen1 = soort == HUNTER ? GHOST : NO_EL;
    const bool kept = Afstanden_Snel(pos0.x, pos0.y) && (soort != EATER || Afstanden_Snel(hoek.x, hoek.y));
    const bool zonderGeheugen = kept || Afstanden_Zonder_Geheugen();
    // With kept results the targets lie at distance 1 or more from each other, so the steps
    // bound the trains already and the bound would only add searches.
    if (stap == 1) gAlleenNieuwMaximum = !kept && zonderGeheugen && (soort != EXPLORER || print.explorer == 0);
    constexpr CARDINAL ONBEKEND = TREIN_LENGTE + 1;
    CARDINAL nogTeNemen = ONBEKEND;  // computed once this step can no longer gain for certain
    for (CARDINAL i = 1; i <= glim::MAX_ARENA_HEIGHT; ++i) {
        for (CARDINAL j = 1; j <= glim::MAX_ARENA_WIDTH; ++j) {
            const bool laatste = i == glim::MAX_ARENA_HEIGHT && j == glim::MAX_ARENA_WIDTH;
            if (!laatste) {
                if (zonderGeheugen && !Is_Doel(i, j, soort)) continue;
                if (gAlleenNieuwMaximum && hoogste_aantal_bonussen_in_1_stap >= stap) {
                    if (nogTeNemen == ONBEKEND)
                        nogTeNemen = std::min(Nog_Te_Nemen(pos0, moves0, soort, hen1), TREIN_LENGTE + 1 - stap);
                    if (stap - 1 + nogTeNemen <= hoogste_aantal_bonussen_in_1_stap) continue;
                }
            }
            prop.pos = pos0;
            prop.nbrMoves = moves0;
            CARDINAL terug = 0;
            if (soort == EATER) {
                Afstand_Tot_Pos(hoek.x, hoek.y, prop.nbrMoves, 0, NO_EL, NO_EL, NO_EL);
                terug = Afstand(i, j);
            }
            Afstand_Tot_Pos(prop.pos.x, prop.pos.y, 8, 0, hen1, NO_EL, NO_EL);
            const CARDINAL d = Afstand(i, j);
            if (!(prop.nbrMoves >= d + terug && Is_Doel(i, j, soort))) continue;
            if (soort == EXPLORER) ++temp;
            bonus_treintje[stap] = {i, j};
            prop.nbrMoves -= d;
            prop.pos = {i, j};
            NeemDoelWeg(i, j, soort);
            if (stap > hoogste_aantal_bonussen_in_1_stap) {
                hoogste_aantal_bonussen_in_1_stap = stap;
                temp1 = i;
                temp2 = j;
                temp3 = prop.nbrMoves;
                maxi_bonus_treintje = bonus_treintje;
            }
            Explorer_Rec(stap + 1, prop, soort);
            ZetDoelTerug(i, j, soort);
        }
    }
    if (soort == HUNTER) Zet_Spoken_Uit();
}

MoveRc* Ga_Naar_Bonus_Richting(MoveRc* trein, ObjectEn soort) {
    ObjectEn hen1 = NO_EL, hen2 = NO_EL;
    if (soort == HUNTER) hen1 = GHOST;
    if (soort == GHOST) {
        hen1 = EATER;
        hen2 = EXPLORER;
    }
    Afstand_Tot_Pos(temp1, temp2, 30, 0, hen1, hen2, NO_EL);
    if (temp3 != 0) {
        // The first cell in row-major order at the smallest distance up to 30.
        PosRc doel{0, 0};
        CARDINAL beste = 31;
        for (CARDINAL i = 1; i <= glim::MAX_ARENA_HEIGHT; ++i) {
            for (CARDINAL j = 1; j <= glim::MAX_ARENA_WIDTH; ++j) {
                const CARDINAL d = Afstand(i, j);
                if (d < beste && Is_Doel(i, j, soort)) {
                    beste = d;
                    doel = {i, j};
                }
            }
        }
        if (beste <= 30) {
            // Where no neighbour is one nearer (a distance the table kept from an earlier
            // search), stepping back ends instead of trying for ever.
            while (Afstand(doel) > temp3)
                if (!StapTerug(doel)) break;
            if (trein != nullptr) return Meer_Moves(temp1, temp2, doel.x, doel.y, trein);
            return Begin_Moves(temp1, temp2, doel.x, doel.y);
        }
    }
    if (soort == GHOST) {
        for (const PosRc hoek : {kamp.hen.links, kamp.hen.rechts}) {
            const ObjectEn daar = Arena_Array[hoek.x][hoek.y].manneke_van_hen;
            if (daar != EATER && daar != EXPLORER) continue;
            Afstand_Tot_Pos(temp1, temp2, 98, 0, EATER, EXPLORER, NO_EL);
            Zet_Afstand(temp1, temp2, 0);
            Zet_Afstand_Op_Pos(hoek.x, hoek.y);
            // The walk starts where the search did, with a ghost's five steps.
            PropRc vanaf{};
            vanaf.pos = {temp1, temp2};
            vanaf.nbrMoves = 5;
            return Ga_Naar_Richting(vanaf, hoek.x, hoek.y, trein);
        }
    }
    return trein;
}

MoveRc* Anti_Ghost(MoveRc* trein, CARDINAL x, CARDINAL y, CARDINAL nbrMoves, ObjectEn soort) {
    maxi_bonus_treintje2 = maxi_bonus_treintje;
    if (soort == EXPLORER || soort == EATER) {
        for (CARDINAL k = 1; k <= TREIN_LENGTE && maxi_bonus_treintje2[k].x != 0; ++k)
            Arena_Array[maxi_bonus_treintje2[k].x][maxi_bonus_treintje2[k].y].hier_stond_een_bonus = true;
    }

    // The path as cells: at most its first 10 moves, ending at the arena's edge.
    Treintje& t = maxi_bonus_treintje;
    t.fill({0, 0});
    t[0] = {x, y};
    CARDINAL c = 0;
    PosRc pos{x, y};
    for (const MoveRc* m = trein; m != nullptr && c < TREIN_LENGTE; m = m->next) {
        if (!StapVerder(pos, m->dir)) break;
        t[++c] = pos;
    }
    DisposeMoves(trein);

    const bool spoor = print.explorer > 0;
    const PosRc links = kamp.ons.links, rechts = kamp.ons.rechts;
    bool weggekapt = false;
    while (c > 0) {
        const PosRc p = t[c];
        const Array_Record& cel = Arena_Array[p.x][p.y];
        bool gevaarlijk = false;
        switch (soort) {
            case EATER: case HUNTER: case EXPLORER:
                gevaarlijk = cel.kan_door_spook_gepakt_worden && !cel.hier_stond_een_bonus &&
                             ((p.x != links.x && p.y != links.y) || (p.x != rechts.x && p.y != rechts.y));
                break;
            case GHOST: gevaarlijk = cel.kan_door_hunter_gepakt_worden; break;
            case NO_EL: gevaarlijk = cel.mijn; break;
            default: break;
        }
        if (!gevaarlijk) break;
        if (spoor && !weggekapt) WrStr(" (Weggekapt:");
        if (soort == NO_EL) WrStr(" MIJN:");
        if (spoor) {
            WrCard(p.x, 0);
            WrStr(",");
            WrCard(p.y, 0);
            WrStr("-");
        }
        weggekapt = true;
        t[c] = {0, 0};
        --c;
    }
    // The closing parenthesis belongs to the trace's opening one.
    if (weggekapt && spoor) WrStr(") ");

    if (c != (soort == EXPLORER ? 6u : 5u)) {
        PropRc vanaf{};
        vanaf.pos = t[c];
        vanaf.nbrMoves = c >= nbrMoves ? 0 : nbrMoves - c;
        const PosRc uitkijk = Beste_View(vanaf, soort);
        if (t[1].x != 0) return Meer_Moves(t[c].x, t[c].y, uitkijk.x, uitkijk.y, Coordinaten_Naar_Moves(2));
        return Begin_Moves(t[c].x, t[c].y, uitkijk.x, uitkijk.y);
    }
    return t[1].x != 0 ? Coordinaten_Naar_Moves(2) : nullptr;
}

MoveRc* Print(MoveRc* trein, const PropRc& prop, ObjectEn soort) {
    trein = Anti_Ghost(trein, prop.pos.x, prop.pos.y, prop.nbrMoves, NO_EL);
    Zet_Ons(prop.pos.x, prop.pos.y, NO_EL);
    PosRc pos = prop.pos;
    for (const MoveRc* m = trein; m != nullptr; m = m->next) {
        if (!StapVerder(pos, m->dir)) break;
        Array_Record& cel = Arena_Array[pos.x][pos.y];
        switch (soort) {
            case EATER:
                if (pos == kamp.ons.rechts || pos == kamp.ons.links) heb_2_appels = false;
                cel.appel = false;
                break;
            case EXPLORER: cel.bonus = false; break;
            case HUNTER:
                if (cel.manneke_van_hen == GHOST) Zet_Hen(pos.x, pos.y, NO_EL);
                break;
            case GHOST:
                if (cel.manneke_van_hen == EATER || cel.manneke_van_hen == EXPLORER) Zet_Hen(pos.x, pos.y, NO_EL);
                break;
            default: break;
        }
    }
    Zet_Ons(pos.x, pos.y, soort);
    return trein;
}

}  // namespace fenzola

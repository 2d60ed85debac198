// algemeen: the cell table, step distances, danger zones and viewpoints.
#include "teams/fenzola/algemeen.h"

#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/GLIMEngine.h"

namespace fenzola {

CARDINAL MAX_ARENA_HEIGHT = 0;
CARDINAL MAX_ARENA_WIDTH = 0;
bool gBewaarResultaten = true;

namespace {

constexpr CARDINAL ONBEREIKT = 99;  // `tijdelijk` of a cell the search did not reach

// A search resets rows 0..H+1 and columns 0..W+1 of the table: at most this region.
constexpr CARDINAL RX = glim::MAX_ARENA_HEIGHT + 2;
constexpr CARDINAL RY = glim::MAX_ARENA_WIDTH + 2;
constexpr CARDINAL RCELLEN = RX * RY;
inline CARDINAL Vak(CARDINAL x, CARDINAL y) { return x * RY + y; }


// --- Walls and sight, as the engine has them during this call -------------------------------

CARDINAL gMuurH = 0, gMuurW = 0;  // the engine's arena size when the call began
bool gMuren[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1][4] = {};

constexpr CARDINAL NCEL = glim::MAX_ARENA_HEIGHT * glim::MAX_ARENA_WIDTH;
inline CARDINAL CelNr(PosRc p) { return (p.x - 1) * glim::MAX_ARENA_WIDTH + (p.y - 1); }
// Sight depends on the walls only; a row is filled the first time it is asked for and kept
// until a wall changes.
std::bitset<NCEL> gZichtRij[NCEL];
std::bitset<NCEL> gZichtGevuld;

inline bool InEchteArena(PosRc p) { return p.x >= 1 && p.x <= gMuurH && p.y >= 1 && p.y <= gMuurW; }

// --- Kept search results ---------------------------------------------------------------------

struct Zoekresultaat {
    std::uint32_t sleutel;      // origin, step limit and the kinds let through
    std::uint64_t merkHash;     // of `merken`
    CARDINAL merkVersie;        // marks version at which `merken` was last found equal
    std::uint8_t merken[RCELLEN];  // player marks of the region the search depended on
    std::uint8_t tij[RCELLEN];
    bool blok[RCELLEN];
};

std::vector<Zoekresultaat> gResultaten;
std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> gIndex;
constexpr std::size_t MAX_RESULTATEN = 4096;
int gHuidig = -1;                 // the result the table logically holds, -1: the table itself
CARDINAL gRegioH = 0, gRegioW = 0;  // the region of that result

CARDINAL gMerkVersie = 1;  // raised whenever a player mark changes
CARDINAL gFotoVersie = 0;
std::uint8_t gFoto[RCELLEN];
std::uint64_t gFotoHash = 0;

// Generation stamps of the cells a table search entered.
CARDINAL gBetreden[TABEL_GROOTTE][TABEL_GROOTTE];
CARDINAL gGeneratie = 0;

void VergeetZoekresultaten() {
    gResultaten.clear();
    gIndex.clear();
    gHuidig = -1;
}

inline bool InRegio(PosRc p) { return p.x <= MAX_ARENA_HEIGHT + 1 && p.y <= MAX_ARENA_WIDTH + 1; }

// Kept results serve while the team's region covers the engine's whole arena (then no search
// can read a cell outside the region it resets) and the searched origin and the blocked
// corners lie in that region. Otherwise every search runs on the table itself, exactly as
// the relaxation does, reading whatever earlier searches left outside the region.
}  // namespace

bool Afstanden_Snel(CARDINAL ver, CARDINAL hor) {
    return gBewaarResultaten && MAX_ARENA_HEIGHT <= glim::MAX_ARENA_HEIGHT && MAX_ARENA_WIDTH <= glim::MAX_ARENA_WIDTH &&
           MAX_ARENA_HEIGHT >= gMuurH && MAX_ARENA_WIDTH >= gMuurW && InRegio({ver, hor}) &&
           InRegio(kamp.hen.links) && InRegio(kamp.hen.rechts);
}

bool Afstanden_Zonder_Geheugen() {
    // A table search resets rows 0..H+1 and columns 0..W+1 of the team's arena and enters a
    // cell only when the cell holds more than the steps it is reached in: a cell outside that
    // region holding 0 is never entered, read beyond its 0, or changed (an origin there is set
    // to the 0 it holds).
    for (CARDINAL x = 1; x <= gMuurH; ++x)
        for (CARDINAL y = 1; y <= gMuurW; ++y)
            if ((x > MAX_ARENA_HEIGHT + 1 || y > MAX_ARENA_WIDTH + 1) && Arena_Array[x][y].tijdelijk != 0) return false;
    return true;
}

namespace {

// Whether a player of ours or theirs standing on a cell stops the search there.
inline bool Geblokkeerd(const Array_Record& cel, ObjectEn hen1, ObjectEn hen2, ObjectEn ons) {
    bool blok = false;
    if (cel.manneke_van_ons != NO_EL && cel.manneke_van_ons != ons) blok = true;
    if (cel.manneke_van_hen != NO_EL) blok = !(cel.manneke_van_hen == hen1 || cel.manneke_van_hen == hen2);
    return blok;
}

void NeemFoto() {
    if (gFotoVersie == gMerkVersie) return;
    std::uint64_t h = 1469598103934665603ull;
    for (CARDINAL i = 0; i < RCELLEN; ++i) gFoto[i] = 0;
    for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT + 1; ++x) {
        for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH + 1; ++y) {
            const Array_Record& cel = Arena_Array[x][y];
            gFoto[Vak(x, y)] = static_cast<std::uint8_t>(cel.manneke_van_ons | (cel.manneke_van_hen << 3));
        }
    }
    for (CARDINAL i = 0; i < RCELLEN; ++i) h = (h ^ gFoto[i]) * 1099511628211ull;
    gFotoHash = h;
    gFotoVersie = gMerkVersie;
}

// The search from (ver, hor) breadth-first into a new kept result.
void BerekenResultaat(Zoekresultaat& r, CARDINAL ver, CARDINAL hor, CARDINAL maxstappen, ObjectEn hen1,
                      ObjectEn hen2, ObjectEn ons) {
    for (CARDINAL i = 0; i < RCELLEN; ++i) {
        r.tij[i] = ONBEREIKT;
        r.blok[i] = false;
    }
    for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT + 1; ++x)
        for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH + 1; ++y)
            r.blok[Vak(x, y)] = Geblokkeerd(Arena_Array[x][y], hen1, hen2, ons);
    r.tij[Vak(ver, hor)] = 0;
    r.blok[Vak(kamp.hen.links.x, kamp.hen.links.y)] = true;
    r.blok[Vak(kamp.hen.rechts.x, kamp.hen.rechts.y)] = true;

    CARDINAL rij[RCELLEN];
    CARDINAL kop = 0, staart = 0;
    rij[staart++] = Vak(ver, hor);
    while (kop < staart) {
        const CARDINAL v = rij[kop++];
        const CARDINAL x = v / RY, y = v % RY;
        const CARDINAL stap = r.tij[v];
        if (stap >= maxstappen) continue;
        for (DirEn dir : KLOK) {
            if (Muur(x, y, dir)) continue;
            const PosRc b = Buur(x, y, dir);
            if (!InRegio(b)) continue;  // cannot happen: the region covers the arena
            const CARDINAL w = Vak(b.x, b.y);
            if (r.blok[w] || r.tij[w] != ONBEREIKT) continue;
            r.tij[w] = static_cast<std::uint8_t>(stap + 1);
            rij[staart++] = w;
        }
    }
}

// The search on the table itself: what the depth-first relaxation leaves behind, computed
// breadth-first. A cell is entered at the first (smallest) distance at which the relaxation
// could enter it, i.e. when that distance does not exceed the value it holds.
void ZoekInTabel(CARDINAL ver, CARDINAL hor, CARDINAL maxstappen, CARDINAL stap, ObjectEn hen1, ObjectEn hen2,
                 ObjectEn ons) {
    Schrijf_Afstanden_Vast();
    if (ver >= TABEL_GROOTTE || hor >= TABEL_GROOTTE) return;
    if (stap == 0) {
        const CARDINAL hmax = std::min<CARDINAL>(MAX_ARENA_HEIGHT + 1, TABEL_GROOTTE - 1);
        const CARDINAL wmax = std::min<CARDINAL>(MAX_ARENA_WIDTH + 1, TABEL_GROOTTE - 1);
        for (CARDINAL x = 0; x <= hmax; ++x) {
            for (CARDINAL y = 0; y <= wmax; ++y) {
                Array_Record& cel = Arena_Array[x][y];
                cel.tijdelijk = ONBEREIKT;
                cel.hier_niet_gaan_staan = Geblokkeerd(cel, hen1, hen2, ons);
            }
        }
    }
    Arena_Array[ver][hor].tijdelijk = stap;
    Arena_Array[kamp.hen.links.x][kamp.hen.links.y].hier_niet_gaan_staan = true;
    Arena_Array[kamp.hen.rechts.x][kamp.hen.rechts.y].hier_niet_gaan_staan = true;

    ++gGeneratie;
    std::vector<PosRc> rij;
    rij.reserve(256);
    rij.push_back({ver, hor});
    gBetreden[ver][hor] = gGeneratie;
    for (std::size_t kop = 0; kop < rij.size(); ++kop) {
        const PosRc c = rij[kop];
        const CARDINAL s = Arena_Array[c.x][c.y].tijdelijk;
        if (s >= maxstappen) continue;
        for (DirEn dir : KLOK) {
            if (Muur(c.x, c.y, dir)) continue;
            const PosRc b = Buur(c.x, c.y, dir);
            Array_Record& cel = Arena_Array[b.x][b.y];
            if (cel.hier_niet_gaan_staan || gBetreden[b.x][b.y] == gGeneratie || s + 1 > cel.tijdelijk) continue;
            cel.tijdelijk = s + 1;
            gBetreden[b.x][b.y] = gGeneratie;
            rij.push_back(b);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool Muur(CARDINAL x, CARDINAL y, DirEn dir) {
    if (x < 1 || x > gMuurH || y < 1 || y > gMuurW) return true;
    return gMuren[x][y][dir];
}

bool Zicht(PosRc a, PosRc b) {
    if (!gBewaarResultaten || !InEchteArena(a) || !InEchteArena(b)) return IsInView(a, b);  // the service reports it
    const CARDINAL na = CelNr(a);
    if (!gZichtGevuld[na]) {
        for (CARDINAL x = 1; x <= gMuurH; ++x)
            for (CARDINAL y = 1; y <= gMuurW; ++y) gZichtRij[na][CelNr({x, y})] = IsInView(a, {x, y});
        gZichtGevuld[na] = true;
    }
    return gZichtRij[na][CelNr(b)];
}

void Begin_Aanroep() {
    Schrijf_Afstanden_Vast();
    VergeetZoekresultaten();
    ++gMerkVersie;
    const CARDINAL h = std::min(glim::gArenaHeight, glim::MAX_ARENA_HEIGHT);
    const CARDINAL w = std::min(glim::gArenaWidth, glim::MAX_ARENA_WIDTH);
    bool anders = h != gMuurH || w != gMuurW;
    for (CARDINAL x = 1; x <= h; ++x) {
        for (CARDINAL y = 1; y <= w; ++y) {
            for (DirEn dir : KLOK) {
                const bool m = IsWall({x, y}, dir);
                if (m != gMuren[x][y][dir]) anders = true;
                gMuren[x][y][dir] = m;
            }
        }
    }
    gMuurH = h;
    gMuurW = w;
    if (anders) gZichtGevuld.reset();
}

void InitAlgemeen() {
    MAX_ARENA_HEIGHT = 0;
    MAX_ARENA_WIDTH = 0;
    VergeetZoekresultaten();
    gMerkVersie = 1;
    gFotoVersie = 0;
    gMuurH = gMuurW = 0;
    for (auto& rij : gMuren)
        for (auto& cel : rij)
            for (bool& m : cel) m = false;
    gZichtGevuld.reset();
}

CARDINAL Afstand(CARDINAL x, CARDINAL y) {
    if (gHuidig >= 0 && x <= gRegioH + 1 && y <= gRegioW + 1) return gResultaten[gHuidig].tij[Vak(x, y)];
    if (x >= TABEL_GROOTTE || y >= TABEL_GROOTTE) return ONBEREIKT;
    return Arena_Array[x][y].tijdelijk;
}

void Zet_Afstand(CARDINAL x, CARDINAL y, CARDINAL afstand) {
    Schrijf_Afstanden_Vast();
    Arena_Array[x][y].tijdelijk = afstand;
}

void Schrijf_Afstanden_Vast() {
    if (gHuidig < 0) return;
    const Zoekresultaat& r = gResultaten[gHuidig];
    for (CARDINAL x = 0; x <= gRegioH + 1; ++x) {
        for (CARDINAL y = 0; y <= gRegioW + 1; ++y) {
            Arena_Array[x][y].tijdelijk = r.tij[Vak(x, y)];
            Arena_Array[x][y].hier_niet_gaan_staan = r.blok[Vak(x, y)];
        }
    }
    gHuidig = -1;
}

void Zet_Ons(CARDINAL x, CARDINAL y, ObjectEn kind) {
    if (Arena_Array[x][y].manneke_van_ons == kind) return;
    Arena_Array[x][y].manneke_van_ons = kind;
    ++gMerkVersie;
}

void Zet_Hen(CARDINAL x, CARDINAL y, ObjectEn kind) {
    if (Arena_Array[x][y].manneke_van_hen == kind) return;
    Arena_Array[x][y].manneke_van_hen = kind;
    ++gMerkVersie;
}

void Afstand_Tot_Pos(CARDINAL ver, CARDINAL hor, CARDINAL maxstappen, CARDINAL stap, ObjectEn hen1, ObjectEn hen2,
                     ObjectEn ons) {
    if (stap != 0 || maxstappen >= ONBEREIKT || !Afstanden_Snel(ver, hor)) {
        ZoekInTabel(ver, hor, maxstappen, stap, hen1, hen2, ons);
        return;
    }
    const std::uint32_t sleutel = ver | (hor << 4) | (maxstappen << 9) | (hen1 << 16) | (hen2 << 19) | (ons << 22);
    NeemFoto();
    std::vector<std::uint32_t>& lijst = gIndex[sleutel];
    for (auto it = lijst.rbegin(); it != lijst.rend(); ++it) {
        Zoekresultaat& r = gResultaten[*it];
        if (r.merkVersie == gMerkVersie ||
            (r.merkHash == gFotoHash && std::equal(r.merken, r.merken + RCELLEN, gFoto))) {
            r.merkVersie = gMerkVersie;
            gHuidig = static_cast<int>(*it);
            gRegioH = MAX_ARENA_HEIGHT;
            gRegioW = MAX_ARENA_WIDTH;
            return;
        }
    }
    if (gResultaten.size() >= MAX_RESULTATEN) {
        Schrijf_Afstanden_Vast();
        VergeetZoekresultaten();
    }
    gResultaten.emplace_back();
    Zoekresultaat& r = gResultaten.back();
    r.sleutel = sleutel;
    r.merkHash = gFotoHash;
    r.merkVersie = gMerkVersie;
    std::copy(gFoto, gFoto + RCELLEN, r.merken);
    BerekenResultaat(r, ver, hor, maxstappen, hen1, hen2, ons);
    const auto nr = static_cast<std::uint32_t>(gResultaten.size() - 1);
    gIndex[sleutel].push_back(nr);
    gHuidig = static_cast<int>(nr);
    gRegioH = MAX_ARENA_HEIGHT;
    gRegioW = MAX_ARENA_WIDTH;
}

// ---------------------------------------------------------------------------------------------

void Vul_Kampposities_In(const PropRc& prop) {
    // The scans assume home cells in the corners. Where they find none (an arena of one row or
    // one column), the bottom row and the last column of the team's arena stand in for them.
    CARDINAL r = 2;
    while (r <= glim::MAX_ARENA_HEIGHT && !IsHome({r, 1})) ++r;
    if (r > glim::MAX_ARENA_HEIGHT) r = MAX_ARENA_HEIGHT;
    CARDINAL c = 2;
    while (c <= glim::MAX_ARENA_WIDTH && !IsHome({r, c})) ++c;
    if (c > glim::MAX_ARENA_WIDTH) c = MAX_ARENA_WIDTH;
    const kleur boven{{1, 1}, {1, c}};
    const kleur onder{{r, 1}, {r, c}};
    if (prop.camp == WHITE) {
        kamp.ons = boven;
        kamp.hen = onder;
    } else {
        kamp.ons = onder;
        kamp.hen = boven;
    }
}

void Begin_Beurt(const PropRc& prop) {
    Schrijf_Afstanden_Vast();
    MAX_ARENA_HEIGHT = glim::gArenaHeight;
    MAX_ARENA_WIDTH = glim::gArenaWidth;
    print.explorer = 2;
    Vul_Kampposities_In(prop);
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            Array_Record& cel = Arena_Array[x][y];
            cel.oud += 1;
            Zet_Ons(x, y, NO_EL);
            Zet_Hen(x, y, NO_EL);
            cel.hier_niet_gaan_staan = false;
            cel.kan_door_spook_gepakt_worden = false;
            cel.kan_door_hunter_gepakt_worden = false;
            cel.hier_stond_een_bonus = false;
            cel.oudheid = 0;
        }
    }
    // The region, the corners and the marks changed: no earlier result of this call serves.
    VergeetZoekresultaten();
    ++gMerkVersie;
}

void Onthoud_View(const ViewRc* view, const PropRc& prop) {
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            if (!Zicht(prop.pos, {x, y})) continue;
            Array_Record& cel = Arena_Array[x][y];
            cel.oud = 0;
            cel.appel = false;
            cel.bonus = false;
            cel.mijn = false;
            Zet_Ons(x, y, NO_EL);
            Zet_Hen(x, y, NO_EL);
        }
    }
    for (const ViewRc* e = view; e != nullptr; e = e->next) {
        const PosRc p = e->pos;
        if (p.x >= TABEL_GROOTTE || p.y >= TABEL_GROOTTE) continue;
        Array_Record& cel = Arena_Array[p.x][p.y];
        switch (e->what) {
            case APPLE: cel.appel = true; break;
            case BONUS: cel.bonus = true; break;
            case MINE: cel.mijn = true; break;
            case EATER: case GHOST: case HUNTER: case EXPLORER:
                if (e->camp == prop.camp)
                    Zet_Ons(p.x, p.y, e->what);
                else
                    Zet_Hen(p.x, p.y, e->what);
                break;
            default: break;
        }
    }
    Zet_Spoken_Uit();
}

void Zet_Spoken_Uit() {
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            Arena_Array[x][y].kan_door_spook_gepakt_worden = false;
            Arena_Array[x][y].kan_door_hunter_gepakt_worden = false;
        }
    }
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            if (Arena_Array[x][y].manneke_van_hen == GHOST)
                Bereken_Radius(x, y, 1, GHOST);
            else if (Arena_Array[x][y].manneke_van_hen == HUNTER)
                Bereken_Radius(x, y, 1, HUNTER);
        }
    }
}

// The zone is every cell that a walk of at most 6 - stap steps reaches through cells free of
// walls between and of players; breadth-first gives the same cells as walking every such path.
void Bereken_Radius(CARDINAL ver, CARDINAL hor, CARDINAL stap, ObjectEn soort) {
    auto markeer = [soort](Array_Record& cel) {
        if (soort == GHOST) cel.kan_door_spook_gepakt_worden = true;
        if (soort == HUNTER) cel.kan_door_hunter_gepakt_worden = true;
    };
    if (ver >= TABEL_GROOTTE || hor >= TABEL_GROOTTE) return;
    ++gGeneratie;
    struct Stap {
        PosRc pos;
        CARDINAL stap;
    };
    std::vector<Stap> rij;
    rij.reserve(256);
    rij.push_back({{ver, hor}, stap});
    gBetreden[ver][hor] = gGeneratie;
    markeer(Arena_Array[ver][hor]);
    for (std::size_t kop = 0; kop < rij.size(); ++kop) {
        const Stap s = rij[kop];
        if (s.stap >= 6) continue;
        for (DirEn dir : KLOK) {
            if (Muur(s.pos.x, s.pos.y, dir)) continue;
            const PosRc b = Buur(s.pos.x, s.pos.y, dir);
            Array_Record& cel = Arena_Array[b.x][b.y];
            if (cel.manneke_van_ons != NO_EL || cel.manneke_van_hen != NO_EL) continue;
            if (gBetreden[b.x][b.y] == gGeneratie) continue;
            gBetreden[b.x][b.y] = gGeneratie;
            markeer(cel);
            rij.push_back({b, s.stap + 1});
        }
    }
}

PosRc Beste_View(PropRc prop, ObjectEn soort) {
    Afstand_Tot_Pos(prop.pos.x, prop.pos.y, prop.nbrMoves, 0, NO_EL, NO_EL, NO_EL);
    PosRc beste = prop.pos;
    CARDINAL hoogste = 0;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            Array_Record& cel = Arena_Array[x][y];
            const bool veilig = soort == GHOST ? !cel.kan_door_hunter_gepakt_worden : !cel.kan_door_spook_gepakt_worden;
            CARDINAL som = 0;
            if (Afstand(x, y) <= prop.nbrMoves && !cel.mijn && veilig) {
                for (CARDINAL i = 1; i <= MAX_ARENA_HEIGHT; ++i)
                    for (CARDINAL j = 1; j <= MAX_ARENA_WIDTH; ++j)
                        if (Zicht({x, y}, {i, j})) som += Arena_Array[i][j].oud;
            }
            cel.oudheid = som;
            if (som > hoogste) {
                hoogste = som;
                beste = {x, y};
            }
        }
    }
    return beste;
}

void Zet_Afstand_Op_Pos(CARDINAL x, CARDINAL y) {
    Zet_Afstand(x, y, ONBEREIKT);
    CARDINAL kleinste = ONBEREIKT;
    for (DirEn dir : {UP, DOWN, RIGHT, LEFT}) {
        if (Muur(x, y, dir)) continue;
        const PosRc b = Buur(x, y, dir);
        kleinste = std::min(kleinste, Afstand(b) + 1);
    }
    Zet_Afstand(x, y, kleinste);
}

void Schrijf_View() {}

void DisposeView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* volgende = view->next;
        delete view;
        view = volgende;
    }
}

}  // namespace fenzola

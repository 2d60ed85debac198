/*
 * Generates random arenas and team tables from a seeded generator, and saves, restores and
 * compares the team's global state so that two algorithms can be run from the same position. The
 * arena comes first, because the table takes its size from the engine's globals. A comparison
 * saves the state, runs one algorithm, saves again, restores the first copy and runs the other;
 * the two results are then searched for their first difference. Move lists become short texts that
 * can be compared after the lists are freed.
 */
#include "tests/teams/fenzola/FenzolaTestSupport.h"

#include <cstring>

#include "engine/GLIMEngine.h"
#include "teams/fenzola/algemeen.h"

namespace fenzola::test {

namespace {
// With p = 0 this is never true, yet it still draws from rng, so adding or dropping a call shifts
// every later position of the same seed.
bool Kans(std::mt19937& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
CARDINAL Tussen(std::mt19937& rng, CARDINAL a, CARDINAL b) { return std::uniform_int_distribution<CARDINAL>(a, b)(rng); }
}  // namespace

void MaakArena(std::mt19937& rng, CARDINAL h, CARDINAL w, double muren) {
    // The whole engine array is cleared, not just h by w cells, so no wall of a larger earlier
    // arena remains.
    for (auto& rij : gArena)
        for (auto& cel : rij) cel = CellRc{};
    gArenaHeight = h;
    gArenaWidth = w;
    gPlNow = nullptr;
    gMode.dontShowGUI = true;
    for (CARDINAL x = 1; x <= h; ++x) {
        gArena[x][1].walls[LEFT] = true;
        gArena[x][w].walls[RIGHT] = true;
    }
    for (CARDINAL y = 1; y <= w; ++y) {
        gArena[1][y].walls[UP] = true;
        gArena[h][y].walls[DOWN] = true;
    }
    for (CARDINAL x = 1; x <= h; ++x) {
        for (CARDINAL y = 1; y <= w; ++y) {
            // Each inner wall is written in both cells it separates, so the passage is closed from
            // either side. The test x < h comes first, which keeps x + 1 inside the arena and
            // draws nothing for the last row.
            if (x < h && Kans(rng, muren)) gArena[x][y].walls[DOWN] = gArena[x + 1][y].walls[UP] = true;
            if (y < w && Kans(rng, muren)) gArena[x][y].walls[RIGHT] = gArena[x][y + 1].walls[LEFT] = true;
        }
    }
}

void MaakTabel(std::mt19937& rng, CampEn camp, double spelers, double doelen) {
    std::memset(static_cast<void*>(&Arena_Array), 0, sizeof Arena_Array);
    MAX_ARENA_HEIGHT = gArenaHeight;
    MAX_ARENA_WIDTH = gArenaWidth;
    PropRc prop{};
    prop.camp = camp;
    Vul_Kampposities_In(prop);
    print.explorer = 2;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            Array_Record& c = Arena_Array[x][y];
            c.appel = Kans(rng, doelen);
            c.bonus = Kans(rng, doelen);
            c.mijn = Kans(rng, 0.05);
            c.oud = Tussen(rng, 0, 8);
            // The two marks are drawn independently, so one cell can hold a player of each camp.
            if (Kans(rng, spelers)) c.manneke_van_ons = static_cast<ObjectEn>(Tussen(rng, EATER, EXPLORER));
            if (Kans(rng, spelers)) c.manneke_van_hen = static_cast<ObjectEn>(Tussen(rng, EATER, EXPLORER));
        }
    }
    // The danger zones come last, since they follow from the walls and the opposing players just
    // placed.
    Begin_Aanroep();
    Zet_Spoken_Uit();
}

void VulRestanten(std::mt19937& rng) {
    Schrijf_Afstanden_Vast();
    for (auto& rij : Arena_Array) {
        for (auto& c : rij) {
            // Covers cells outside the arena too, with values on both sides of 99, the distance
            // the tests expect for a cell not reached.
            c.tijdelijk = Tussen(rng, 0, 100);
            c.hier_niet_gaan_staan = Kans(rng, 0.2);
        }
    }
}

// The engine's walls are not part of the copy, so code run between saving and restoring must leave
// them alone. A new team global that a search changes has to be added here, in Herstel and in
// Verschil.
Staat Bewaar() {
    Schrijf_Afstanden_Vast();
    Staat s;
    s.tabel.assign(&Arena_Array[0][0], &Arena_Array[0][0] + TABEL_GROOTTE * TABEL_GROOTTE);
    s.kamp = kamp;
    s.b = bonus_treintje;
    s.m = maxi_bonus_treintje;
    s.m2 = maxi_bonus_treintje2;
    s.t1 = temp1;
    s.t2 = temp2;
    s.t3 = temp3;
    s.t = temp;
    s.hoogste = hoogste_aantal_bonussen_in_1_stap;
    s.aantal = aantal_appels_dat_we_meenemen;
    s.hoogsteAppels = hoogste_aantal_appels_in_1_stap;
    s.ghosts = ghostteller;
    s.h = MAX_ARENA_HEIGHT;
    s.w = MAX_ARENA_WIDTH;
    s.spoor = print.explorer;
    s.heb2 = heb_2_appels;
    s.terug = terugtrek_kamp;
    return s;
}

void Herstel(const Staat& s) {
    std::copy(s.tabel.begin(), s.tabel.end(), &Arena_Array[0][0]);
    kamp = s.kamp;
    bonus_treintje = s.b;
    maxi_bonus_treintje = s.m;
    maxi_bonus_treintje2 = s.m2;
    temp1 = s.t1;
    temp2 = s.t2;
    temp3 = s.t3;
    temp = s.t;
    hoogste_aantal_bonussen_in_1_stap = s.hoogste;
    aantal_appels_dat_we_meenemen = s.aantal;
    hoogste_aantal_appels_in_1_stap = s.hoogsteAppels;
    ghostteller = s.ghosts;
    MAX_ARENA_HEIGHT = s.h;
    MAX_ARENA_WIDTH = s.w;
    print.explorer = s.spoor;
    heb_2_appels = s.heb2;
    terugtrek_kamp = s.terug;
    // Called after the table and the arena size have been replaced directly, as after the other
    // direct changes to them.
    Begin_Aanroep();
}

// Returns the first difference found, or an empty text when there is none. Both states must come
// from Bewaar, since b is indexed by the size of a. Differences in kamp, the arena size or the
// trace level are not reported.
std::string Verschil(const Staat& a, const Staat& b) {
    for (std::size_t i = 0; i < a.tabel.size(); ++i) {
        const Array_Record& p = a.tabel[i];
        const Array_Record& q = b.tabel[i];
        // The table is stored row by row: index TABEL_GROOTTE + 3 is cell (1,3).
        const std::string waar = "cell (" + std::to_string(i / TABEL_GROOTTE) + "," + std::to_string(i % TABEL_GROOTTE) + ") ";
        if (p.appel != q.appel) return waar + "appel";
        if (p.bonus != q.bonus) return waar + "bonus";
        if (p.mijn != q.mijn) return waar + "mijn";
        if (p.manneke_van_ons != q.manneke_van_ons) return waar + "manneke_van_ons";
        if (p.manneke_van_hen != q.manneke_van_hen) return waar + "manneke_van_hen";
        if (p.hier_niet_gaan_staan != q.hier_niet_gaan_staan) return waar + "hier_niet_gaan_staan";
        if (p.kan_door_spook_gepakt_worden != q.kan_door_spook_gepakt_worden) return waar + "spook";
        if (p.kan_door_hunter_gepakt_worden != q.kan_door_hunter_gepakt_worden) return waar + "hunter";
        if (p.oud != q.oud) return waar + "oud";
        if (p.tijdelijk != q.tijdelijk)
            return waar + "tijdelijk " + std::to_string(p.tijdelijk) + " vs " + std::to_string(q.tijdelijk);
        if (p.oudheid != q.oudheid) return waar + "oudheid";
        if (p.hier_stond_een_bonus != q.hier_stond_een_bonus) return waar + "hier_stond_een_bonus";
    }
    // Writes all entries, also those after the first empty one, so leftovers at the end of a train
    // count as a difference.
    auto trein = [](const Treintje& t) {
        std::string s;
        for (const PosRc& p : t) s += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        return s;
    };
    if (trein(a.b) != trein(b.b)) return "bonus_treintje " + trein(a.b) + "/ " + trein(b.b);
    if (trein(a.m) != trein(b.m)) return "maxi_bonus_treintje " + trein(a.m) + "/ " + trein(b.m);
    if (trein(a.m2) != trein(b.m2)) return "maxi_bonus_treintje2";
    if (a.t1 != b.t1 || a.t2 != b.t2 || a.t3 != b.t3) return "temp1..3";
    if (a.t != b.t) return "temp " + std::to_string(a.t) + " vs " + std::to_string(b.t);
    if (a.hoogste != b.hoogste) return "hoogste_aantal_bonussen_in_1_stap";
    if (a.hoogsteAppels != b.hoogsteAppels) return "hoogste_aantal_appels_in_1_stap";
    if (a.aantal != b.aantal || a.heb2 != b.heb2 || a.terug != b.terug || a.ghosts != b.ghosts) return "eater state";
    return "";
}

std::string Richtingen(const MoveRc* m) {
    std::string s;
    for (; m != nullptr; m = m->next) {
        // Relies on the directions being numbered UP, RIGHT, DOWN, LEFT from 0. A step right and
        // then a step down that puts a wall give "RD+"; a null list gives "".
        s += "URDL"[m->dir];
        if (m->putWall) s += '+';
    }
    return s;
}

void Vrij(MoveRc* m) {
    while (m != nullptr) {
        // The next pointer is read before its node is deleted. The list must be made with new and
        // is unusable afterwards.
        MoveRc* n = m->next;
        delete m;
        m = n;
    }
}

}  // namespace fenzola::test

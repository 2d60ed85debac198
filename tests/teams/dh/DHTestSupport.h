// Positions for the tests of "De Dolvarikken": arenas with random inner walls, built directly in
// the engine's state, and random memories written straight into the team's grid and records.
#pragma once

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "teams/dh/DHGeheugen.h"
#include "teams/dh/DHPlayer.h"
#include "tests/fixtures/ArenaFixture.h"

namespace dh::test {

using namespace glim;

using glim::test::RandomArena;

// Loads the drawing into the engine (no players) and starts the team's memory for `camp`.
inline void LoadForTeam(const std::vector<std::string>& rows, CampEn camp = WHITE) {
    glim::test::LoadArena(rows, false);
    ResetGeheugen();
    Initialisatie(camp);
}

inline PosRc RandomCell(std::mt19937& rng) {
    return PosRc{CARDINAL(1 + rng() % Hoogte()), CARDINAL(1 + rng() % Breedte())};
}

// A ghost list of n known entries with ascending numbers on random cells (an unknown first
// entry when n is 0).
inline PlPosRc* RandomGhosts(std::mt19937& rng, int n) {
    PlPosRc* first = nullptr;
    PlPosRc** tail = &first;
    CARDINAL nummer = 0;
    for (int i = 0; i < n; ++i) {
        nummer += CARDINAL(1 + rng() % 3);
        *tail = new PlPosRc{true, RandomCell(rng), nummer, nullptr};
        tail = &(*tail)->next;
    }
    if (first == nullptr) first = new PlPosRc{false, PosRc{1, 1}, 1, nullptr};
    return first;
}

// Random slot contents and ages (elements with probability pEl, ages 0..12), random records for
// the players of both sides and up to `maxGhosts` ghosts per side.
inline void RandomMemory(std::mt19937& rng, double pEl, int maxGhosts) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    static const ObjectEn ELS[] = {APPLE, BONUS, MINE};
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            VastGeheugen[x][y].wat = u(rng) < pEl ? ELS[rng() % 3] : NO_EL;
            VastGeheugen[x][y].ouderdom = CARDINAL(rng() % 13);
        }
    }
    for (PlPosRc* rec : {&EaterFr, &HunterFr, &ExplorerFr}) *rec = PlPosRc{true, RandomCell(rng), 0, nullptr};
    for (PlPosRc* rec : {&EaterFoe, &HunterFoe, &ExplorerFoe}) *rec = PlPosRc{rng() % 2 == 0, RandomCell(rng), 0, nullptr};
    ShotSpoken(GhostFr, false);
    ShotSpoken(GhostFoe, false);
    GhostFr = RandomGhosts(rng, int(rng() % (maxGhosts + 1)));
    GhostFoe = RandomGhosts(rng, int(rng() % (maxGhosts + 1)));
    GeheugenGewijzigd();
}

inline std::string ArenaText() {
    std::ostringstream out;
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const VastElRc& s = VastGeheugen[x][y];
            out << "ANBM"[s.wat] << s.ouderdom << (IsWall(PosRc{x, y}, RIGHT) ? '|' : ' ');
        }
        out << "\n";
        for (CARDINAL y = 1; y <= Breedte(); ++y) out << (IsWall(PosRc{x, y}, DOWN) ? "-- " : "   ");
        out << "\n";
    }
    auto rec = [&](const char* name, const PlPosRc& r) {
        out << name << (r.posknown ? " " : " (unknown) ") << r.positie.x << "," << r.positie.y << "\n";
    };
    rec("EaterFr", EaterFr);
    rec("HunterFr", HunterFr);
    rec("ExplorerFr", ExplorerFr);
    rec("EaterFoe", EaterFoe);
    rec("HunterFoe", HunterFoe);
    rec("ExplorerFoe", ExplorerFoe);
    for (const PlPosRc* p = GhostFr; p; p = p->next) out << "GhostFr " << p->nummer << (p->posknown ? " " : "? ") << p->positie.x << "," << p->positie.y << "\n";
    for (const PlPosRc* p = GhostFoe; p; p = p->next) out << "GhostFoe " << p->nummer << (p->posknown ? " " : "? ") << p->positie.x << "," << p->positie.y << "\n";
    return out.str();
}

inline std::string PadText(const Pad& pad) {
    std::string s;
    for (const Stap& st : pad) s += "URDL"[st.dir];
    return s;
}

inline std::string MovesText(const MoveRc* m) {
    std::string s;
    for (; m != nullptr; m = m->next) {
        s += "URDL"[m->dir];
        if (m->putWall) {
            s += '+';
            s += "URDL"[m->putWallDir];
        }
    }
    return s;
}

inline void FreeMoves(MoveRc* m) {
    while (m != nullptr) {
        MoveRc* n = m->next;
        delete m;
        m = n;
    }
}

// A view list from entries (what, camp, id, x, y), in the order given.
struct ViewItem {
    ObjectEn what;
    CampEn camp;
    CARDINAL id;
    CARDINAL x, y;
};
inline ViewRc* MakeView(const std::vector<ViewItem>& items) {
    ViewRc* first = nullptr;
    ViewRc** tail = &first;
    for (const ViewItem& it : items) {
        *tail = new ViewRc{it.what, it.camp, it.id, PosRc{it.x, it.y}, nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

inline PropRc Prop(CampEn camp, ObjectEn kind, CARDINAL x, CARDINAL y, CARDINAL id = 1) {
    PropRc p{};
    p.camp = camp;
    p.plType = kind;
    p.id = id;
    p.pos = PosRc{x, y};
    p.nbrMoves = kind == EATER || kind == EXPLORER ? 6 : 5;
    return p;
}

}  // namespace dh::test

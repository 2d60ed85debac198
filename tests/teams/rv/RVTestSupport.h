// Positions for the Rovalders' tests: arenas with random inner walls, random memories and
// object lists, built directly in the engine's state and the team's memory.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "teams/rv/RVGeheugen.h"
#include "teams/rv/RVRovalders.h"
#include "tests/fixtures/ArenaFixture.h"

namespace rv::test {

using namespace glim;

using glim::test::RandomArena;

// Loads the drawing into the engine and gives the team the configuration and camp of a match.
inline void LoadForTeam(const std::vector<std::string>& rows, CampEn ourCamp = WHITE) {
    glim::test::LoadArena(rows, false);
    gSpelConf = gConf;
    gOurCamp = ourCamp;
    for (auto& row : charArena_Pl.cell)
        for (auto& c : row) c = OurArenaRc{'O', 'O', 0};
}

// Fills the memory with random letters: persons with probability pPerson, objects with pObject.
inline void RandomMemory(std::mt19937& rng, double pPerson, double pObject) {
    static const char PERSONS[] = "eghxEGHX";
    static const char OBJECTS[] = "aAbBm";
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) {
            OurArenaRc& c = charArena_Pl[x][y];
            c.person = u(rng) < pPerson ? PERSONS[rng() % 8] : 'O';
            c.object = u(rng) < pObject ? OBJECTS[rng() % 5] : 'O';
            c.status = rng() % 4;
        }
    }
}

inline PosRc RandomCell(std::mt19937& rng) {
    return PosRc{CARDINAL(1 + rng() % gSpelConf.arenaHeight), CARDINAL(1 + rng() % gSpelConf.arenaWidth)};
}

// A list with dummy head and tail and n nodes of random cells, kinds and strengths.
inline ObjectRc* RandomList(std::mt19937& rng, int n, const std::vector<ObjectEn>& kinds,
                            const std::vector<CARDINAL>& strengths) {
    ObjectRc* head = new ObjectRc{0, 0, 0, NO_EL, nullptr};
    ObjectRc* last = head;
    for (int i = 0; i < n; ++i) {
        const PosRc p = RandomCell(rng);
        last->next = new ObjectRc{p.x, p.y, strengths[rng() % strengths.size()], kinds[rng() % kinds.size()], nullptr};
        last = last->next;
    }
    last->next = new ObjectRc{0, 0, 0, NO_EL, nullptr};
    return head;
}

inline ObjectRc* CopyList(const ObjectRc* list) {
    ObjectRc* first = nullptr;
    ObjectRc** tail = &first;
    for (const ObjectRc* p = list; p != nullptr; p = p->next) {
        *tail = new ObjectRc{p->x, p->y, p->status, p->object, nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

// The list as text, for comparisons and failure messages: "(x,y,status,kind) ...".
inline std::string ListText(const ObjectRc* list) {
    std::string s;
    for (const ObjectRc* p = list; p != nullptr; p = p->next) {
        s.append("(").append(std::to_string(p->x)).append(",").append(std::to_string(p->y));
        s.append(",").append(std::to_string(p->status)).append(",").append(std::to_string(int(p->object)));
        s.append(") ");
    }
    return s;
}

inline std::string FieldText(const Pl_ArenaAr& f) {
    std::string s;
    for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y) s.append(std::to_string(f[x][y])).append(" ");
        s += "\n";
    }
    return s;
}

}  // namespace rv::test

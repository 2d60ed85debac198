// Small helpers for the sample teams' tests: views from a table, move lists as letters, walls.
#pragma once

#include <initializer_list>
#include <string>

#include "tests/fixtures/ConsoleCapture.h"
#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "tests/fixtures/ArenaFixture.h"

namespace kw::test {

using namespace glim;

struct SeenRc {
    ObjectEn what;
    CampEn camp;
    PosRc pos;
};

inline ViewRc* MakeView(std::initializer_list<SeenRc> seen) {
    ViewRc* first = nullptr;
    ViewRc** tail = &first;
    for (const SeenRc& s : seen) {
        *tail = new ViewRc{s.what, s.camp, s.what >= EATER ? 1u : 0u, s.pos, nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

// "URDL" letters of a move list; a link that puts a wall adds '+' and the wall's side. The list
// is released.
inline std::string Letters(MoveRc* m) {
    std::string s;
    while (m != nullptr) {
        s += "URDL"[m->dir];
        if (m->putWall) {
            s += '+';
            s += "URDL"[m->putWallDir];
        }
        MoveRc* next = m->next;
        delete m;
        m = next;
    }
    return s;
}

// A wall on side `dir` of (x, y) and on the facing side of its neighbour.
inline void SetWall(CARDINAL x, CARDINAL y, DirEn dir) {
    gArena[x][y].walls[dir] = true;
    PosRc n{x, y};
    if (MoveIfInArena(n, dir)) gArena[n.x][n.y].walls[OppositeDir(dir)] = true;
}

inline PropRc Pl(CampEn camp, ObjectEn kind, PosRc pos, CARDINAL moves, CARDINAL apples = 0,
                 CARDINAL walls = 0) {
    return PropRc{camp, kind, 1, pos, moves, apples, walls, false};
}

using glim::test::Captured;

}  // namespace kw::test

// The team's route search exactly as the team describes it: an exhaustive depth-first
// enumeration of loop-free routes (RIGHT, LEFT, UP, DOWN), bounded by the best length so far,
// starting from 19. Kept as the oracle that the fast search in the team is compared with, and
// measured beside it by the benchmark.
#pragma once

#include "interface/GLIMInterface.h"
#include "teams/valdor/VlTeam.h"

namespace valdor::literal {

struct LiteralRouteRc {
    glim::CARDINAL aantal;
    glim::DirEn kortsteweg[21];   // 1..20; entries 1..19 start as DOWN
    glim::PosRc inter;
    glim::CARDINAL links;         // StappenPerBeest of the kind asked for
};

class LiteralSearch {
public:
    LiteralSearch(glim::PosRc from, glim::PosRc to) : to_(to) {
        for (auto& row : reedsGeweest_) for (bool& b : row) b = false;
        reedsGeweest_[from.x][from.y] = true;
        for (int k = 1; k <= 19; ++k) weg_[k] = kortsteweg_[k] = glim::DOWN;
        weg_[0] = kortsteweg_[0] = weg_[20] = kortsteweg_[20] = glim::DOWN;
        ZoekWeg(from);
    }

    glim::CARDINAL Aantal() const { return kortstaantalstappen_; }
    const glim::DirEn* Kortsteweg() const { return kortsteweg_; }

private:
    void ZoekWeg(glim::PosRc cur) {
        using namespace glim;
        if (cur == to_) {   // Aangekomen
            kortstaantalstappen_ = aantalstappen_;
            for (CARDINAL k = 1; k <= aantalstappen_; ++k) kortsteweg_[k] = weg_[k];
        }
        if (aantalstappen_ >= kortstaantalstappen_) return;
        for (const DirEn dir : {RIGHT, LEFT, UP, DOWN}) {
            PosRc next = cur;
            switch (dir) {
                case RIGHT: if (cur.y == MAX_ARENA_WIDTH) continue; ++next.y; break;
                case LEFT: if (cur.y == 1) continue; --next.y; break;
                case UP: if (cur.x == 1) continue; --next.x; break;
                case DOWN: if (cur.x == MAX_ARENA_HEIGHT) continue; ++next.x; break;
            }
            if (IsWall(cur, dir)) continue;
            if (reedsGeweest_[next.x][next.y]) continue;
            if (Memory[next.x][next.y].beast == MINE) continue;
            ++aantalstappen_;
            weg_[aantalstappen_] = dir;
            reedsGeweest_[next.x][next.y] = true;
            ZoekWeg(next);
            reedsGeweest_[next.x][next.y] = false;
            --aantalstappen_;
        }
    }

    glim::PosRc to_;
    bool reedsGeweest_[glim::MAX_ARENA_HEIGHT + 1][glim::MAX_ARENA_WIDTH + 1];
    glim::DirEn weg_[21];
    glim::DirEn kortsteweg_[21];
    glim::CARDINAL aantalstappen_ = 0;
    glim::CARDINAL kortstaantalstappen_ = 19;
};

// The literal KortsteWeg: length, the list's directions and its end cell.
inline LiteralRouteRc LiteralKortsteWeg(glim::PosRc from, glim::PosRc to, glim::ObjectEn object) {
    using namespace glim;
    LiteralSearch search(from, to);
    LiteralRouteRc r{};
    r.aantal = search.Aantal();
    for (int k = 0; k <= 20; ++k) r.kortsteweg[k] = search.Kortsteweg()[k];
    r.links = StappenPerBeest(object);
    r.inter = from;
    for (CARDINAL k = 1; k <= r.links; ++k) {
        switch (r.kortsteweg[k]) {
            case UP: if (r.inter.x > 1) --r.inter.x; break;
            case RIGHT: if (r.inter.y < MAX_ARENA_WIDTH) ++r.inter.y; break;
            case DOWN: if (r.inter.x < MAX_ARENA_HEIGHT) ++r.inter.x; break;
            case LEFT: if (r.inter.y > 1) --r.inter.y; break;
        }
    }
    return r;
}

}  // namespace valdor::literal

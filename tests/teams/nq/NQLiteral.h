// The Nequin's Hackers' route search and wall planner in their literal form, and generated
// positions: the oracles of the tests and the reference of the benchmark.
#pragma once

#include <cstring>
#include <random>

#include "engine/GLIMEngine.h"
#include "teams/nq/NQ_Interface.h"

namespace nqtest {

using namespace glim;
using nq::InfoAr;
using nq::PlaceRc;
using nq::WayAr;


// ----------------------------------------------------------------------------------------------
// Position set-up.

struct Position {
    std::mt19937 rng;
    explicit Position(unsigned seed) : rng(seed) {}

    // Both ends are included, so Pick(1, 100) <= 15 holds in 15 cases of 100. The order of the
    // calls decides what a seed gives: adding or moving one changes everything drawn after it.
    unsigned Pick(unsigned lo, unsigned hi) { return std::uniform_int_distribution<unsigned>(lo, hi)(rng); }

    // Sets the size in the engine's globals and in the team's one-byte copies, which must agree.
    // Has to run before Camps, Knowledge and RandomPlayer, which take the size from the team's
    // copies.
    void Arena(CARDINAL h, CARDINAL w, unsigned wallPercent) {
        glim::gArenaHeight = h;
        glim::gArenaWidth = w;
        nq::gArenaHeight = static_cast<std::uint8_t>(h);
        nq::gArenaWidth = static_cast<std::uint8_t>(w);
        for (CARDINAL x = 1; x <= h; ++x)
            for (CARDINAL y = 1; y <= w; ++y) {
                CellRc& c = gArena[x][y];
                c = CellRc{};
                c.walls[UP] = x == 1;
                c.walls[DOWN] = x == h;
                c.walls[LEFT] = y == 1;
                c.walls[RIGHT] = y == w;
            }
        // A second pass, because the first resets each cell whole and would wipe one side of a
        // wall shared with a right or lower neighbour. Only RIGHT and DOWN are drawn, so each
        // inner wall gets one chance and is set on both sides.
        for (CARDINAL x = 1; x <= h; ++x)
            for (CARDINAL y = 1; y <= w; ++y) {
                if (y < w && Pick(1, 100) <= wallPercent) gArena[x][y].walls[RIGHT] = gArena[x][y + 1].walls[LEFT] = true;
                if (x < h && Pick(1, 100) <= wallPercent) gArena[x][y].walls[DOWN] = gArena[x + 1][y].walls[UP] = true;
            }
    }

    // WHITE has its homes in the corners of row 1, BLACK in those of the last row. In an arena of
    // one row these are the same cells, so both camps share them.
    void Camps(CampEn ours) {
        nq::gOurCamp = ours;
        nq::gTheirCamp = OppositeCamp(ours);
        const CARDINAL h = nq::gArenaHeight, w = nq::gArenaWidth;
        const PosRc top1{1, 1}, top2{1, w}, bottom1{h, 1}, bottom2{h, w};
        if (ours == WHITE) {
            nq::gOurHomeCell1 = top1, nq::gOurHomeCell2 = top2, nq::gTheirHomeCell1 = bottom1, nq::gTheirHomeCell2 = bottom2;
        } else {
            nq::gOurHomeCell1 = bottom1, nq::gOurHomeCell2 = bottom2, nq::gTheirHomeCell1 = top1, nq::gTheirHomeCell2 = top2;
        }
    }

    // Cells are filled independently, so the same camp, kind and id may be known in several
    // places, and one cell may hold a player, an apple, a bonus and a mine together. The divisions
    // are in whole numbers: 12 gives 12% apples, 6% bonuses and 4% mines.
    void Knowledge(unsigned fillPercent) {
        for (auto& row : InfoAr)
            for (auto& c : row) c = PlaceRc{};
        for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y) {
                PlaceRc& p = InfoAr[x][y];
                // Drawn for cells without a player too, so camp alone does not tell that somebody
                // is there.
                p.camp = Pick(0, 1) ? BLACK : WHITE;
                if (Pick(1, 100) <= fillPercent) p.object = static_cast<ObjectEn>(Pick(EATER, EXPLORER));
                p.id = Pick(1, 3);
                p.isApple = Pick(1, 100) <= fillPercent;
                p.isBonus = Pick(1, 100) <= fillPercent / 2;
                p.isMine = Pick(1, 100) <= fillPercent / 3;
            }
    }
};

// ----------------------------------------------------------------------------------------------
// The literal search: every prefix scored with a fresh copy of the knowledge and a fresh sweep
// over the whole arena.

inline void LiteralSweep(PosRc from, nq::RealAr& d) {
    // Cells that no route reaches keep 1000. The first mark is already the shortest distance:
    // RIGHT and DOWN lead to cells later in the scan, which pass it on in the same sweep, while
    // LEFT and UP lead back and wait for the next one. Between two given cells every extra LEFT or
    // UP needs one more RIGHT or DOWN, so routes with fewer of them are both shorter and found
    // sooner.
    bool marked[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2] = {};
    for (auto& row : d)
        for (auto& v : row) v = 1000.0f;
    d[from.x][from.y] = 0.0f;
    marked[from.x][from.y] = true;
    bool again = true;
    while (again) {
        again = false;
        for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y) {
                if (!marked[x][y]) continue;
                for (DirEn dir : {LEFT, RIGHT, DOWN, UP}) {
                    // No range is checked here: the outer walls set by Arena are what keeps n
                    // inside the arena.
                    if (IsWall(PosRc{x, y}, dir)) continue;
                    PosRc n{x, y};
                    Move(n, dir);
                    if (marked[n.x][n.y]) continue;
                    d[n.x][n.y] = d[x][y] + 1.0f;
                    marked[n.x][n.y] = true;
                    again = true;
                }
            }
    }
}

// Gives in l the knowledge as it would be after walking the route; InfoAr itself stays as it is.
// The start cell (k = 0) is included, so the searching player's own mark goes too, unless it
// stands on one of our home cells. Only object is cleared: camp stays, and the HUNTER rule for the
// end cell reads it.
inline void MyInfoArray(const WayAr& route, ObjectEn kind, nq::PlaceAr& l) {
    std::memcpy(&l, &InfoAr, sizeof l);
    for (CARDINAL k = 0; k <= nq::gNbrSteps; ++k) {
        PlaceRc& p = l[route[k].x][route[k].y];
        if (nq::IsPlayerKind(p.object) && !nq::IsOurHome(route[k])) p.object = NO_EL;
        if (kind == EATER) p.isApple = false;
        if (kind == EXPLORER) p.isBonus = false;
    }
}

// Sums over the whole arena: a distance is subtracted for what the player wants near and added for
// what it wants far, so more points are better. The sums are floats taken row by row, so the order
// of the additions can decide between nearly equal routes.
inline float LiteralValueEndpoint(const WayAr& route, ObjectEn kind, bool& safe) {
    const PosRc e = route[nq::gNbrSteps];
    const float cte = nq::gArenaHeight == 9 ? 0.25f : 0.15f;
    nq::PlaceAr l;
    MyInfoArray(route, kind, l);
    nq::RealAr d;
    LiteralSweep(e, d);
    float p = 0.0f;
    safe = true;
    for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y) {
            const PlaceRc& c = l[x][y];
            const PosRc pos{x, y};
            const float dc = d[x][y];
            const bool player = nq::IsPlayerKind(c.object);
            const bool their = player && c.camp == nq::gTheirCamp;
            const bool our = player && c.camp == nq::gOurCamp;
            const bool onE = nq::AreSamePos(pos, e);
            const bool theirHome = nq::IsTheirHome(pos);
            if (kind == EATER) {
                if (c.isApple) p = p - dc;
                // With gApples 2 and a ghost 4 steps away this adds 8 and makes the end unsafe.
                // With gApples 0 the ghost adds nothing, yet still counts for safe.
                if (their && c.object == GHOST) { p = p + static_cast<float>(nq::gApples) * dc; if (dc <= 5) safe = false; }
                // Beyond 5 steps the distance counts as 6, so a home cell that cannot be reached
                // (1000) does not swamp the other terms.
                if (theirHome) p = p + (dc > 5 ? 6.0f : dc);
                if (our && c.object == HUNTER) p = p - dc * cte;
                if (our && (c.object == EXPLORER || c.object == GHOST)) p = p + dc * cte;
                if (onE && c.isBonus) p = p - 10.0f;
            } else if (kind == GHOST) {
                if (their && (c.object == EATER || c.object == EXPLORER)) p = p - dc;
                if (their && c.object == HUNTER) { p = p + dc; if (dc <= 5) safe = false; }
                if (theirHome) p = p + (dc > 5 ? 6.0f : dc);
                if (our && (c.object == HUNTER || c.object == GHOST)) p = p + dc * cte;
                if (our && (c.object == EXPLORER || c.object == EATER)) p = p + dc * cte;
                if (c.isApple || c.isBonus) {
                    p = p - dc * cte;
                    // Cells of the route have lost their player marks except on our own homes, so
                    // for an end cell elsewhere the inner test holds and an apple or bonus there
                    // costs 10.
                    if (onE && !(their && (c.object == EATER || c.object == EXPLORER))) p = p - 10.0f;
                }
            } else if (kind == HUNTER) {
                if (their && c.object == GHOST) p = p - dc;
                if (our && c.object == GHOST) p = p + dc * cte;
                if (our && (c.object == EATER || c.object == EXPLORER)) p = p - dc * cte;
                if (onE && (c.isApple || c.isBonus) && c.object != GHOST && c.camp == nq::gTheirCamp) p = p - 10.0f;
            } else {
                if (their && c.object == GHOST) { p = p + dc; if (dc <= 5) safe = false; }
                if (theirHome) p = p + (dc > 5 ? 6.0f : dc);
                if (c.isBonus) p = p - dc;
                if (our && c.object == HUNTER) p = p - dc * cte;
                if (our && (c.object == GHOST || c.object == EATER)) p = p + dc * cte;
                if (onE && c.isApple) p = p - 10.0f;
            }
        }
    // Late in the game an EATER pays 100 points per apple for each step to the nearer own home: 2
    // apples at 3 steps cost 600. The limit is a whole number: width 13 gives 390 / 20 = 19. The
    // distance comes from the team's ShortestDist, not from d.
    if (kind == EATER && GetNbrTurn() > static_cast<CARDINAL>(nq::gArenaWidth) * 30 / 20) {
        const CARDINAL a = nq::ShortestDist(nq::gOurHomeCell2, e), b = nq::ShortestDist(nq::gOurHomeCell1, e);
        p = p - static_cast<float>(100 * nq::gApples * (a < b ? a : b));
    }
    // Has to come after the loop: an own home cell counts as safe whatever enemy was found near
    // it.
    if (nq::IsOurHome(e)) safe = true;
    return p;
}

struct LiteralSearch {
    PropRc prop;
    WayAr route{}, best{};
    float bestPoints = 0;
    CARDINAL bestMines = 0;
    CARDINAL bestLength = 0;
    bool bestSafe = false, found = false;

    // Goes depth first and scores each prefix as a route of its own before lengthening it, so the
    // best route may be shorter than nbrMoves. If nothing is taken, best stays as the caller
    // filled it and bestLength is 0.
    void Seek(CARDINAL s) {
        if (s >= prop.nbrMoves || s >= 6) return;  // a route holds at most six steps
        for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            if (IsWall(route[s], dir)) continue;
            PosRc n = route[s];
            Move(n, dir);
            if (nq::AreSamePos(n, nq::gTheirHomeCell1) || nq::AreSamePos(n, nq::gTheirHomeCell2)) continue;
            route[s + 1] = n;
            // MyInfoArray and LiteralValueEndpoint learn the route's length from gNbrSteps. Deeper
            // calls leave their own length in it, so it is set again for each direction before
            // anything is valued.
            nq::gNbrSteps = static_cast<std::uint8_t>(s + 1);
            // A prefix that is not free ends the whole branch, whereas a dood one below is only
            // not taken itself and is still lengthened.
            if (!nq::IsWayFree(route, prop.plType)) {
                nq::gNbrSteps = static_cast<std::uint8_t>(s);
                continue;
            }
            bool dood, safe;
            CARDINAL mines;
            // ValueWay is the team's own function; only the end cell's value is worked out
            // independently here.
            const float points = nq::ValueWay(route, prop.plType, dood, mines) + LiteralValueEndpoint(route, prop.plType, safe);
            if (!dood) {
                // Safety goes before points. An unsafe best of 40 gives way to a safe route of 12,
                // and after that an unsafe 50 is passed over. Equal points keep the route found
                // first, so the order UP, RIGHT, DOWN, LEFT matters for the comparison with the
                // team's search.
                const bool take = !found || (!bestSafe ? (safe || points > bestPoints) : (safe && points > bestPoints));
                if (take) {
                    found = true;
                    std::memcpy(&best, &route, sizeof best);
                    bestPoints = points;
                    bestMines = mines;
                    bestLength = s + 1;
                    bestSafe = safe;
                }
            }
            Seek(s + 1);
        }
    }
};

inline PropRc RandomPlayer(Position& pos) {
    PropRc prop{};
    prop.camp = nq::gOurCamp;
    prop.plType = static_cast<ObjectEn>(pos.Pick(EATER, EXPLORER));
    prop.id = 1;
    // The braces fix the order of the two draws, row before column; as arguments of a function
    // call they could come in either order.
    prop.pos = PosRc{pos.Pick(1, nq::gArenaHeight), pos.Pick(1, nq::gArenaWidth)};
    prop.nbrMoves = prop.plType == EATER || prop.plType == EXPLORER ? 6 : 5;
    prop.nbrApples = pos.Pick(0, 3);
    prop.nbrWalls = pos.Pick(0, 3);
    return prop;
}

// Plans on tw, a copy of the arena's walls, so gArena is not changed. Run counts nbrWalls down,
// and walls[i] belongs to the cell reached at step i.
struct LiteralPlanner {
    WayAr route;
    nq::PutWallAr walls;
    CARDINAL nbrWalls;
    bool tw[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2][4];
    PosRc e, posEnnemi{0, 0};

    // Changes both sides of one wall. Clearing cannot tell an arena wall from a temporary one, so
    // callers first check that there is no wall on that side.
    void SetTemp(PosRc p, DirEn d, bool on) {
        tw[p.x][p.y][d] = on;
        PosRc n = p;
        Move(n, d);
        tw[n.x][n.y][OppositeDir(d)] = on;
    }

    // Sweep with the temporary walls; stops when `to` is reached or after 1000 sweeps.
    void Flood(PosRc from, const PosRc* to, CARDINAL (&d)[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2]) {
        bool marked[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2] = {};
        for (auto& row : d)
            for (auto& v : row) v = 1000;
        d[from.x][from.y] = 0;
        marked[from.x][from.y] = true;
        for (int sweep = 0; sweep < 1000; ++sweep) {
            if (to && marked[to->x][to->y]) break;
            bool again = false;
            for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
                for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y) {
                    if (!marked[x][y]) continue;
                    for (DirEn dir : {LEFT, RIGHT, DOWN, UP}) {
                        if (tw[x][y][dir]) continue;
                        PosRc n{x, y};
                        Move(n, dir);
                        if (marked[n.x][n.y]) continue;
                        d[n.x][n.y] = d[x][y] + 1;
                        marked[n.x][n.y] = true;
                        again = true;
                    }
                }
            // Only without a target does an idle sweep end the loop. When the target is walled
            // off, all 1000 sweeps run and its distance stays 1000.
            if (!again && !to) break;
        }
    }
    CARDINAL Dist(PosRc a, PosRc b) {
        CARDINAL d[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2];
        Flood(a, &b, d);
        return d[b.x][b.y];
    }
    // True when p is cut off from more than half of the arena: of 8 x 10 cells, 41 unreached are
    // enough and 40 are not.
    bool Vast(PosRc p) {
        CARDINAL d[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2];
        Flood(p, nullptr, d);
        CARDINAL unreached = 0;
        for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y) unreached += d[x][y] == 1000;
        return unreached > static_cast<CARDINAL>(nq::gArenaHeight) * nq::gArenaWidth / 2;
    }
    // True when the route leaves this step through dir, where a wall would block the player
    // itself. The last step has no exit, and testing for it first keeps route[step + 1] within the
    // route.
    bool Zit(DirEn dir, CARDINAL step) { return step != nq::gNbrSteps && nq::Direction(route[step], route[step + 1]) == dir; }
    bool Unsafe(PosRc p) { return !IsSafeArea(nq::gTheirCamp, p) && !IsSafeArea(nq::gOurCamp, p); }
    // Judges tw as it stands, so a candidate wall must be set before the call and cleared again if
    // it is refused.
    bool CutOff() { return Vast(e) || Vast(nq::gOurHomeCell1) || Vast(nq::gOurHomeCell2); }

    void Run(ObjectEn whatiam) {
        for (int i = 1; i <= 6; ++i) walls[i] = {false, UP};
        if (nbrWalls == 0 || nq::gNbrSteps == 0) return;
        ObjectEn enemy = whatiam == GHOST ? HUNTER : GHOST;
        // A HUNTER starts as if no enemy had been found, so the lookup below never runs for it and
        // distEnnemi stays at area.
        bool foundEnnemi = whatiam != HUNTER;
        for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT + 1; ++x)
            for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH + 1; ++y)
                for (int d = 0; d < 4; ++d) tw[x][y][d] = IsWall(PosRc{x, y}, static_cast<DirEn>(d));
        e = route[nq::gNbrSteps];
        const CARDINAL area = static_cast<CARDINAL>(nq::gArenaHeight) * nq::gArenaWidth;
        CARDINAL distEnnemi = area;
        int tries = 0;
        while (nbrWalls > 0 && tries < 50) {
            // Repeated at each try, as the wall put last may have changed which enemy is nearest.
            // The area stands for no enemy: in 10 x 20 cells it is 200, so an unreachable enemy at
            // 1000 is passed over. Once none is found, the lookup stops for good.
            if (foundEnnemi) {
                foundEnnemi = false;
                distEnnemi = area;
                for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
                    for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y)
                        if (InfoAr[x][y].object == enemy && InfoAr[x][y].camp == nq::gTheirCamp && Dist(e, {x, y}) < distEnnemi) {
                            distEnnemi = Dist(e, {x, y});
                            posEnnemi = {x, y};
                            foundEnnemi = true;
                        }
            }
            CARDINAL best = distEnnemi;
            bool chosen = false;
            CARDINAL step = 0;
            DirEn side = UP;
            if (distEnnemi < 11 && whatiam != HUNTER) {
                for (CARDINAL i = 1; i <= nq::gNbrSteps; ++i)
                    for (DirEn s : {UP, RIGHT, DOWN, LEFT}) {
                        PosRc n = route[i];
                        if (!tw[route[i].x][route[i].y][s] && foundEnnemi && !Zit(s, i) && Unsafe(route[i]) && MoveIfInArena(n, s)) {
                            SetTemp(route[i], s, true);
                            const bool cut = CutOff();
                            const CARDINAL d = Dist(e, posEnnemi);
                            // The wall must lengthen the enemy's way, and among equals the first
                            // stays. Shutting the enemy off completely gives 1000 and beats every
                            // finite detour, provided CutOff is false.
                            if (d > best && !cut) {
                                best = d;
                                chosen = true;
                                step = i;
                                side = s;
                            }
                            SetTemp(route[i], s, false);
                        }
                    }
            } else {
                for (ObjectEn kind : {EATER, GHOST, HUNTER, EXPLORER}) {
                    if (nbrWalls == 0) break;
                    bool remembered = false;
                    // Without a break, the last enemy of this kind in row order is the one kept.
                    for (CARDINAL x = 1; x <= nq::gArenaHeight; ++x)
                        for (CARDINAL y = 1; y <= nq::gArenaWidth; ++y)
                            if (InfoAr[x][y].object == kind && InfoAr[x][y].camp == nq::gTheirCamp) posEnnemi = {x, y}, remembered = true;
                    if (!remembered) continue;
                    PosRc open[5];
                    CARDINAL toPut = 0;
                    for (DirEn s : {UP, RIGHT, DOWN, LEFT})
                        if (!IsWall(posEnnemi, s)) {
                            PosRc n = posEnnemi;
                            Move(n, s);
                            open[++toPut] = n;
                        }
                    // Counts how often the route steps on a cell beside an open side of the enemy;
                    // a cell visited twice counts twice. Enclosing goes on only if this equals the
                    // number of open sides and the walls suffice: 2 sides passed once each need 2
                    // walls.
                    CARDINAL count = 0;
                    for (CARDINAL k = 1; k <= toPut; ++k)
                        for (CARDINAL j = 1; j <= nq::gNbrSteps; ++j) count += nq::AreSamePos(open[k], route[j]);
                    if (toPut > nbrWalls || count != toPut) continue;
                    for (CARDINAL i = 1; i <= nq::gNbrSteps; ++i) {
                        if (CalculateDistance(route[i], posEnnemi) != 1) continue;
                        const DirEn d = nq::Direction(route[i], posEnnemi);
                        if (Zit(d, i) || tw[route[i].x][route[i].y][d] || !Unsafe(route[i])) continue;
                        SetTemp(route[i], d, true);
                        // These walls are kept at once, not through chosen. nbrWalls cannot drop
                        // below zero: each open side is closed at most once, since tw then holds
                        // it, and toPut was no larger than nbrWalls.
                        if (CutOff()) SetTemp(route[i], d, false);
                        else walls[i] = {true, d}, --nbrWalls;
                    }
                }
                // Looks for a wall between a route cell at distance 4 from one of their homes and
                // its neighbour at distance 3. A later match replaces an earlier one, so the last
                // is put.
                for (PosRc home : {nq::gTheirHomeCell1, nq::gTheirHomeCell2})
                    for (CARDINAL i = 1; i <= nq::gNbrSteps; ++i)
                        if (CalculateDistance(route[i], home) == 4)
                            for (DirEn s : {UP, RIGHT, DOWN, LEFT}) {
                                PosRc n = route[i];
                                if (!tw[route[i].x][route[i].y][s] && !Zit(s, i) && Unsafe(route[i]) && MoveIfInArena(n, s)) {
                                    SetTemp(route[i], s, true);
                                    if (!CutOff() && CalculateDistance(n, home) == 3) chosen = true, step = i, side = s;
                                    SetTemp(route[i], s, false);
                                }
                            }
                // The enclosing above may have used the last wall; one more would take nbrWalls
                // below zero.
                if (nbrWalls == 0) chosen = false;
            }
            if (chosen) {
                walls[step] = {true, side};
                SetTemp(route[step], side, true);
                --nbrWalls;
            }
            // A try that places nothing leaves nbrWalls as it was, so without this count the loop
            // would not end.
            ++tries;
        }
    }
};

}  // namespace nqtest

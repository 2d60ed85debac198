#include "teams/nq/NQ_Interface.h"

namespace nq {

namespace {

// The walls as this planning call sees them: the arena's walls plus the ones it tries or
// decides, always on both sides.
struct TempWalls {
    bool w[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2][4];

    void Load() {
        for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT + 1; ++x)
            for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH + 1; ++y)
                for (int d = 0; d < 4; ++d) w[x][y][d] = IsWall(PosRc{x, y}, static_cast<DirEn>(d));
    }
    bool At(PosRc p, DirEn d) const { return w[p.x][p.y][d]; }
    void Set(PosRc p, DirEn d, bool on) {
        w[p.x][p.y][d] = on;
        PosRc n = p;
        Move(n, d);
        w[n.x][n.y][OppositeDir(d)] = on;
    }
};

PosRc Neighbour(PosRc p, DirEn d) {
    return PosRc{d == UP ? p.x - 1 : d == DOWN ? p.x + 1 : p.x, d == LEFT ? p.y - 1 : d == RIGHT ? p.y + 1 : p.y};
}

// The team's sweep over the temporary walls; `target` stops it once reached (the value of a
// cell never changes once given). Returns the number of cells reached.
CARDINAL SweepTemp(const TempWalls& walls, PosRc from, const PosRc* target, CardAr& d) {
    bool marked[MAX_ARENA_HEIGHT + 2][MAX_ARENA_WIDTH + 2] = {};
    for (auto& row : d)
        for (auto& v : row) v = UNREACHED_CARD;
    d[from.x][from.y] = 0;
    marked[from.x][from.y] = true;
    CARDINAL reached = 1;
    static constexpr DirEn order[4] = {LEFT, RIGHT, DOWN, UP};
    bool markedSome = true;
    for (int sweep = 0; markedSome && sweep < 1000; ++sweep) {
        if (target != nullptr && marked[target->x][target->y]) break;
        markedSome = false;
        for (CARDINAL x = 1; x <= gArenaHeight; ++x)
            for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
                if (!marked[x][y]) continue;
                for (DirEn dir : order) {
                    if (walls.At(PosRc{x, y}, dir)) continue;
                    const PosRc n = Neighbour(PosRc{x, y}, dir);
                    if (marked[n.x][n.y]) continue;
                    d[n.x][n.y] = d[x][y] + 1;
                    marked[n.x][n.y] = true;
                    markedSome = true;
                    ++reached;
                }
            }
    }
    return reached;
}

struct WallPlanner {
    WayAr route;
    PutWallAr& walls;
    CARDINAL nbrWalls;
    TempWalls temp;
    PosRc e;
    PosRc posEnnemi{0, 0};

    WallPlanner(const WayAr& r, PutWallAr& w, CARDINAL n) : walls(w), nbrWalls(n) {
        for (int i = 0; i <= 6; ++i) route[i] = r[i];
        temp.Load();
        e = route[gNbrSteps];
    }

    bool ZitOpOnzeWeg(DirEn dir, CARDINAL step) const {
        if (step == gNbrSteps) return false;
        return Direction(route[step], route[step + 1]) == dir;
    }

    CARDINAL ShortestDistWithTempWalls(PosRc pos1, PosRc pos2) const {
        CardAr d;
        SweepTemp(temp, pos1, &pos2, d);
        return d[pos2.x][pos2.y];
    }

    bool SpelerZitVast(PosRc pos) const {
        CardAr d;
        const CARDINAL reached = SweepTemp(temp, pos, nullptr, d);
        const CARDINAL cells = static_cast<CARDINAL>(gArenaHeight) * gArenaWidth;
        return cells - reached > cells / 2;
    }

    bool AnyoneCutOff() const {
        return SpelerZitVast(e) || SpelerZitVast(gOurHomeCell1) || SpelerZitVast(gOurHomeCell2);
    }

    bool OutsideSafeAreas(PosRc p) const { return !IsSafeArea(gTheirCamp, p) && !IsSafeArea(gOurCamp, p); }

    bool Komen2ArraysOvereen(const PosRc* array1, CARDINAL lengteArray1) const {
        CARDINAL count = 0;
        for (CARDINAL k = 1; k <= lengteArray1; ++k)
            for (CARDINAL j = 1; j <= gNbrSteps; ++j)
                if (AreSamePos(array1[k], route[j])) ++count;
        return count == lengteArray1;
    }

    // Walls in an enemy that the route passes on every open side. Returns whether it put a wall.
    bool CanWeCloseInOnEnemy() {
        bool put = false;
        for (ObjectEn kind : {EATER, GHOST, HUNTER, EXPLORER}) {
            if (nbrWalls == 0) break;
            bool remembered = false;
            for (CARDINAL x = 1; x <= gArenaHeight; ++x)
                for (CARDINAL y = 1; y <= gArenaWidth; ++y)
                    if (InfoAr[x][y].object == kind && InfoAr[x][y].camp == gTheirCamp) {
                        posEnnemi = PosRc{x, y};  // the last one in reading order
                        remembered = true;
                    }
            if (!remembered) continue;
            PosRc open[5];
            CARDINAL walsToPut = 0;
            for (DirEn side : {UP, RIGHT, DOWN, LEFT})
                if (!IsWall(posEnnemi, side)) open[++walsToPut] = Neighbour(posEnnemi, side);
            if (walsToPut > nbrWalls || !Komen2ArraysOvereen(open, walsToPut)) continue;
            for (CARDINAL i = 1; i <= gNbrSteps; ++i) {
                if (CalculateDistance(route[i], posEnnemi) != 1) continue;
                const DirEn d = Direction(route[i], posEnnemi);
                if (ZitOpOnzeWeg(d, i) || temp.At(route[i], d) || !OutsideSafeAreas(route[i])) continue;
                temp.Set(route[i], d, true);
                if (AnyoneCutOff()) {
                    temp.Set(route[i], d, false);
                } else {
                    walls[i] = WallRc{true, d};
                    --nbrWalls;
                    put = true;
                }
            }
        }
        return put;
    }

    // A wall on the approach to an opposing home; the last one found is the one to put.
    bool TryAroundTheirHome(CARDINAL& step, DirEn& side) {
        bool found = false;
        for (const PosRc& home : {gTheirHomeCell1, gTheirHomeCell2})
            for (CARDINAL i = 1; i <= gNbrSteps; ++i) {
                if (CalculateDistance(route[i], home) != 4) continue;
                for (DirEn s : {UP, RIGHT, DOWN, LEFT}) {
                    if (temp.At(route[i], s) || ZitOpOnzeWeg(s, i) || !OutsideSafeAreas(route[i])) continue;
                    PosRc n = route[i];
                    if (!MoveIfInArena(n, s)) continue;
                    if (CalculateDistance(n, home) != 3) continue;  // checked first: it costs nothing
                    temp.Set(route[i], s, true);
                    const bool cutOff = AnyoneCutOff();
                    temp.Set(route[i], s, false);
                    if (!cutOff) {
                        step = i;
                        side = s;
                        found = true;
                    }
                }
            }
        return found;
    }

    void Plan(ObjectEn whatiam) {
        ObjectEn enemy = GHOST;
        bool foundEnnemi = true;
        if (whatiam == GHOST) enemy = HUNTER;
        if (whatiam == HUNTER) foundEnnemi = false;
        const CARDINAL area = static_cast<CARDINAL>(gArenaHeight) * gArenaWidth;
        CARDINAL distEnnemi = area;

        for (CARDINAL tries = 0; nbrWalls > 0 && tries < 50; ++tries) {
            if (foundEnnemi) {
                foundEnnemi = false;
                distEnnemi = area;
                for (CARDINAL x = 1; x <= gArenaHeight; ++x)
                    for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
                        if (InfoAr[x][y].object != enemy || InfoAr[x][y].camp != gTheirCamp) continue;
                        const CARDINAL dist = ShortestDistWithTempWalls(e, PosRc{x, y});
                        if (dist < distEnnemi) {
                            distEnnemi = dist;
                            posEnnemi = PosRc{x, y};
                            foundEnnemi = true;
                        }
                    }
            }
            CARDINAL distWithBestWall = distEnnemi;
            bool chosen = false;
            CARDINAL step = 0;
            DirEn side = UP;
            bool changed = false;

            if (distEnnemi < 11 && whatiam != HUNTER) {
                // Delay the enemy: the first candidate with the greatest delay.
                for (CARDINAL i = 1; i <= gNbrSteps; ++i)
                    for (DirEn s : {UP, RIGHT, DOWN, LEFT}) {
                        if (temp.At(route[i], s) || !foundEnnemi || ZitOpOnzeWeg(s, i) ||
                            !OutsideSafeAreas(route[i]))
                            continue;
                        PosRc n = route[i];
                        if (!MoveIfInArena(n, s)) continue;
                        temp.Set(route[i], s, true);
                        const CARDINAL dist = ShortestDistWithTempWalls(e, posEnnemi);
                        if (dist > distWithBestWall && !AnyoneCutOff()) {
                            distWithBestWall = dist;
                            chosen = true;
                            step = i;
                            side = s;
                        }
                        temp.Set(route[i], s, false);
                    }
            } else {
                changed = CanWeCloseInOnEnemy();
                // A wall found around their home is put only while a wall is left.
                chosen = TryAroundTheirHome(step, side) && nbrWalls > 0;
            }
            if (chosen) {
                walls[step] = WallRc{true, side};
                temp.Set(route[step], side, true);
                --nbrWalls;
                changed = true;
            }
            // A try that changed nothing leaves the same state for the next one, which would
            // then find nothing again: the remaining tries can be skipped.
            if (!changed) break;
        }
    }
};

}  // namespace

void PutWall(const WayAr& route, ObjectEn whatiam, CARDINAL nbrWalls, PutWallAr& walls) {
    for (CARDINAL i = 1; i <= 6; ++i) walls[i] = WallRc{false, UP};
    if (nbrWalls == 0 || gNbrSteps == 0) return;
    WallPlanner planner(route, walls, nbrWalls);
    planner.Plan(whatiam);
}

}  // namespace nq

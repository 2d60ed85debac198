#include "teams/tp/TPSimplesEater.h"

#include <stdexcept>
#include <vector>

#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSearch.h"
#include "teams/tp/TPSimples.h"

namespace tp {

using namespace glim;

namespace eater {

namespace {

// Module state, refreshed on each call.
GameConfRc ggameConf;
CARDINAL glimitappels = 2;   // apples the eater may carry before it heads home
CampEn gonskamp = WHITE;
CampEn ganderkamp = BLACK;
PosRc ghome_left{1, 1};
PosRc ghome_right{1, 1};
PosRc gvijandlinks{1, 1};
PosRc gvijandrechts{1, 1};

// The bounded step count looks 12 steps deep; farther cells count as their distance plus 12.
constexpr CARDINAL STEP_DEPTH = 12;
constexpr std::uint16_t FAR = 0xFFFF;

// What one call of the eater keeps. The step counts follow the walls only, and walls are
// two-sided, so the count between two cells is the same from either end: one breadth-first
// table per source cell serves every question about that cell.
struct EaterCache {
    ArenaSize size{};
    WallCache walls;
    WayCache way{EATER, WHITE};
    std::array<bool, TABLE_CELLS> rowDone{};
    std::array<StepTable, TABLE_CELLS> rows{};

    // Derived from the memory, valid for `version`.
    std::uint64_t version = 0;
    std::array<std::uint8_t, TABLE_CELLS> apple{}, bonus{}, mine{};
    std::array<std::uint8_t, TABLE_CELLS> ghostsNear{}, ourExplorersNear{}, theirExplorersNear{};
    std::array<std::uint8_t, TABLE_CELLS> ownZone{};
    std::array<std::int8_t, TABLE_CELLS> homeCel{};  // -1 not known, 0 left, 1 right
};

EaterCache gCache;

const StepTable& Row(PosRc source) {
    const int s = CellIndex(source);
    if (!gCache.rowDone[s]) {
        StepTable& row = gCache.rows[s];
        row.fill(FAR);
        row[s] = 0;
        int queue[TABLE_CELLS];
        int head = 0, tail = 0;
        queue[tail++] = s;
        while (head < tail) {
            const int c = queue[head++];
            if (row[c] >= STEP_DEPTH) continue;
            const PosRc p = CellPos(c);
            for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
                PosRc n;
                if (gCache.walls.Wall(p, dir) || !gCache.size.Neighbour(p, dir, n)) continue;
                const int ni = CellIndex(n);
                if (row[ni] != FAR) continue;
                row[ni] = static_cast<std::uint16_t>(row[c] + 1);
                queue[tail++] = ni;
            }
        }
        gCache.rowDone[s] = true;
    }
    return gCache.rows[s];
}

// MinAantalStappen, answered from the table of `source`.
CARDINAL Steps(PosRc source, PosRc other) {
    if (source == other) return 0;
    if (!gCache.size.Inside(source) || !gCache.size.Inside(other)) return CalculateDistance(source, other) + STEP_DEPTH;
    const std::uint16_t d = Row(source)[CellIndex(other)];
    return d == FAR ? CalculateDistance(source, other) + STEP_DEPTH : d;
}

CARDINAL CountNear(const ObjectList& objects, PosRc middelpunt, CARDINAL straal) {
    CARDINAL n = 0;
    for (const ObjectListRc& object : objects)
        if (Steps(object.pos, middelpunt) <= straal) ++n;
    return n;
}

// Brings the tables derived from the memory up to date.
void Refresh() {
    if (gCache.version == MemoryVersion()) return;
    gCache.version = MemoryVersion();
    const ArenaSize& size = gCache.size;
    const ObjectList ghosts = GetObjectList(GHOST, ganderkamp);
    const ObjectList ourExplorers = GetObjectList(EXPLORER, gonskamp);
    const ObjectList theirExplorers = GetObjectList(EXPLORER, ganderkamp);
    gCache.homeCel.fill(-1);
    for (CARDINAL x = 1; x <= size.height; ++x)
        for (CARDINAL y = 1; y <= size.width; ++y) {
            const PosRc p{x, y};
            const int c = CellIndex(p);
            gCache.apple[c] = IsOnPos(APPLE, p);
            gCache.bonus[c] = IsOnPos(BONUS, p);
            gCache.mine[c] = IsMineOn(p);
            gCache.ghostsNear[c] = static_cast<std::uint8_t>(std::min<CARDINAL>(255, CountNear(ghosts, p, 5)));
            gCache.ourExplorersNear[c] = static_cast<std::uint8_t>(std::min<CARDINAL>(255, CountNear(ourExplorers, p, 5)));
            gCache.theirExplorersNear[c] = static_cast<std::uint8_t>(std::min<CARDINAL>(255, CountNear(theirExplorers, p, 5)));
            gCache.ownZone[c] = Steps(gvijandlinks, p) > 5 && Steps(gvijandrechts, p) > 5;
        }
}

// Number of cells of the rectangle between two corners on which `wat` of `kamp` is remembered.
CARDINAL IsInRechthoek(PosRc grens1, PosRc grens2, ObjectEn wat, CampEn kamp) {
    CARDINAL n = 0;
    for (CARDINAL x = std::min(grens1.x, grens2.x); x <= std::max(grens1.x, grens2.x); ++x)
        for (CARDINAL y = std::min(grens1.y, grens2.y); y <= std::max(grens1.y, grens2.y); ++y)
            if (CountOnPos(wat, kamp, {x, y}) > 0) ++n;
    return n;
}

void Homecels(CampEn camp) {
    const CARDINAL H = ggameConf.arenaHeight;
    const CARDINAL W = ggameConf.arenaWidth;
    gonskamp = camp;
    ganderkamp = OppositeCamp(camp);
    const CARDINAL ours = camp == WHITE ? 1 : H;
    const CARDINAL theirs = camp == WHITE ? H : 1;
    ghome_left = {ours, 1};
    ghome_right = {ours, W};
    gvijandlinks = {theirs, 1};
    gvijandrechts = {theirs, W};
}

bool IsOurHome(PosRc p) { return p == ghome_left || p == ghome_right; }

// One route search: a depth-first enumeration of the move sequences from the start, every
// finished sequence evaluated against the best route so far.
class RouteSearch {
public:
    RouteSearch(int doel, CARDINAL nbrGedaan, bool naardoel, CARDINAL afstand, const WegArType& hulpAr)
        : doel_(doel), nbrGedaan_(nbrGedaan), naardoel_(naardoel), afstand_(afstand) {
        best_ = {hulpAr, nbrGedaan, 0, false, {1, 1}};
    }

    void Run(PosRc start, PosRc goal, CARDINAL maxSteps) {
        WegArType steps = best_.routeAr;
        ZoekWeg(start, goal, nbrGedaan_, maxSteps, 0, steps);
    }

    // Between the two runs: the score, the steps and the distance start again; whether the goal
    // was reached, the steps array and the end cell stay.
    void Restart() {
        best_.score = 0;
        best_.gedanestappen = nbrGedaan_;
        besteafstand_ = 4000;
    }

    const RouteRc& Best() const { return best_; }
    CARDINAL BestDistance() const { return besteafstand_; }

private:
    void ZoekWeg(PosRc startpos, PosRc goalpos, CARDINAL nbrstappen, CARDINAL maxnbrstappen, CARDINAL score,
                 WegArType& stappenAr) {
        const int c = CellIndex(startpos);
        if (gCache.apple[c]) {
            ++score;
            // With an apple in hand and home close, the rest of this sequence heads home.
            if (doel_ == COLLECT) {
                const CARDINAL within = nbrstappen < 6 ? 6 - nbrstappen : 0;
                if (Steps(ghome_left, startpos) < within || Steps(ghome_right, startpos) < within)
                    goalpos = BesteHomeCel(startpos, GHOST);
            }
        }
        // The limit ends a sequence also when the steps planned before already reach it, so the
        // six-step array is never overrun.
        if ((startpos == goalpos && doel_ != COLLECT) || nbrstappen >= maxnbrstappen) {
            Evaluate(startpos, goalpos, nbrstappen, score, stappenAr);
            return;
        }
        ++nbrstappen;
        for (DirEn dir : {UP, DOWN, LEFT, RIGHT}) {
            PosRc next;
            if (!gCache.size.Neighbour(startpos, dir, next) || gCache.way.Blocked(startpos, dir)) continue;
            stappenAr[nbrstappen] = dir;
            ZoekWeg(next, goalpos, nbrstappen, maxnbrstappen, score, stappenAr);
        }
    }

    void Evaluate(PosRc startpos, PosRc goalpos, CARDINAL nbrstappen, CARDINAL score, const WegArType& stappenAr) {
        const int c = CellIndex(startpos);
        const bool veilig = gCache.ghostsNear[c] == 0 && !gCache.mine[c];
        const bool thuis = IsOurHome(startpos);
        const bool eigenzone = gCache.ownZone[c];
        const CARDINAL stand = Steps(goalpos, startpos);
        if ((veilig || thuis) && eigenzone) {
            if (gCache.bonus[c]) {
                // A bonus is our explorer's business; it is worth something when theirs is near.
                if (gCache.ourExplorersNear[c] == 1) score = 0;
                if (gCache.theirExplorersNear[c] == 1) score += 1;
            }
            if (startpos == goalpos) best_.bereikbaar = true;
            switch (doel_) {
                case COLLECT:
                    if (score > best_.score || (score == best_.score && stand <= besteafstand_))
                        Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                    break;
                case REACH:
                    if (stand < afstand_) {
                        if (best_.bereikbaar && naardoel_) {
                            if (startpos == goalpos) {
                                if (score > best_.score || eerste_) {
                                    eerste_ = false;
                                    Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                                } else if (score == best_.score && nbrstappen < best_.gedanestappen) {
                                    Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                                }
                            }
                        } else if (score > best_.score || (score == best_.score && stand < besteafstand_)) {
                            Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                        }
                    }
                    break;
                case CLOSE:
                    if (stand < besteafstand_ || (stand == besteafstand_ && score > best_.score) ||
                        (stand == besteafstand_ && score == best_.score && nbrstappen < best_.gedanestappen))
                        Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                    break;
                default:
                    break;
            }
        }
        if (doel_ == CLOSE_SAFE && !gCache.mine[c] && stand < besteafstand_)
            Vervangen(startpos, nbrstappen, score, stand, stappenAr);
    }

    void Vervangen(PosRc startpos, CARDINAL nbrstappen, CARDINAL score, CARDINAL stand, const WegArType& stappenAr) {
        best_.score = score;
        besteafstand_ = stand;
        best_.gedanestappen = nbrstappen;
        best_.pos = startpos;
        for (CARDINAL i = nbrGedaan_ + 1; i <= nbrstappen; ++i) best_.routeAr[i] = stappenAr[i];
    }

    int doel_;
    CARDINAL nbrGedaan_;
    bool naardoel_;
    CARDINAL afstand_;
    bool eerste_ = true;
    RouteRc best_{};
    CARDINAL besteafstand_ = 4000;
};

RouteRc KiesRoute(const PropRc& eig, const RouteRc& kans1, const RouteRc& kans2) {
    bool left;
    if (kans1.bereikbaar && kans2.bereikbaar) {
        if (kans1.score != kans2.score) left = kans1.score > kans2.score;
        else left = !(kans2.gedanestappen < kans1.gedanestappen);
    } else {
        left = kans1.bereikbaar;
    }
    const RouteRc& chosen = left ? kans1 : kans2;
    if (chosen.gedanestappen < eig.nbrMoves) {
        // Home before the turn is over: the apples are dropped there, so go on as an empty eater.
        PropRc empty = eig;
        empty.nbrApples = 0;
        return NearestAppel(empty, chosen.gedanestappen, left ? ghome_left : ghome_right, chosen.routeAr);
    }
    return chosen;
}

RouteRc GoHome(const PropRc& eig, const WegArType& hulpweg) {
    const int taak = eig.nbrApples > 2 * glimitappels ? CLOSE : REACH;
    const PosRc target = BesteHomeCel(eig.pos, GHOST);
    RouteRc route = BesteWeg(eig.pos, target, taak, 0, eig, hulpweg, false);
    if (route.gedanestappen == 0) route = BesteWeg(eig.pos, target, taak, 1, eig, hulpweg, false);
    return route;
}

MoveRc* MakeRouteLL(const WegArType& routeAr, CARDINAL nbrMoves) {
    MoveRc* first = nullptr;
    MoveRc** last = &first;
    for (CARDINAL i = 1; i <= nbrMoves && i < routeAr.size(); ++i) {
        *last = new MoveRc{routeAr[i], false, UP, nullptr};
        last = &(*last)->next;
    }
    return first;
}

// The apples on the route will be ours: forget them.
void GeefWinst(const PropRc& prop, const RouteRc& route) {
    PosRc pos = prop.pos;
    for (CARDINAL i = 1; i <= route.gedanestappen && i < route.routeAr.size(); ++i) {
        MoveIfInArena(pos, route.routeAr[i]);
        if (IsOnPos(APPLE, pos)) RemoveFromMemory(APPLE, OurCamp, pos, prop);
    }
}

}  // namespace

void BeginEaterCall() {
    ggameConf = GetGameConf();
    glimitappels = ggameConf.arenaHeight * ggameConf.arenaWidth > 160 ? 1 : 2;
    Homecels(OurCamp);
    gCache.size = {ggameConf.arenaHeight, ggameConf.arenaWidth};
    gCache.walls = WallCache{};
    gCache.way = WayCache{EATER, gonskamp};
    gCache.rowDone.fill(false);
    gCache.version = 0;
    Refresh();
}

CARDINAL MinAantalStappen(PosRc beginpos, PosRc eindpos) { return Steps(beginpos, eindpos); }

CARDINAL IsInStraal(PosRc middelpunt, CARDINAL straal, ObjectEn wat, CampEn kamp) {
    return CountNear(GetObjectList(wat, kamp), middelpunt, straal);
}

PosRc BesteHomeCel(PosRc plaats, ObjectEn vijand) {
    const bool cacheable = vijand == GHOST && gCache.size.Inside(plaats);
    if (cacheable) {
        Refresh();
        const std::int8_t known = gCache.homeCel[CellIndex(plaats)];
        if (known >= 0) return known == 0 ? ghome_left : ghome_right;
    }
    bool left;
    const bool bl = IsInStraal(ghome_left, 3, vijand, ganderkamp) < 3;
    const bool br = IsInStraal(ghome_right, 3, vijand, ganderkamp) < 3;
    if (bl != br) {
        left = bl;
    } else {
        const CARDINAL l = IsInRechthoek(ghome_left, plaats, vijand, ganderkamp);
        const CARDINAL r = IsInRechthoek(ghome_right, plaats, vijand, ganderkamp);
        if (l != r) left = l < r;
        else left = !(Steps(ghome_right, plaats) < Steps(ghome_left, plaats));
    }
    if (cacheable) gCache.homeCel[CellIndex(plaats)] = left ? 0 : 1;
    return left ? ghome_left : ghome_right;
}

RouteRc BesteWeg(PosRc Startpos, PosRc Goalpos, int Doel, CARDINAL Nbrgedanestappen, const PropRc& eign,
                 const WegArType& hulpAr, bool naardoel) {
    Refresh();
    RouteSearch search(Doel, Nbrgedanestappen, naardoel, Steps(Goalpos, Startpos), hulpAr);
    search.Run(Startpos, Goalpos, eign.nbrMoves);
    const RouteRc first = search.Best();
    const CARDINAL firstDistance = search.BestDistance();
    // The same again with one step less: a shorter route of the same value may be safer.
    search.Restart();
    search.Run(Startpos, Goalpos, eign.nbrMoves > 0 ? eign.nbrMoves - 1 : 0);
    const RouteRc& second = search.Best();
    const CARDINAL secondDistance = search.BestDistance();
    bool secondWins;
    if (Doel == CLOSE || Doel == CLOSE_SAFE)
        secondWins = secondDistance < firstDistance || (secondDistance == firstDistance && second.score > first.score);
    else
        secondWins = second.score > first.score || (second.score == first.score && secondDistance < firstDistance);
    return secondWins ? second : first;
}

RouteRc NearestAppel(const PropRc& eig, CARDINAL nbrgedanestappen, PosRc beginpos, const WegArType& wegAr) {
    // The course is the apple farther than 5 steps with the most apples around it (the nearer on
    // a tie); nearer apples are scored by the route search on the way.
    const ObjectList apples = GetObjectList(APPLE, gonskamp);
    bool found = false;
    PosRc course{};
    CARDINAL bestCount = 0, bestSteps = 0;
    for (const ObjectListRc& apple : apples) {
        const CARDINAL steps = Steps(beginpos, apple.pos);
        if (steps <= 5) continue;
        const CARDINAL count = CountNear(apples, apple.pos, 3);
        if (!found || count > bestCount || (count == bestCount && steps < bestSteps)) {
            found = true;
            course = apple.pos;
            bestCount = count;
            bestSteps = steps;
        }
    }
    if (!found) {
        if (eig.nbrApples > 0) course = BesteHomeCel(eig.pos, GHOST);
        else course = {ggameConf.arenaHeight / 2, ggameConf.arenaWidth / 2};
    }
    return BesteWeg(beginpos, course, COLLECT, nbrgedanestappen, eig, wegAr, false);
}

}  // namespace eater

MoveRc* GetTPEaterMoves(const PropRc& prop) {
    using namespace eater;
    BeginEaterCall();
    WegArType hulpweg;
    hulpweg.fill(UP);
    const PosRc pos = prop.pos;
    const RouteRc kanlinks = BesteWeg(pos, ghome_left, REACH, 0, prop, hulpweg, true);
    const RouteRc kanrechts = BesteWeg(pos, ghome_right, REACH, 0, prop, hulpweg, true);
    RouteRc route;
    if (prop.nbrApples == 0) route = NearestAppel(prop, 0, pos, hulpweg);
    else if (kanlinks.bereikbaar || kanrechts.bereikbaar) route = KiesRoute(prop, kanlinks, kanrechts);
    else if (prop.nbrApples > glimitappels) route = GoHome(prop, hulpweg);
    else route = NearestAppel(prop, 0, pos, hulpweg);
    if (route.gedanestappen == 0) {
        // Nowhere to go: stay close to our hunter. Without one in the memory the eater stays.
        const ObjectList hunters = GetObjectList(HUNTER, gonskamp);
        if (hunters.empty()) throw std::runtime_error("the eater has no route and knows no hunter of ours");
        route = BesteWeg(pos, hunters.front().pos, CLOSE_SAFE, 0, prop, hulpweg, false);
    }
    MoveRc* moves = MakeRouteLL(route.routeAr, route.gedanestappen);
    try {
        GivePosition(moves, prop);
        GeefWinst(prop, route);
    } catch (...) {
        DisposeMoves(moves);
        throw;
    }
    return moves;
}

}  // namespace tp

/*
 * Sets up arenas and memories for the tests, and works out by plain exhaustive recursion the
 * answers that the team's fast searches are compared with. StartArena comes first: the random
 * cells, the remembered items and the literal searches read the arena globals, tp::OurCamp and the
 * team's memory that it prepares. The searches of the eater, hunter, ghost and explorer ask
 * IsSomethingInWayGeneral whether a step is open, while MinAantalStappen looks at walls alone.
 * Ties are settled by the order in which directions are tried, so that order is part of each
 * result. The one state kept here between calls is the store of step counts, keyed by cells and
 * walls.
 */
#include "tests/teams/tp/TPTestSupport.h"

#include <functional>
#include <map>

#include "tests/fixtures/ArenaFixture.h"
#include "teams/tp/TPSimples.h"

namespace tptest {

void StartArena(const std::vector<std::string>& rows, CampEn ourCamp) {
    test::LoadArena(rows, false);
    // Remember stamps its items with this counter, so it must be set before the memory is filled.
    gTurnCtr = 1;
    tp::OurCamp = ourCamp;
    tp::ResetMemoryModule();
    tp::RefreshMemory();
}

std::vector<std::string> RandomArena(std::mt19937& rng, int h, int w, double wallChance) {
    std::vector<std::string> rows = test::OpenArena(h, w);
    std::bernoulli_distribution wall(wallChance);
    for (int x = 1; x <= h; ++x)
        for (int y = 1; y <= w; ++y) {
            // Cell (x, y) is drawn at [2x - 1][2y - 1], its right side one column on and its lower
            // side one row on: cell (2, 3) is at [3][5], with sides at [3][6] and [4][5]. The
            // tests on y < w and x < h leave the outer border as OpenArena drew it.
            if (y < w && wall(rng)) rows[2 * x - 1][2 * y] = '|';
            if (x < h && wall(rng)) rows[2 * x][2 * y - 1] = '-';
        }
    return rows;
}

PosRc RandomCell(std::mt19937& rng) {
    std::uniform_int_distribution<CARDINAL> row(1, gArenaHeight), col(1, gArenaWidth);
    const CARDINAL x = row(rng);
    return {x, col(rng)};
}

void Remember(ObjectEn what, CampEn camp, PosRc pos, CARDINAL ghostID) {
    tp::PutMemoryItem({what, ghostID, camp, pos, EATER, gTurnCtr, true});
}

void RandomMemory(std::mt19937& rng, int n) {
    // Repeated kinds set the odds: of 11 entries 3 are apples, 2 bonuses and 2 ghosts, the others
    // one each.
    static const ObjectEn kinds[] = {APPLE, APPLE, APPLE, BONUS, BONUS, MINE, EATER, GHOST, GHOST, HUNTER, EXPLORER};
    std::uniform_int_distribution<int> kind(0, sizeof kinds / sizeof kinds[0] - 1), camp(0, 1), id(1, 4);
    for (int i = 0; i < n; ++i) {
        const ObjectEn what = kinds[kind(rng)];
        const CampEn c = static_cast<CampEn>(camp(rng));
        // Kinds below EATER in the enum always get our camp, the others the drawn one, so this
        // depends on the order of ObjectEn. Nothing stops two items from sharing a cell.
        Remember(what, what >= EATER ? c : tp::OurCamp, RandomCell(rng), what == GHOST ? static_cast<CARDINAL>(id(rng)) : 0);
    }
}

namespace lit {

namespace {

bool Remembered(ObjectEn what, CampEn camp, PosRc pos) {
    const auto& items = tp::MemoryItems();
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (item->what == what && item->camp == camp && item->pos == pos) return true;
    return false;
}

// Moves without a bounds check, so callers first make sure that the step is open.
PosRc Stepped(PosRc p, DirEn dir) {
    Move(p, dir);
    return p;
}

// Step counts depend on the walls only: remembered per pair while the walls stay.
std::map<std::tuple<CARDINAL, CARDINAL, CARDINAL, CARDINAL, std::uint64_t>, CARDINAL> gStepsSeen;
bool gRememberSteps = true;
// Hashes the walls cell by cell in a fixed order, then mixes in the arena's size, so counts stored
// for one set of walls are not looked up for another.
std::uint64_t WallPrint() {
    std::uint64_t h = 1469598103934665603ull;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y)
            for (DirEn d : {UP, RIGHT, DOWN, LEFT}) h = (h ^ (gArena[x][y].walls[d] ? 1 : 0)) * 1099511628211ull;
    return h ^ (gArenaHeight * 100 + gArenaWidth);
}

}  // namespace

// The camp is ignored: an item of either side counts.
bool IsOnPos(ObjectEn object, PosRc pos) {
    const auto& items = tp::MemoryItems();
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (item->what == object && item->pos == pos) return true;
    return false;
}

// Tells whether the caller cannot take this step. The order of the tests matters, since the first
// one that applies decides; apples, bonuses and mines never block.
bool IsSomethingInWayGeneral(PosRc currentPos, DirEn direction, ObjectEn caller, CampEn callerCamp) {
    PosRc destination = currentPos;
    // MoveIfInArena also moves destination, which the tests below rely on.
    if (!IsInArena(currentPos) || !MoveIfInArena(destination, direction)) return true;
    if (ToOppositeHome(callerCamp, currentPos, direction)) return true;
    // A home cell that passed the test above is open before walls and remembered players are
    // looked at, so neither can close it.
    if (IsHome(destination)) return false;
    if (IsWall(currentPos, direction)) return true;
    const CampEn own = callerCamp, other = OppositeCamp(callerCamp);
    auto at = [&](ObjectEn what, CampEn camp) { return Remembered(what, camp, destination); };
    // A player's own kind and camp does not block an eater or an explorer. A ghost may step onto
    // the opposing eater and explorer, and a hunter onto opposing ghosts; other players stand in
    // their way.
    switch (caller) {
        case EATER:
            return at(EATER, other) || at(EXPLORER, own) || at(EXPLORER, other) || at(HUNTER, own) ||
                   at(HUNTER, other) || at(GHOST, own) || at(GHOST, other);
        case EXPLORER:
            return at(EATER, own) || at(EATER, other) || at(EXPLORER, other) || at(HUNTER, own) ||
                   at(HUNTER, other) || at(GHOST, own) || at(GHOST, other);
        case GHOST:
            return at(EATER, own) || at(EXPLORER, own) || at(HUNTER, own) || at(HUNTER, other) || at(GHOST, own) ||
                   at(GHOST, other);
        case HUNTER:
            return at(EATER, own) || at(EATER, other) || at(EXPLORER, own) || at(EXPLORER, other) ||
                   at(HUNTER, own) || at(HUNTER, other) || at(GHOST, own);
        default:
            return false;
    }
}

// Clearing on every switch means that no count from before can answer a later call.
void RememberStepCounts(bool on) {
    gRememberSteps = on;
    gStepsSeen.clear();
}

// Counts steps through the walls, exactly up to 12. A cell not reached by then gets its
// CalculateDistance plus 12, so a distance of 3 gives 15, beyond the radii of 3 and 5 used below.
CARDINAL MinAantalStappen(PosRc beginpos, PosRc eindpos) {
    // Needed because the search does not mark its start: stepping to a neighbour and back would
    // write 2 there.
    if (beginpos == eindpos) return 0;
    const auto key = std::make_tuple(beginpos.x, beginpos.y, eindpos.x, eindpos.y, gRememberSteps ? WallPrint() : 0);
    if (gRememberSteps)
        if (auto seen = gStepsSeen.find(key); seen != gStepsSeen.end()) return seen->second;
    CARDINAL table[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1] = {};
    std::function<void(PosRc, CARDINAL)> Zoek = [&](PosRc pos, CARDINAL t) {
        t = t + 1;
        if (t > 12) return;
        for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            if (IsWall(pos, dir)) continue;
            const PosRc n = Stepped(pos, dir);
            // Zero means not reached yet. A cell is entered again only with a smaller count, which
            // corrects values first found by a detour.
            if (table[n.x][n.y] == 0 || table[n.x][n.y] > t) {
                table[n.x][n.y] = t;
                Zoek(n, t);
            }
        }
    };
    Zoek(beginpos, 0);
    const CARDINAL steps = table[eindpos.x][eindpos.y] == 0 ? CalculateDistance(beginpos, eindpos) + 12
                                                            : table[eindpos.x][eindpos.y];
    if (gRememberSteps) gStepsSeen[key] = steps;
    return steps;
}

namespace {

using tp::eater::RouteRc;
using tp::eater::WegArType;

// The eater's route search as its rules read, every question asked of the memory afresh.
struct LiteralEater {
    CampEn gonskamp, ganderkamp;
    PosRc ghome_left, ghome_right, gvijandlinks, gvijandrechts;

    LiteralEater() {
        const GameConfRc conf = GetGameConf();
        gonskamp = tp::OurCamp;
        ganderkamp = OppositeCamp(gonskamp);
        // WHITE's home corners lie in row 1 and BLACK's in the last row: for WHITE in an 8 x 10
        // arena, ours are (1, 1) and (1, 10), theirs (8, 1) and (8, 10).
        const CARDINAL ours = gonskamp == WHITE ? 1 : conf.arenaHeight;
        const CARDINAL theirs = gonskamp == WHITE ? conf.arenaHeight : 1;
        ghome_left = {ours, 1};
        ghome_right = {ours, conf.arenaWidth};
        gvijandlinks = {theirs, 1};
        gvijandrechts = {theirs, conf.arenaWidth};
    }

    bool OnPos(ObjectEn gezocht, CampEn camp, PosRc plaats) {
        for (const auto& o : tp::GetObjectList(gezocht, camp))
            if (o.pos == plaats) return true;
        return false;
    }
    // Counts cells, not items, so two items on one cell count once. The corners may be given in
    // any order.
    CARDINAL IsInRechthoek(PosRc g1, PosRc g2, ObjectEn wat, CampEn kamp) {
        CARDINAL n = 0;
        for (CARDINAL x = std::min(g1.x, g2.x); x <= std::max(g1.x, g2.x); ++x)
            for (CARDINAL y = std::min(g1.y, g2.y); y <= std::max(g1.y, g2.y); ++y)
                if (OnPos(wat, kamp, {x, y})) ++n;
        return n;
    }
    // Counts items, so two on one cell count twice; the radius is inclusive and measured in steps
    // round walls.
    CARDINAL IsInStraal(PosRc middelpunt, CARDINAL straal, ObjectEn wat, CampEn kamp) {
        CARDINAL n = 0;
        for (const auto& o : tp::GetObjectList(wat, kamp))
            if (MinAantalStappen(o.pos, middelpunt) <= straal) ++n;
        return n;
    }
    // A corner is acceptable with fewer than 3 opponents of this kind within 3 steps. If both or
    // neither are, the one with fewer of them in the rectangle to plaats wins, then the one fewer
    // steps away, then the left.
    PosRc BesteHomeCel(PosRc plaats, ObjectEn vijand) {
        const bool bl = IsInStraal(ghome_left, 3, vijand, ganderkamp) < 3;
        const bool br = IsInStraal(ghome_right, 3, vijand, ganderkamp) < 3;
        if (bl && !br) return ghome_left;
        if (br && !bl) return ghome_right;
        const CARDINAL l = IsInRechthoek(ghome_left, plaats, vijand, ganderkamp);
        const CARDINAL r = IsInRechthoek(ghome_right, plaats, vijand, ganderkamp);
        if (l < r) return ghome_left;
        if (r < l) return ghome_right;
        if (MinAantalStappen(ghome_right, plaats) < MinAantalStappen(ghome_left, plaats)) return ghome_right;
        return ghome_left;
    }

    // One BesteWeg.
    int doel;
    // Steps already planned before this search; entries 1 to N of a route are kept and new ones
    // start at N + 1.
    CARDINAL N;
    bool naardoel;
    CARDINAL afstand;
    bool eerste;
    RouteRc best;
    CARDINAL besteafstand;

    void Vervangen(PosRc startpos, CARDINAL nbrstappen, CARDINAL score, CARDINAL stand, const WegArType& stappenAr) {
        best.score = score;
        besteafstand = stand;
        best.gedanestappen = nbrstappen;
        best.pos = startpos;
        for (CARDINAL i = N + 1; i <= nbrstappen; ++i) best.routeAr[i] = stappenAr[i];
    }

    // Tries every sequence of open steps and judges a route only where it ends. The goal, score
    // and steps are passed by value, so a change in one branch does not reach its siblings.
    void ZoekWeg(PosRc startpos, PosRc goalpos, CARDINAL nbrstappen, CARDINAL maxnbrstappen, CARDINAL score,
                 WegArType stappenAr) {
        // The memory is not changed while searching, so an apple cell scores again each time the
        // route returns to it.
        if (OnPos(APPLE, gonskamp, startpos)) {
            score = score + 1;
            // Without a set goal, an apple near home turns this branch towards a home corner:
            // after 2 steps, a corner 3 steps away qualifies, as 3 < 6 - 2.
            if (doel == -1 && (MinAantalStappen(ghome_left, startpos) < 6 - nbrstappen ||
                               MinAantalStappen(ghome_right, startpos) < 6 - nbrstappen))
                goalpos = BesteHomeCel(startpos, GHOST);
        }
        // With doel -1 only routes of the full length are judged. A route with no open step before
        // that is dropped unjudged.
        if ((startpos == goalpos && doel != -1) || nbrstappen == maxnbrstappen) {
            const bool veilig = IsInStraal(startpos, 5, GHOST, ganderkamp) == 0 && !tp::IsMineOn(startpos);
            const bool thuis = startpos == ghome_left || startpos == ghome_right;
            const bool eigenzone = MinAantalStappen(startpos, gvijandlinks) > 5 && MinAantalStappen(startpos, gvijandrechts) > 5;
            const CARDINAL stand = MinAantalStappen(startpos, goalpos);
            if ((veilig || thuis) && eigenzone) {
                if (OnPos(BONUS, gonskamp, startpos)) {
                    // The order matters: our explorer nearby wipes the score first, and the
                    // opposing one can then still add 1.
                    if (IsInStraal(startpos, 5, EXPLORER, gonskamp) == 1) score = 0;
                    if (IsInStraal(startpos, 5, EXPLORER, ganderkamp) == 1) score = score + 1;
                }
                if (startpos == goalpos) best.bereikbaar = true;
                if (doel == -1) {
                    // Accepting equal distances lets the later of two equal routes win here; the
                    // other goals keep the earlier one.
                    if (score > best.score || (score == best.score && stand <= besteafstand))
                        Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                } else if (doel == 0) {
                    // An end no nearer to the goal than the start is refused.
                    if (stand < afstand) {
                        if (best.bereikbaar && naardoel) {
                            if (startpos == goalpos) {
                                // The first route to arrive replaces even a higher score that fell
                                // short: arriving with 1 beats stopping short with 3. After that,
                                // score and then fewer steps decide.
                                if (score > best.score || eerste) {
                                    eerste = false;
                                    Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                                } else if (score == best.score && nbrstappen < best.gedanestappen) {
                                    Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                                }
                            }
                        } else if (score > best.score || (score == best.score && stand < besteafstand)) {
                            Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                        }
                    }
                } else if (doel == 1) {
                    if (stand < besteafstand || (stand == besteafstand && score > best.score) ||
                        (stand == besteafstand && score == best.score && nbrstappen < best.gedanestappen))
                        Vervangen(startpos, nbrstappen, score, stand, stappenAr);
                }
            }
            // This goal stands outside the safety tests above: only a mine rules an end out, and
            // only distance counts.
            if (doel == 2 && !tp::IsMineOn(startpos) && stand < besteafstand)
                Vervangen(startpos, nbrstappen, score, stand, stappenAr);
            return;
        }
        nbrstappen = nbrstappen + 1;
        for (DirEn dir : {UP, DOWN, LEFT, RIGHT}) {
            PosRc next = startpos;
            if (!MoveIfInArena(next, dir)) continue;
            if (IsSomethingInWayGeneral(startpos, dir, EATER, tp::OurCamp)) continue;
            stappenAr[nbrstappen] = dir;
            ZoekWeg(next, goalpos, nbrstappen, maxnbrstappen, score, stappenAr);
        }
    }
};

}  // namespace

CARDINAL IsInStraal(PosRc middelpunt, CARDINAL straal, ObjectEn wat, CampEn kamp) {
    return LiteralEater().IsInStraal(middelpunt, straal, wat, kamp);
}

PosRc BesteHomeCel(PosRc plaats, ObjectEn vijand) { return LiteralEater().BesteHomeCel(plaats, vijand); }

// Searches with nbrMoves steps and again with one less. Each step changes the parity of x + y, so
// full-length routes of one length end on half the cells only. The limit is tested for equality,
// so N must not exceed nbrMoves - 1. If no route is accepted, the result keeps hulpAr's steps.
RouteRc BesteWeg(PosRc Startpos, PosRc Goalpos, int Doel, CARDINAL N, const PropRc& eign, const WegArType& hulpAr,
                 bool naardoel) {
    LiteralEater e;
    e.doel = Doel;
    e.N = N;
    e.naardoel = naardoel;
    e.afstand = MinAantalStappen(Startpos, Goalpos);
    e.eerste = true;
    e.best = {hulpAr, N, 0, false, {1, 1}};
    e.besteafstand = 4000;
    e.ZoekWeg(Startpos, Goalpos, N, eign.nbrMoves, 0, e.best.routeAr);
    const RouteRc first = e.best;
    const CARDINAL firstAfstand = e.besteafstand;
    // Only the score, step count and distance start afresh; eerste, bereikbaar, pos and the route
    // carry over from the first search.
    e.best.score = 0;
    e.best.gedanestappen = N;
    e.besteafstand = 4000;
    e.ZoekWeg(Startpos, Goalpos, N, eign.nbrMoves - 1, 0, e.best.routeAr);
    bool second;
    // Goals 1 and 2 rank distance before score, the others score before distance. A full tie keeps
    // the first, longer search.
    if (Doel == 1 || Doel == 2)
        second = e.besteafstand < firstAfstand || (e.besteafstand == firstAfstand && e.best.score > first.score);
    else
        second = e.best.score > first.score || (e.best.score == first.score && e.besteafstand < firstAfstand);
    return second ? e.best : first;
}

tp::hunter::PassResultRc TargetPass(const tp::hunter::PassRc& pass, PosRc currentPos, PosRc target,
                                    CARDINAL nbrMovesLeft, const tp::hunter::WegArType& bestMoves) {
    tp::hunter::PassResultRc r{false, currentPos, nbrMovesLeft, bestMoves, CalculateDistance(currentPos, target), 0};
    CARDINAL distancetotargetmin = CalculateDistance(currentPos, target);
    CARDINAL nbrmovesmin = 0;
    const CARDINAL nbrMoves = pass.prop.nbrMoves;
    const CARDINAL planned = nbrMoves - nbrMovesLeft;
    // Steps are stored from index 1, so nbrMovesAhead + nbrMovesLeft may be at most 13.
    DirEn steps[14] = {};
    std::function<void(PosRc, PosRc, CARDINAL)> FindBestMoves = [&](PosRc Mypos, PosRc Lastpos, CARDINAL nbrmoved) {
        if (nbrmoved > 0) {
            // Leaves apples near our eater and bonuses near our explorer alone. This only refuses
            // the end of a sequence; the search still goes on through such cells.
            const bool avoid = IsOnPos(MINE, Lastpos) ||
                               (IsOnPos(APPLE, Lastpos) && CalculateDistance(Lastpos, pass.eaterPos) <= 5) ||
                               (IsOnPos(BONUS, Lastpos) && CalculateDistance(Lastpos, pass.explorerPos) <= 5);
            if (!avoid) {
                const CARDINAL d = CalculateDistance(target, Mypos);
                // nbrmovesmin starts at 0, so a sequence that comes no closer than the start is
                // never taken.
                if (d < distancetotargetmin || (d == distancetotargetmin && nbrmoved < nbrmovesmin)) {
                    distancetotargetmin = d;
                    nbrmovesmin = nbrmoved;
                    // Steps looked ahead beyond this turn are not stored. With 5 moves of which 2
                    // are left, planned is 3 and entries 4 and 5 are written.
                    for (CARDINAL i = 1; i <= std::min(nbrmoved, nbrMovesLeft); ++i) r.bestMoves[planned + i] = steps[i];
                    r.currentPos = Lastpos;
                }
            }
        }
        nbrmoved = nbrmoved + 1;
        if (nbrmoved > pass.nbrMovesAhead + nbrMovesLeft) return;
        for (DirEn dir : {LEFT, RIGHT, DOWN, UP}) {
            if (IsSomethingInWayGeneral(Mypos, dir, HUNTER, tp::OurCamp)) continue;
            const PosRc next = Stepped(Mypos, dir);
            steps[nbrmoved] = dir;
            // Lastpos stops following after nbrMoves steps, while Mypos goes on and supplies the
            // distance.
            FindBestMoves(next, nbrmoved <= nbrMoves ? next : Lastpos, nbrmoved);
        }
    };
    if (currentPos != target) FindBestMoves(currentPos, currentPos, 0);
    r.bestDistance = distancetotargetmin;
    r.nbrMovesMin = nbrmovesmin;
    // The best sequence may be longer than the turn: 7 steps with 5 moves left use up 5 and leave
    // 0.
    r.nbrMovesLeft = nbrMovesLeft - std::min(nbrMovesLeft, nbrmovesmin);
    r.planned = r.nbrMovesLeft != nbrMoves;
    return r;
}

namespace {

// Spreads step counts outwards from myPos, going on from a cell whenever its count drops, until
// none can. A target that is never reached returns 666.
CARDINAL Relax(PosRc targetPos, PosRc myPos, ObjectEn caller, CampEn camp) {
    CARDINAL table[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];
    for (auto& row : table)
        for (auto& v : row) v = 666;
    table[myPos.x][myPos.y] = 0;
    std::function<void(PosRc)> CalculateDistances = [&](PosRc pos) {
        for (DirEn dir : {DOWN, UP, RIGHT, LEFT}) {
            PosRc n = pos;
            if (!MoveIfInArena(n, dir)) continue;
            if (table[n.x][n.y] > table[pos.x][pos.y] + 1 && !IsSomethingInWayGeneral(pos, dir, caller, camp)) {
                table[n.x][n.y] = table[pos.x][pos.y] + 1;
                CalculateDistances(n);
            }
        }
    };
    CalculateDistances(myPos);
    return table[targetPos.x][targetPos.y];
}

}  // namespace

CARDINAL IsInReach(PosRc targetPos, PosRc myPos) { return Relax(targetPos, myPos, GHOST, tp::OurCamp); }
// Takes the opposing hunter's view, so the camps swap in the tests on homes and players.
CARDINAL IsInReachForHunter(PosRc targetPos, PosRc myPos) {
    return Relax(targetPos, myPos, HUNTER, OppositeCamp(tp::OurCamp));
}

tp::StepTable VulVeldArray(PosRc origin) {
    tp::StepTable veld;
    veld.fill(tp::NOT_REACHED);
    auto at = [&](PosRc p) -> std::uint16_t& { return veld[tp::CellIndex(p)]; };
    at(origin) = 0;
    std::function<void(PosRc)> Vul = [&](PosRc pos) {
        for (DirEn dir : {DOWN, UP, RIGHT, LEFT}) {
            PosRc n = pos;
            if (!MoveIfInArena(n, dir)) continue;
            // Unreached cells must hold a value below 667 to be entered, which NOT_REACHED has to
            // respect. The strict comparison ends the recursion, as counts can only fall.
            if (at(n) < 667 && !IsWall(pos, dir) && at(n) > at(pos) + 1 &&
                !IsSomethingInWayGeneral(pos, dir, EXPLORER, tp::OurCamp)) {
                at(n) = static_cast<std::uint16_t>(at(pos) + 1);
                Vul(n);
            }
        }
    };
    Vul(origin);
    return veld;
}

}  // namespace lit
}  // namespace tptest

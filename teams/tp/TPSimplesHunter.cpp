#include "teams/tp/TPSimplesHunter.h"

#include <vector>

#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSearch.h"
#include "teams/tp/TPSimples.h"

namespace tp {

using namespace glim;

namespace hunter {

namespace {

constexpr CARDINAL MOVE_AWAY_FROM_HOMECEL = 2;  // how far inside a home corner a target lies

const DirEn SEARCH_ORDER[4] = {LEFT, RIGHT, DOWN, UP};

struct HunterCache {
    ArenaSize size{};
    WayCache way{HUNTER, WHITE};
};
HunterCache gCache;

PosRc CalculateNearestHomecel(PosRc mypos, CampEn camp) {
    const CARDINAL row = camp == WHITE ? 1 : gCache.size.height;
    const PosRc left{row, 1}, right{row, gCache.size.width};
    return CalculateDistance(mypos, right) < CalculateDistance(mypos, left) ? right : left;
}

BooleanMatrix BuildGhostsMatrix() {
    BooleanMatrix matrix{};
    for (const ObjectListRc& ghost : GetObjectList(GHOST, OppositeCamp(OurCamp)))
        if (ghost.pos.x <= MAX_ARENA_HEIGHT && ghost.pos.y <= MAX_ARENA_WIDTH) matrix[ghost.pos.x][ghost.pos.y] = true;
    return matrix;
}

// The hunting pass: the move sequence of at most `depth` steps that eats the most ghosts (2
// points each), the shorter one on equal score, the first found on a full tie.
class HuntingSearch {
public:
    HuntingSearch(BooleanMatrix& matrix, CARDINAL depth) : matrix_(matrix), depth_(depth) {}

    void Run(PosRc from) {
        Visit(from, 0, 0);
    }

    CARDINAL routeScoreMax = 0;
    CARDINAL nbrMovesMin = 0;
    std::array<DirEn, 14> bestSteps{};
    PosRc bestPos{};
    BooleanMatrix bestMatrix{};

private:
    void Visit(PosRc mypos, CARDINAL nbrmoved, CARDINAL score) {
        bool ate = false;
        if (matrix_[mypos.x][mypos.y]) {
            score += 2;
            matrix_[mypos.x][mypos.y] = false;
            ate = true;
        }
        if (nbrmoved > 0 && (score > routeScoreMax || (score == routeScoreMax && nbrmoved < nbrMovesMin))) {
            routeScoreMax = score;
            nbrMovesMin = nbrmoved;
            bestSteps = steps_;
            bestPos = mypos;
            bestMatrix = matrix_;
        }
        if (nbrmoved + 1 <= depth_) {
            for (DirEn dir : SEARCH_ORDER) {
                PosRc next;
                if (gCache.way.Blocked(mypos, dir) || !gCache.size.Neighbour(mypos, dir, next)) continue;
                steps_[nbrmoved + 1] = dir;
                Visit(next, nbrmoved + 1, score);
            }
        }
        if (ate) matrix_[mypos.x][mypos.y] = true;
    }

    BooleanMatrix& matrix_;
    CARDINAL depth_;
    std::array<DirEn, 14> steps_{};
};

bool AnyGhost(const BooleanMatrix& matrix) {
    for (const auto& row : matrix)
        for (bool ghost : row)
            if (ghost) return true;
    return false;
}

// The hunting pass of GoodMovesPossible. The ghosts the best sequence eats are forgotten.
bool HuntingPass(const PropRc& prop, PosRc& currentPos, CARDINAL& nbrMovesLeft, WegArType& bestMoves,
                 BooleanMatrix& matrix) {
    const CARDINAL planned = prop.nbrMoves - nbrMovesLeft;
    // Without a ghost in the matrix no sequence scores, so none would become the best.
    if (AnyGhost(matrix)) {
        BooleanMatrix work = matrix;
        HuntingSearch search(work, nbrMovesLeft);
        search.Run(currentPos);
        if (search.nbrMovesMin > 0) {
            for (CARDINAL i = 1; i <= search.nbrMovesMin; ++i) bestMoves[planned + i] = search.bestSteps[i];
            currentPos = search.bestPos;
            nbrMovesLeft -= std::min(nbrMovesLeft, search.nbrMovesMin);
            const CampEn other = OppositeCamp(OurCamp);
            for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x)
                for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y)
                    if (matrix[x][y] && !search.bestMatrix[x][y]) {
                        RemoveFromMemory(GHOST, other, {x, y}, prop);
                        GiveComment("One enemy ghost down the vacuum cleaner!");
                        matrix[x][y] = false;
                    }
        }
    }
    return nbrMovesLeft != prop.nbrMoves;
}

PosRc AdjustTargetPosition(PosRc pos) {
    auto adjust = [](CARDINAL c) { return c == 1 ? c + MOVE_AWAY_FROM_HOMECEL : c - MOVE_AWAY_FROM_HOMECEL; };
    return {adjust(pos.x), adjust(pos.y)};
}

bool EnemyGhostReachable(PosRc ghost) {
    for (DirEn dir : {UP, DOWN, LEFT, RIGHT})
        if (!gCache.way.Blocked(ghost, dir)) return true;
    return false;
}

// Our eater cannot move: every side is blocked for it or leads onto the hunter, which stands
// where the hunting pass has taken it (mypos).
bool EaterBlocked(PosRc eater, PosRc mypos) {
    for (DirEn dir : {UP, DOWN, LEFT, RIGHT}) {
        PosRc next = eater;
        gCache.size.Neighbour(eater, dir, next);  // clamped: a step out of the arena stays put
        if (!IsSomethingInWay(eater, dir, EATER) && next != mypos) return false;
    }
    return true;
}

PosRc GetTarget(PosRc mypos, BooleanMatrix& ghostsMatrix, CARDINAL bodyGuardLevel, PosRc eaterPos) {
    const CARDINAL H = gCache.size.height, W = gCache.size.width;
    PosRc target = CalculateNearestHomecel(mypos, OurCamp);
    // Ghosts waiting on the opponent's home corners cannot be reached there.
    const CARDINAL theirRow = OurCamp == WHITE ? H : 1;
    const PosRc theirLeft{theirRow, 1}, theirRight{theirRow, W};
    const bool ghostLeft = ghostsMatrix[theirLeft.x][theirLeft.y];
    const bool ghostRight = ghostsMatrix[theirRight.x][theirRight.y];
    ghostsMatrix[theirLeft.x][theirLeft.y] = false;
    ghostsMatrix[theirRight.x][theirRight.y] = false;

    if (bodyGuardLevel == 2 && !EaterBlocked(eaterPos, mypos)) return eaterPos;

    bool found = false;
    CARDINAL nearest = W + H + 1;
    for (CARDINAL x = 1; x <= H; ++x)
        for (CARDINAL y = 1; y <= W; ++y) {
            if (!ghostsMatrix[x][y]) continue;
            const CARDINAL d = CalculateDistance(mypos, {x, y});
            if (d < nearest && EnemyGhostReachable({x, y})) {
                nearest = d;
                target = {x, y};
                found = true;
            }
        }
    if (found) return target;
    if (ghostLeft && ghostRight)
        return AdjustTargetPosition(CalculateDistance(mypos, theirRight) < CalculateDistance(mypos, theirLeft) ? theirRight
                                                                                                                : theirLeft);
    if (ghostLeft) return AdjustTargetPosition(theirLeft);
    if (ghostRight) return AdjustTargetPosition(theirRight);
    if (bodyGuardLevel != 0) return eaterPos;
    return AdjustTargetPosition(CalculateNearestHomecel(mypos, OppositeCamp(OurCamp)));
}

MoveRc* MakeRouteLL(const WegArType& moves, CARDINAL nbrMoves) {
    MoveRc* first = nullptr;
    MoveRc** last = &first;
    for (CARDINAL i = 1; i <= nbrMoves && i < moves.size(); ++i) {
        *last = new MoveRc{moves[i], false, LEFT, nullptr};
        last = &(*last)->next;
    }
    return first;
}

}  // namespace

void BeginHunterCall() {
    gCache.size = ArenaSize::Current();
    gCache.way = WayCache{HUNTER, OurCamp};
}

// The pass towards a target enumerates every sequence of up to nbrMovesAhead + nbrMovesLeft
// steps in the order LEFT, RIGHT, DOWN, UP and keeps the first that comes strictly closer to the
// target (by distance) with the fewest steps, not counting a sequence whose position after the
// hunter's moves holds a remembered mine, an apple near our eater or a bonus near our explorer.
// The best is therefore the first sequence, in that order, of the smallest (distance, steps)
// pair; it is found here by counting which cells each step can reach, then walking back the
// first sequence that attains the pair, without listing the up to 4^12 sequences.
PassResultRc TargetPass(const PassRc& pass, PosRc currentPos, PosRc target, CARDINAL nbrMovesLeft,
                        const WegArType& bestMoves) {
    PassResultRc result{false, currentPos, nbrMovesLeft, bestMoves, CalculateDistance(currentPos, target), 0};
    const CARDINAL nbrMoves = pass.prop.nbrMoves;
    const CARDINAL planned = nbrMoves - nbrMovesLeft;
    const CARDINAL start = result.bestDistance;
    if (currentPos != target) {
        const CARDINAL depth = pass.nbrMovesAhead + nbrMovesLeft;
        const ArenaSize& size = gCache.size;
        // Lastpos stops moving after the hunter's moves per turn (its nbrMoves), also when an
        // earlier pass has used some of them and fewer moves are left to copy.
        const CARDINAL lastStep = nbrMoves;

        auto allowed = [&](PosRc p) {
            if (IsMineOn(p)) return false;
            if (IsOnPos(APPLE, p) && CalculateDistance(p, pass.eaterPos) <= 5) return false;
            if (IsOnPos(BONUS, p) && CalculateDistance(p, pass.explorerPos) <= 5) return false;
            return true;
        };
        std::array<std::uint8_t, TABLE_CELLS> allowedAt{};
        std::array<int, TABLE_CELLS * 4> next{};  // successor cell per side, -1 when blocked
        std::vector<int> cells;
        for (CARDINAL x = 1; x <= size.height; ++x)
            for (CARDINAL y = 1; y <= size.width; ++y) {
                const PosRc p{x, y};
                const int c = CellIndex(p);
                cells.push_back(c);
                allowedAt[c] = allowed(p);
                for (DirEn dir : SEARCH_ORDER) {
                    PosRc n;
                    next[c * 4 + dir] = (!gCache.way.Blocked(p, dir) && size.Neighbour(p, dir, n)) ? CellIndex(n) : -1;
                }
            }

        // reach[k]: cells where a sequence of k steps can stand with its Lastpos allowed (for
        // k up to the hunter's moves the cell itself, beyond that the cell after them).
        using Layer = std::array<std::uint8_t, TABLE_CELLS>;
        std::vector<Layer> reach(depth + 1, Layer{});
        reach[0][CellIndex(currentPos)] = 1;
        for (CARDINAL k = 1; k <= depth; ++k) {
            for (int c : cells) {
                if (!reach[k - 1][c]) continue;
                for (DirEn dir : SEARCH_ORDER)
                    if (next[c * 4 + dir] >= 0) reach[k][next[c * 4 + dir]] = 1;
            }
            if (k == lastStep)
                for (int c : cells) reach[k][c] = reach[k][c] && allowedAt[c];
        }
        auto counts = [&](CARDINAL k, int c) { return reach[k][c] && (k > lastStep || allowedAt[c]); };

        CARDINAL bestD = start, bestK = 0;
        for (CARDINAL k = 1; k <= depth; ++k)
            for (int c : cells)
                if (counts(k, c)) {
                    const CARDINAL d = CalculateDistance(target, CellPos(c));
                    if (d < bestD || (d == bestD && k < bestK)) {
                        bestD = d;
                        bestK = k;
                    }
                }

        if (bestK > 0) {
            // good[j][c]: from c after j steps, a sequence can still end as the best one does.
            std::vector<Layer> good(bestK + 1, Layer{});
            for (int c : cells)
                good[bestK][c] = CalculateDistance(target, CellPos(c)) == bestD && (bestK > lastStep || allowedAt[c]);
            for (CARDINAL j = bestK; j-- > 0;) {
                for (int c : cells) {
                    bool ok = false;
                    for (DirEn dir : SEARCH_ORDER)
                        if (next[c * 4 + dir] >= 0 && good[j + 1][next[c * 4 + dir]]) ok = true;
                    if (j == lastStep && bestK > lastStep) ok = ok && allowedAt[c];
                    good[j][c] = ok;
                }
            }
            int c = CellIndex(currentPos);
            PosRc lastPos = currentPos;
            const CARDINAL copied = std::min(bestK, nbrMovesLeft);
            for (CARDINAL j = 0; j < bestK; ++j) {
                for (DirEn dir : SEARCH_ORDER) {
                    const int n = next[c * 4 + dir];
                    if (n >= 0 && good[j + 1][n]) {
                        if (j < copied) result.bestMoves[planned + j + 1] = dir;
                        c = n;
                        break;
                    }
                }
                if (j + 1 <= lastStep) lastPos = CellPos(c);
            }
            result.currentPos = lastPos;
            result.bestDistance = bestD;
            result.nbrMovesMin = bestK;
            result.nbrMovesLeft = nbrMovesLeft - copied;
        }
    }
    result.planned = result.nbrMovesLeft != nbrMoves;
    return result;
}

}  // namespace hunter

MoveRc* GetTPHunterMoves(const PropRc& prop) {
    using namespace hunter;
    try {
        BeginHunterCall();
        const CARDINAL H = gCache.size.height, W = gCache.size.width;

        // Tuning for the arena: look farther ahead in a maze, guard our eater in a large open one.
        CARDINAL nbrMovesAhead, bodyGuardLevel;
        const float ratio = static_cast<float>(GetNbrWalls()) / static_cast<float>(W * H);
        if (ratio > 0.4f) {
            nbrMovesAhead = 7;
            bodyGuardLevel = 0;
        } else if (H * W > 80) {
            nbrMovesAhead = 4;
            bodyGuardLevel = 2;
        } else {
            nbrMovesAhead = 4;
            bodyGuardLevel = 0;
        }

        WegArType bestMoves;
        bestMoves.fill(LEFT);
        CARDINAL nbrMovesLeft = prop.nbrMoves;
        PosRc currentPosition = prop.pos;
        const ObjectList eaters = GetObjectList(EATER, OurCamp);
        const ObjectList explorers = GetObjectList(EXPLORER, OurCamp);
        const PosRc eaterPos = eaters.empty() ? CalculateNearestHomecel(prop.pos, OurCamp) : eaters.front().pos;
        const PosRc explorerPos = explorers.empty() ? CalculateNearestHomecel(prop.pos, OurCamp) : explorers.front().pos;
        BooleanMatrix ghostsMatrix = BuildGhostsMatrix();

        HuntingPass(prop, currentPosition, nbrMovesLeft, bestMoves, ghostsMatrix);
        if (nbrMovesLeft > 0) {
            const PosRc target = GetTarget(currentPosition, ghostsMatrix, bodyGuardLevel, eaterPos);
            const PassResultRc result =
                TargetPass({prop, nbrMovesAhead, eaterPos, explorerPos}, currentPosition, target, nbrMovesLeft, bestMoves);
            nbrMovesLeft = result.nbrMovesLeft;
            bestMoves = result.bestMoves;
        }
        if (nbrMovesLeft == prop.nbrMoves) {
            GiveComment("I can do noothing!");
            return new MoveRc{LEFT, false, LEFT, new MoveRc{RIGHT, false, LEFT, nullptr}};
        }
        return MakeRouteLL(bestMoves, prop.nbrMoves - nbrMovesLeft);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace tp

#include "teams/tp/TPSimplesExplorer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "support/Console.h"
#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSearch.h"
#include "teams/tp/TPSimples.h"

namespace tp {

using namespace glim;

namespace {

constexpr CARDINAL PLAN = 6;             // steps planned per turn
constexpr CARDINAL DANGER_TRIES = 25;    // random plans tried while the end of the plan is dangerous

// Step codes of the path arrays: 1 UP, 2 RIGHT, 3 DOWN, 4 LEFT; any other code is no step.
int Code(DirEn dir) { return static_cast<int>(dir) + 1; }

struct OppCampDetails {
    PosRc pos;
    CARDINAL waarde;
    CampEn Kleur;
};

class ExplorerTurn {
public:
    explicit ExplorerTurn(const PropRc& prop)
        : prop_(prop), size_(ArenaSize::Current()), way_(EXPLORER, OurCamp), ghostWay_(GHOST, OurCamp) {}

    MoveRc* Run();
    const StepTable& Table(PosRc origin) {
        Search(origin);
        return veld_;
    }

private:
    // The step table from `origin`: every cell the explorer can reach gets its number of steps.
    void Search(PosRc origin);
    void GetOppositeCamp();
    void VulOppCamp();
    PosRc VerstePositie() const;
    void KortsteBonus();
    void VulWegArray();
    void Beweeg(CARDINAL begin, CARDINAL aantal);
    void Reverse() { std::reverse(beweegAr_.begin() + 1, beweegAr_.end()); }
    std::vector<DirEn> Path() const;
    void VulMoveArray();
    PosRc PathEnd() const { return nbrPositions_ > 0 ? positieAr_[nbrPositions_] : selfPos_; }
    CARDINAL BerekenVeldWaarde(PosRc ghost);
    bool Danger();
    bool BeweegNiet();
    CARDINAL BerekenGepakteEuros();
    bool OKMijn(PosRc pos) const;
    bool VoorwaardeLegmijn(CARDINAL posx, CARDINAL posy, bool tell) const;
    CARDINAL Value(PosRc p) const { return size_.Inside(p) ? veld_[CellIndex(p)] : NOT_REACHED; }

    PropRc prop_;
    ArenaSize size_;
    WallCache walls_;
    WayCache way_;
    WayCache ghostWay_;
    StepTable veld_{};                       // VeldAr
    std::vector<int> wegAr_;                 // WegAr, 1..its length
    std::array<int, PLAN + 1> beweegAr_{};   // BeweegAr, 1..6
    std::array<PosRc, PLAN + 1> positieAr_{};
    CARDINAL nbrPositions_ = 0;
    OppCampDetails oppKamp_[2]{};
    PosRc selfPos_{}, euroPos_{}, dichtsteGhostPos_{};
    ObjectList objectList_;                  // the remembered bonuses not yet chosen
};

void ExplorerTurn::Search(PosRc origin) {
    veld_.fill(NOT_REACHED);
    if (!size_.Inside(origin)) return;
    int queue[TABLE_CELLS];
    int head = 0, tail = 0;
    veld_[CellIndex(origin)] = 0;
    queue[tail++] = CellIndex(origin);
    while (head < tail) {
        const int c = queue[head++];
        const PosRc p = CellPos(c);
        for (DirEn dir : {DOWN, UP, RIGHT, LEFT}) {
            PosRc n;
            if (!size_.Neighbour(p, dir, n) || walls_.Wall(p, dir) || way_.Blocked(p, dir)) continue;
            const int ni = CellIndex(n);
            if (veld_[ni] != NOT_REACHED) continue;
            veld_[ni] = static_cast<std::uint16_t>(veld_[c] + 1);
            queue[tail++] = ni;
        }
    }
}

void ExplorerTurn::GetOppositeCamp() {
    int found = 0;
    for (CARDINAL x = 1; x <= size_.height && found < 2; ++x)
        for (CARDINAL y = 1; y <= size_.width && found < 2; ++y)
            if (IsOppositeHome(OurCamp, {x, y})) oppKamp_[found++] = {{x, y}, 0, OppositeCamp(OurCamp)};
}

// No path runs through the opponent's home.
void ExplorerTurn::VulOppCamp() {
    GetOppositeCamp();
    for (OppCampDetails& home : oppKamp_) {
        home.waarde = Value(home.pos);
        if (size_.Inside(home.pos)) veld_[CellIndex(home.pos)] = NOT_REACHED;
    }
}

// The cell with the largest step count, the first in row order; our own cell when no cell
// counts more than 0.
PosRc ExplorerTurn::VerstePositie() const {
    PosRc verste = selfPos_;
    CARDINAL max = 0;
    for (CARDINAL x = 1; x <= size_.height; ++x)
        for (CARDINAL y = 1; y <= size_.width; ++y) {
            const CARDINAL v = Value({x, y});
            if (v < NOT_REACHED && v > max) {
                max = v;
                verste = {x, y};
            }
        }
    return verste;
}

void ExplorerTurn::KortsteBonus() {
    PosRc choice = VerstePositie();
    CARDINAL choiceValue = Value(choice);
    std::size_t chosen = objectList_.size();
    for (std::size_t i = 0; i < objectList_.size(); ++i) {
        const CARDINAL v = Value(objectList_[i].pos);
        if (v < NOT_REACHED && v < choiceValue) {
            choice = objectList_[i].pos;
            choiceValue = v;
            chosen = i;
        }
    }
    if (chosen < objectList_.size()) objectList_.erase(objectList_.begin() + static_cast<long>(chosen));
    euroPos_ = choice;
}

// The path to euroPos_, walked back from it: WegAr[s] is the step into the cell at s steps.
void ExplorerTurn::VulWegArray() {
    const CARDINAL length = Value(euroPos_);
    wegAr_.assign(length + 1, 0);
    PosRc pos = euroPos_;
    for (CARDINAL s = length; s >= 1; --s) {
        // A cell without a neighbour one step nearer (possible only when our own home counts as
        // the opponent's, the team playing both camps) leaves this step out.
        for (DirEn dir : {DOWN, UP, RIGHT, LEFT}) {
            PosRc n;
            if (walls_.Wall(pos, dir) || !size_.Neighbour(pos, dir, n) || Value(n) != s - 1) continue;
            wegAr_[s] = Code(OppositeDir(dir));
            pos = n;
            break;
        }
    }
}

void ExplorerTurn::Beweeg(CARDINAL begin, CARDINAL aantal) {
    for (CARDINAL i = begin; i <= aantal && i <= PLAN; ++i) {
        const CARDINAL from = i - begin + 1;
        beweegAr_[i] = from < wegAr_.size() ? wegAr_[from] : 0;
    }
    if (aantal == PLAN) Reverse();
}

// The steps as the move list will hold them: each entry of BeweegAr, in index order, goes in
// front of the list.
std::vector<DirEn> ExplorerTurn::Path() const {
    std::vector<DirEn> path;
    for (CARDINAL i = PLAN; i >= 1; --i)
        if (beweegAr_[i] >= 1 && beweegAr_[i] <= 4) path.push_back(static_cast<DirEn>(beweegAr_[i] - 1));
    return path;
}

// The cells the moves reach, step by step with the service Move. A plan whose step leaves the
// arena (possible only when both camps share the team's memory, so that the steps out of our
// own home were left out of the path) is the team's error: it raises, and the trap around the
// explorer's move procedure gives the empty move list.
void ExplorerTurn::VulMoveArray() {
    PosRc pos = selfPos_;
    nbrPositions_ = 0;
    for (DirEn dir : Path()) {
        Move(pos, dir);
        if (!size_.Inside(pos)) throw std::out_of_range("the explorer's plan leaves the arena");
        positieAr_[++nbrPositions_] = pos;
    }
}

// The steps an opposing ghost needs to the cell its value stands for: one more than its
// cheapest open neighbour.
CARDINAL ExplorerTurn::BerekenVeldWaarde(PosRc ghost) {
    CARDINAL smallest = NOT_REACHED;
    for (DirEn dir : {RIGHT, LEFT, UP, DOWN}) {
        PosRc n;
        if (!size_.Neighbour(ghost, dir, n) || Value(n) == NOT_REACHED) continue;
        if (walls_.Wall(ghost, dir) || ghostWay_.Blocked(ghost, dir)) continue;
        smallest = std::min(smallest, Value(n));
    }
    return smallest + 1;
}

bool ExplorerTurn::Danger() {
    Search(PathEnd());
    bool danger = false;
    for (const ObjectListRc& ghost : GetObjectList(GHOST, OppositeCamp(OurCamp)))
        if (BerekenVeldWaarde(ghost.pos) < PLAN) {
            dichtsteGhostPos_ = ghost.pos;
            danger = true;
        }
    return danger || IsMineOn(PathEnd());
}

// At home, an opposing ghost close to the explorer keeps it there. Every ghost's value is
// computed and written, also after one has been found close.
bool ExplorerTurn::BeweegNiet() {
    if (!IsHome(selfPos_)) return false;
    bool stay = false;
    for (const ObjectListRc& ghost : GetObjectList(GHOST, OppositeCamp(OurCamp))) {
        const CARDINAL v = BerekenVeldWaarde(ghost.pos);
        WrLn();
        WrCard(v, 0);
        if (v < PLAN) stay = true;
    }
    return stay;
}

// Bonuses on the path will be ours: count them (a cell passed twice counts once) and forget them.
CARDINAL ExplorerTurn::BerekenGepakteEuros() {
    CARDINAL taken = 0;
    for (CARDINAL i = 1; i <= nbrPositions_; ++i)
        if (IsOnPos(BONUS, positieAr_[i])) {
            ++taken;
            RemoveFromMemory(BONUS, OurCamp, positieAr_[i], prop_);
        }
    return taken;
}

bool ExplorerTurn::OKMijn(PosRc pos) const {
    for (ObjectEn what : {BONUS, MINE, APPLE, EATER, GHOST, HUNTER, EXPLORER})
        if (IsOnPos(what, pos)) return false;
    return true;
}

bool ExplorerTurn::VoorwaardeLegmijn(CARDINAL posx, CARDINAL posy, bool tell) const {
    const PosRc pos{posx, posy};
    static const struct { ObjectEn what; const char* text; } occupied[] = {
        {BONUS, "BONUS!"}, {MINE, "MINE!"}, {APPLE, "APPLE!"}, {EATER, "EATER!"},
        {GHOST, "GHOST!"}, {EXPLORER, "EXPLORER!"}, {HUNTER, "HUNTER!"}};
    for (const auto& o : occupied)
        if (IsOnPos(o.what, pos)) {
            if (tell) {
                WrLn();
                WrStr(o.text);
            }
            return false;
        }
    const CARDINAL d = std::min(CalculateDistance(pos, oppKamp_[0].pos), CalculateDistance(pos, oppKamp_[1].pos));
    return d < 7;
}

MoveRc* ExplorerTurn::Run() {
    selfPos_ = prop_.pos;
    // Hemmed in on every side.
    bool free = false;
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT})
        if (!IsSomethingInWay(selfPos_, dir, EXPLORER)) free = true;
    if (!free) return nullptr;

    Search(selfPos_);
    WrLn();
    VulOppCamp();
    if (BeweegNiet()) return nullptr;

    objectList_ = GetObjectList(BONUS, OurCamp);
    KortsteBonus();
    const CARDINAL stapConst = Value(euroPos_);
    if (stapConst < PLAN) {
        // Bonus after bonus until six steps are planned.
        VulWegArray();
        Beweeg(1, stapConst);
        GiveComment("Ha! You'll blow up really good!");
        CARDINAL tel = stapConst;
        while (tel < PLAN) {
            Search(euroPos_);
            VulOppCamp();
            KortsteBonus();
            const CARDINAL stapBeta = Value(euroPos_);
            if (stapBeta == 0 || stapBeta >= NOT_REACHED) {
                // The next target adds no step or cannot be reached: the plan ends with the
                // steps planned so far, put in path order as a full plan is.
                Reverse();
                break;
            }
            VulWegArray();
            const CARDINAL aantal = std::min(tel + stapBeta, PLAN);
            Beweeg(tel + 1, aantal);
            tel = aantal;
        }
    } else {
        VulWegArray();
        Beweeg(1, PLAN);
        VulMoveArray();
        if (IsOnPos(BONUS, PathEnd())) {
            GiveComment("Ha! You'll blow up really good!");
        } else {
            GiveComment("Where is my BONUS ?!?!");
            if (!Danger()) {
                WrStr("All CLEAR");
            } else {
                // Try six steps to random cells until the end of the plan is safe.
                for (CARDINAL attempt = 1; attempt <= DANGER_TRIES; ++attempt) {
                    Search(selfPos_);
                    bool any = false;
                    for (CARDINAL x = 1; x <= size_.height && !any; ++x)
                        for (CARDINAL y = 1; y <= size_.width && !any; ++y) any = Value({x, y}) == PLAN;
                    PosRc cell;
                    if (!explorer::DrawCell(size_.height, size_.width, any,
                                            [&](CARDINAL x, CARDINAL y) { return Value({x, y}) == PLAN; }, cell))
                        break;  // no cell six steps away: the current plan stays
                    euroPos_ = cell;
                    VulWegArray();
                    Beweeg(1, PLAN);
                    VulMoveArray();
                    if (!Danger()) break;
                }
            }
        }
    }

    // The move list, from the array of steps.
    MoveRc* moves = nullptr;
    for (CARDINAL i = 1; i <= PLAN; ++i)
        if (beweegAr_[i] >= 1 && beweegAr_[i] <= 4)
            moves = new MoveRc{static_cast<DirEn>(beweegAr_[i] - 1), false, LEFT, moves};
    try {
        VulMoveArray();
        const CARDINAL gepakteEuros = BerekenGepakteEuros();

        // One mine per bonus expected: first on the free cells next to our home corners.
        const CARDINAL H = size_.height, W = size_.width;
        const std::array<PosRc, 6> mijnHomeCellAr =
            OurCamp == WHITE ? std::array<PosRc, 6>{{{1, 2}, {2, 2}, {2, 1}, {1, W - 1}, {2, W}, {2, W - 1}}}
                             : std::array<PosRc, 6>{{{H - 1, 1}, {H - 1, 2}, {H, 2}, {H - 1, W - 1}, {H - 1, W}, {H, W - 1}}};
        CARDINAL named = 0;
        for (const PosRc& cell : mijnHomeCellAr) {
            if (named >= gepakteEuros) break;
            if (!OKMijn(cell)) continue;
            PutMine(cell);
            GiveMinePosToMemory(cell, prop_);
            ++named;
        }
        // Then at random near the opponent's home.
        while (named < gepakteEuros) {
            bool any = false;
            for (CARDINAL x = 1; x <= H && !any; ++x)
                for (CARDINAL y = 1; y <= W && !any; ++y) any = VoorwaardeLegmijn(x, y, false);
            PosRc cell;
            if (!explorer::DrawCell(H, W, any, [&](CARDINAL x, CARDINAL y) { return VoorwaardeLegmijn(x, y, true); },
                                    cell))
                break;  // no cell qualifies: no further mine
            PutMine(cell);
            GiveMinePosToMemory(cell, prop_);
            ++named;
        }
    } catch (...) {
        DisposeMoves(moves);
        throw;
    }
    return moves;
}

}  // namespace

MoveRc* GetTPExplorerMoves(const PropRc& prop) {
    try {
        ExplorerTurn turn(prop);
        return turn.Run();
    } catch (...) {
        return nullptr;
    }
}

namespace explorer {

StepTable VeldFrom(const PropRc& prop, PosRc origin) {
    ExplorerTurn turn(prop);
    return turn.Table(origin);
}

}  // namespace explorer
}  // namespace tp

// Move lists of any shape carried out in a live match: links with direction and wall values
// outside the directions, walls asked for anywhere, lists that end in a cycle, lists of more than
// 1000 links, and players naming mine positions inside and outside the arena.
//
// An input sets up a match (one of the built-in arenas, or a small crowded arena whose players,
// apples, bonuses and mines come from its drawing, so that meetings, kills and mines come within
// a few steps) and then plays its turns with the engine's own procedures, in the engine's order,
// for as long as the input has bytes: every player's behaviour call takes its list from the input.
// The match stops where the input ends, so an input costs what it exercises. After every player's
// moves the whole state is checked: the player list, the cells that record the players, the
// counts of players and elements, the walls, the points; the reports of a faulty list are exactly
// those its links call for; and everything allocated is released at the end (the leak check).
#include <cstring>
#include <string>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "fuzz/FuzzSupport.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

using namespace glim;

namespace {

fuzz::Bytes* gIn = nullptr;
// What the checks of the list just handed over must report.
CARDINAL gExpectedErrors = 0;
bool gExpectedTooLong = false;

// Five rows by nine columns, every kind of both camps within a few steps of each other, apples,
// bonuses and mines on the way, and inner walls to bump into.
constexpr const char* CROWDED_ARENA[] = {
    "+-+-+-+-+-+-+-+-+-+",
    "|E   a     G   b X|",
    "+ + +-+-+ + +-+-+ +",
    "|  H|a   m    |a  |",
    "+ + + +-+ + + +-+ +",
    "|b   a    |m   b  |",
    "+ +-+ + + +-+ + + +",
    "|  a   m h   a  | |",
    "+ + + +-+-+ + + + +",
    "|e   b     g   a x|",
    "+-+-+-+-+-+-+-+-+-+",
};

GameConfRc CrowdedArena() {
    GameConfRc conf{};
    for (std::size_t r = 0; r < std::size(CROWDED_ARENA); ++r)
        for (std::size_t c = 0; CROWDED_ARENA[r][c] != '\0'; ++c) conf.arena[r][c] = CROWDED_ARENA[r][c];
    conf.arenaHeight = 5;
    conf.arenaWidth = 9;
    conf.plElFromInput = true;
    conf.gameNbr = 17;
    return conf;
}

CARDINAL StepsOf(ObjectEn kind) {
    switch (kind) {
        case EATER: return NBR_MOVES_EATER;
        case GHOST: return NBR_MOVES_GHOST;
        case HUNTER: return NBR_MOVES_HUNTER;
        default: return NBR_MOVES_EXPLORER;
    }
}

MoveRc* NewLink(std::uint8_t code) {
    // Low three bits the direction (4..7 are no direction), bit 3 a wall, high four bits the
    // wall's side (4..15 are no side).
    return new MoveRc{static_cast<DirEn>(code & 7), (code & 8) != 0, static_cast<DirEn>(code >> 4), nullptr};
}

// The reports a list calls for: one per direction and per wall side out of range among the links
// walked, and the report of a list too long when the walk reaches link 1001 (a cycle included).
void ExpectReports(const MoveRc* first) {
    gExpectedErrors = 0;
    gExpectedTooLong = false;
    CARDINAL ctr = 1;
    for (const MoveRc* m = first; m != nullptr; m = m->next, ++ctr) {
        if (m->dir > LEFT) ++gExpectedErrors;
        if (m->putWall && m->putWallDir > LEFT) ++gExpectedErrors;
        if (ctr > MAX_MOVE_LINKS) {
            ++gExpectedErrors;
            gExpectedTooLong = true;
            break;
        }
    }
}

MoveRc* BuildList(fuzz::Bytes& in, std::uint8_t head) {
    // The two high bits choose the shape: none, a list ending in null, a list ending in a cycle
    // back to any of its links, and (by bit 4) a short list whose last link points to itself or a
    // long list. Short lists are read link by link. Long ones hold 995 to 1010 links, on both
    // sides of the engine's limit of 1000 (a million links is a test of its own), filled from two
    // bytes so that the fuzzer spends its time on shapes rather than on allocation: every link is
    // a sound step but every 64th, which may hold anything (a list of a thousand faulty links
    // only repeats one report a thousand times); a long list may end in a cycle as well.
    const int shape = head >> 6;
    if (shape == 0) return nullptr;
    const bool isLong = shape == 3 && (head & 16) != 0;
    const int n = isLong ? 995 + (head & 15) : shape == 3 ? (head & 15) + 1 : (head & 31) + 1;
    const std::uint8_t fill = isLong ? in.Next() & 0x3b : 0;
    const std::uint8_t other = isLong ? in.Next() : 0;
    int loopAt = -1;
    if (shape == 2) loopAt = in.Next() % n;
    if (shape == 3 && !isLong) loopAt = n - 1;
    if (isLong && (other & 1)) loopAt = (other * 7) % n;
    MoveRc* first = nullptr;
    MoveRc* last = nullptr;
    MoveRc* loopTo = nullptr;
    for (int i = 0; i < n; ++i) {
        MoveRc* link = NewLink(isLong ? (i % 64 == 63 ? other : fill) : in.Next());
        if (i == loopAt) loopTo = link;
        if (last != nullptr) last->next = link;
        else first = link;
        last = link;
    }
    if (loopTo != nullptr) last->next = loopTo;
    return first;
}

MoveRc* FromInput(PropRc prop, ViewRc* view) {
    fuzz::ReleaseView(view);
    // The player handed over is the current one, as it stands in the arena.
    fuzz::Require(gPlNow != nullptr && gPlNow->prop.pos == prop.pos && gPlNow->prop.camp == prop.camp &&
                  gPlNow->prop.plType == prop.plType && IsInArena(prop.pos));
    fuzz::Bytes& in = *gIn;
    const std::uint8_t head = in.Next();
    if (head & 0x20) {
        // Mine positions, up to two more than a turn allows, inside and outside the arena (any
        // kind may try; only an explorer may name them).
        const int mines = in.Next() % 9;
        for (int i = 0; i < mines; ++i) {
            const CARDINAL x = in.Next() % 12, y = in.Next() % 22;
            PutMine(PosRc{x, y});
        }
    }
    MoveRc* first = BuildList(in, head);
    ExpectReports(first);
    // What the checks print starts here.
    (void)StopConsoleCapture();
    StartConsoleCapture();
    return first;
}

// The checks of a list print one line per report and two for a list too long. Counted with
// memchr: the fuzzer's comparison hooks would make a search through a long report costly.
void CheckReports(const std::string& out) {
    std::size_t lines = 0;
    for (const char* p = out.data(); (p = static_cast<const char*>(std::memchr(p, '\n', out.data() + out.size() - p)));
         ++p)
        ++lines;
    fuzz::Require(lines == gExpectedErrors + (gExpectedTooLong ? 1 : 0));
    if (lines > 0) fuzz::Require(out.rfind("ERROR for ", 0) == 0);
    static const std::string tooLong = " links!\nCheck that it is not a circular LL or just too big?\n";
    const bool endsTooLong = out.size() >= tooLong.size() && out.compare(out.size() - tooLong.size(), tooLong.size(), tooLong) == 0;
    fuzz::Require(endsTooLong == gExpectedTooLong);
}

// The whole state of the match between two players' turns.
void CheckMatch() {
    constexpr int MAX_PLS = 2 * (3 + MAX_NBR_GHOSTS);
    const PlRc* pls[MAX_PLS];
    int nbrPls = 0;
    CampAr<PlKindAr<CARDINAL>> count{};
    const PlRc* prev = nullptr;
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        fuzz::Require(nbrPls < MAX_PLS && pl->prev == prev);
        const PropRc& p = pl->prop;
        // Camp by camp, kind by kind.
        if (prev != nullptr)
            fuzz::Require(prev->prop.camp < p.camp || (prev->prop.camp == p.camp && prev->prop.plType <= p.plType));
        fuzz::Require(p.plType >= EATER && p.plType <= EXPLORER && IsInArena(p.pos));
        fuzz::Require(p.nbrMoves == StepsOf(p.plType) && (p.plType == EATER || p.nbrApples == 0));
        // A player outside its home stands alone on a cell that records it. A home cell is shared
        // by team-mates and records one of them, or none after a ghost that stood there died.
        const CellRc& cell = CellAt(p.pos);
        if (!IsHome(p.pos)) fuzz::Require(cell.pl == pl);
        else fuzz::Require(cell.pl == nullptr || cell.pl->prop.pos == p.pos);
        fuzz::Require(!IsOppositeHome(p.camp, p.pos));
        ++count[p.camp][p.plType];
        pls[nbrPls++] = pl;
        prev = pl;
    }
    for (CampEn camp : {WHITE, BLACK}) {
        for (ObjectEn kind : {EATER, HUNTER, EXPLORER}) fuzz::Require(count[camp][kind] == 1);
        for (int k = EATER; k <= EXPLORER; ++k) fuzz::Require(gNbrPl[camp][k] == count[camp][k]);
        fuzz::Require(count[camp][GHOST] <= MAX_NBR_GHOSTS);
        CARDINAL scored = 0;
        for (int o = NO_EL; o <= EXPLORER; ++o) scored += gStatistics.pointsScored[camp][o];
        fuzz::Require(gPoints[camp] == scored);
    }

    RangeAr<CARDINAL, NO_EL, MINE> els{};
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            const PosRc pos{x, y};
            const CellRc& cell = gArena[x][y];
            fuzz::Require(cell.el == NO_EL || cell.el == APPLE || cell.el == BONUS || cell.el == MINE);
            ++els[cell.el];
            fuzz::Require(cell.el == NO_EL || !IsHome(pos));
            // A cell records only a player of the list that stands on it.
            if (cell.pl != nullptr) {
                bool listed = false;
                for (int i = 0; i < nbrPls && !listed; ++i) listed = pls[i] == cell.pl;
                fuzz::Require(listed && cell.pl->prop.pos == pos);
            }
            // The frame stays closed; an inner wall is seen from both of its cells.
            fuzz::Require(cell.walls[UP] == (x == 1 || gArena[x - 1][y].walls[DOWN]));
            fuzz::Require(cell.walls[LEFT] == (y == 1 || gArena[x][y - 1].walls[RIGHT]));
            if (x == gArenaHeight) fuzz::Require(cell.walls[DOWN]);
            if (y == gArenaWidth) fuzz::Require(cell.walls[RIGHT]);
        }
    }
    for (ObjectEn el : {APPLE, BONUS, MINE}) fuzz::Require(gNbrEl[el] == els[el]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        frontend::InitFrontEnd();
        SetKeyScript("");
        // The crowded arena passes the game's drawing checks.
        StartConsoleCapture();
        glim::PlayGLIM(CrowdedArena(), fuzz::QuietMode(), fuzz::TeamOf("White", fuzz::StandStill),
                       fuzz::TeamOf("Black", fuzz::StandStill));
        const std::string out = StopConsoleCapture();
        return out.find("Start PlayGLIM\n") != std::string::npos;
    }();
    fuzz::Require(started);

    fuzz::Bytes in(data, size);
    gIn = &in;
    const std::uint8_t setup = in.Next();
    const std::uint8_t walls = in.Next();
    GameModeRc mode = fuzz::QuietMode();
    mode.showDetails = (setup & 8) != 0;
    mode.fullChaos = (setup & 16) != 0;
    mode.showArenaInTextMode = (setup & 32) != 0;
    GameConfRc conf = (setup & 4) ? CrowdedArena() : frontend::arenas[setup & 3];
    conf.gameNbr += setup >> 6;
    const TeamsAr teams{{fuzz::TeamOf("White moves", FromInput), fuzz::TeamOf("Black moves", FromInput)}};
    const TeamNamesAr names{teams[WHITE].name, teams[BLACK].name};

    // The set-up of a match, as the engine makes it.
    InitStandardLib();
    gConf = conf;
    gMode = mode;
    StartConsoleCapture();
    InitialiseGameVariables();
    gPlNow = nullptr;
    CreateArena();
    InitialiseEls(teams);
    CreatePls(teams);
    // Walls in hand from the start (otherwise only a mine hands them out), up to 7 per player.
    for (PlRc* pl = gPls; pl != nullptr; pl = pl->next)
        pl->prop.nbrWalls = pl->prop.camp == WHITE ? walls & 7 : (walls >> 4) & 7;
    CheckMatch();

    // The turns, for as long as there is input.
    while (gTurnCtr != NBR_TURNS && !in.Empty()) {
        ++gTurnCtr;
        BirthOfGhostsAndEls(teams);
        CheckMatch();
        bool wholeTurn = true;
        for (gPlNow = GetNextPlayerToPlay(); gPlNow != nullptr; gPlNow = GetNextPlayerToPlay()) {
            if (in.Empty()) {
                wholeTurn = false;
                break;
            }
            PlRc* pl = gPlNow;
            if (gMode.fullChaos) pl->hasPlayed = true;
            pl->previousPos = pl->currentPos;
            pl->turn = gTurnCtr;
            gNbrMinePos = 0;
            gNbrMinePosPut = 0;
            ViewRc* view = CalculateView(pl->prop.pos, pl->prop.plType, pl->view);
            MoveRc* moves = CallPlBehaviour(pl->behaviourProc, pl->prop, view, names);
            CheckReports(StopConsoleCapture());
            StartConsoleCapture();
            pl->prop.wasKilled = false;
            DoPlMoves(pl, moves, names);
            // A player that survived its moves does not end them on a mine.
            if (gPlNow != nullptr) fuzz::Require(CellAt(gPlNow->prop.pos).el != MINE);
            if (gMode.showDetails && gPlNow != nullptr) WrPath(gPlNow);
            CheckMatch();
        }
        // Every player has played exactly once in a whole turn.
        for (PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
            if (wholeTurn) fuzz::Require(gMode.fullChaos ? pl->hasPlayed : pl->turn == gTurnCtr);
            pl->hasPlayed = false;
        }
        if (gMode.showArenaInTextMode) WrArena();
    }
    if (gTurnCtr == NBR_TURNS) WrStatistics(names);

    gPlNow = nullptr;
    DisposePls(gPls);
    gPls = nullptr;
    (void)StopConsoleCapture();
    gIn = nullptr;
    return 0;
}

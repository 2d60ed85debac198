// What the teams with a memory promise about it, checked right after every behaviour call of
// whole matches: the team against every built team and itself, as white and as black, on the
// four arenas, headless and pseudo-random. Each match is a test of its own (a fresh process).
//
// The promises:
// - The Rovalders: a player's letter shows where it will be after its moves. The eater, hunter
//   and explorer clear their old letter and put it, age 0, where the returned moves end; a ghost
//   puts its 'g' there (its old cell becomes 'O', so a ghost whose moves come back to their start
//   leaves 'O' there).
// - Zid EV Ovozazo: both lists keep their sentinel last; unless the call failed (an empty list,
//   the memory left as it was), the newest entry of the moves memory is the caller's (kind, ghost
//   id, start cell and a copy of the returned list), the only one of its kind (and id), and the
//   newest remembered item is the caller where its moves end.
// - De Dolvarikken: the caller's own record holds the cell its moves reach (at most 6 moves for
//   the eater and explorer, 5 for the ghost and hunter, stopping at the arena's edge); the
//   explorer's path holds those cells.
// - The Nequin's Hackers: the cell where the returned moves end holds the caller's kind, id and
//   camp in the knowledge.
// - Fenzola: the two-apples state is only ever set once a retreat corner has been chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#if GLIM_TEAM_DH
#include "teams/dh/DHGeheugen.h"
#endif
#if GLIM_TEAM_FENZOLA
#include "teams/fenzola/FenzolaPl.h"
#endif
#if GLIM_TEAM_NQ
#include "teams/nq/NQ_Interface.h"
#endif
#if GLIM_TEAM_RV
#include "teams/rv/RVRovalders.h"
#endif
#if GLIM_TEAM_TP
#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSimples.h"
#endif

using namespace glim;

namespace {

const auto& CODES = TEAM_CODES;

struct MatchCase {
    TeamEn checked;   // the team whose memory is checked
    TeamEn other;
    bool checkedIsWhite;
    CARDINAL arena;
};

// The teams with a memory whose promises are checked, as far as this build has them.
std::vector<TeamEn> Checked() {
    std::vector<TeamEn> teams;
    if (GLIM_TEAM_RV) teams.push_back(RV);
    if (GLIM_TEAM_TP) teams.push_back(TP);
    if (GLIM_TEAM_FENZOLA) teams.push_back(FZ);
    if (GLIM_TEAM_NQ) teams.push_back(NQ);
    if (GLIM_TEAM_DH) teams.push_back(DH);
    return teams;
}

std::vector<MatchCase> AllMatches() {
    const auto built = InitTeams();
    std::vector<MatchCase> cases;
    for (TeamEn t : Checked())
        for (int o = 0; o < NBR_TEAMS; ++o)
            for (bool white : {true, false}) {
                if (!built[static_cast<std::size_t>(o)]) continue;
                if (o == t && !white) continue;  // itself: one match plays both camps
                for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a) cases.push_back({t, static_cast<TeamEn>(o), white, a});
            }
    return cases;
}

// The cells the moves reach from `from`, at most `limit` of them, ending at the arena's edge.
std::vector<PosRc> Cells(PosRc from, const MoveRc* moves, CARDINAL limit) {
    std::vector<PosRc> cells;
    for (const MoveRc* m = moves; m != nullptr && cells.size() < limit; m = m->next) {
        long x = from.x, y = from.y;
        switch (m->dir) {
            case UP: --x; break;
            case DOWN: ++x; break;
            case RIGHT: ++y; break;
            case LEFT: --y; break;
        }
        if (x < 1 || y < 1 || x > long(gConf.arenaHeight) || y > long(gConf.arenaWidth)) break;
        from = PosRc{CARDINAL(x), CARDINAL(y)};
        cells.push_back(from);
    }
    return cells;
}

PosRc End(PosRc from, const MoveRc* moves, CARDINAL limit = 1000) {
    const std::vector<PosRc> cells = Cells(from, moves, limit);
    return cells.empty() ? from : cells.back();
}

std::string Where(const PropRc& prop) {
    std::ostringstream s;
    s << "turn " << gTurnCtr << ", " << (prop.camp == WHITE ? "white" : "black") << " kind " << int(prop.plType)
      << " id " << prop.id << " at " << prop.pos.x << "," << prop.pos.y << ": ";
    return s.str();
}

std::string P(PosRc p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Each check returns what is wrong, or nothing.
#if GLIM_TEAM_RV
std::string CheckRV(const PropRc& prop, const MoveRc* moves) {
    static const char LETTER[] = {0, 0, 0, 0, 'e', 'g', 'h', 'x'};
    const char own = LETTER[prop.plType];
    const PosRc end = End(prop.pos, moves, 6);
    const rv::OurArenaRc& c = rv::charArena_Pl[end.x][end.y];
    if (prop.plType == GHOST) {
        if (end == prop.pos && moves != nullptr) return c.person == 'O' ? "" : "a ghost back on its start cell left '" + std::string(1, c.person) + "'";
    } else {
        int count = 0;
        for (CARDINAL x = 1; x <= gConf.arenaHeight; ++x)
            for (CARDINAL y = 1; y <= gConf.arenaWidth; ++y) count += rv::charArena_Pl[x][y].person == own;
        if (count != 1) return std::to_string(count) + " cells hold the letter " + std::string(1, own);
    }
    if (c.person != own || c.status != 0)
        return "the moves end on " + P(end) + ", which holds '" + std::string(1, c.person) + "' of age " + std::to_string(c.status);
    return "";
}
#endif

#if GLIM_TEAM_TP
std::string CheckTP(const PropRc& prop, const MoveRc* moves) {
    const CARDINAL id = prop.plType == GHOST ? prop.id : 0;
    const auto& list = tp::PreviousMovesList();  // oldest (the sentinel) first
    if (list.empty() || list.front().what != NO_EL) return "the moves memory lost its sentinel";
    const auto& items = tp::MemoryItems();
    if (items.empty() || items.front().what != NO_EL) return "the memory lost its sentinel";
    const tp::MovesMemoryRc& head = list.back();
    // A call that fails before telling the memory its moves (the eater without a hunter of ours
    // in the memory) returns the empty list and leaves the memory as it was.
    if (moves == nullptr && (head.what != prop.plType || head.ghostID != id || head.startPos != prop.pos)) return "";
    if (head.what != prop.plType || head.ghostID != id || head.startPos != prop.pos) return "the newest moves entry (kind " + std::to_string(int(head.what)) + " id " + std::to_string(head.ghostID) + " from " + P(head.startPos) +
               ") is not the caller's";
    const MoveRc* m = moves;
    for (const MoveRc& copy : head.moves) {
        if (m == nullptr || m->dir != copy.dir || m->putWall != copy.putWall || m->putWallDir != copy.putWallDir)
            return "the remembered moves differ from the returned ones";
        m = m->next;
    }
    if (m != nullptr) return "the remembered moves are shorter than the returned ones";
    int entries = 0;
    for (const tp::MovesMemoryRc& e : list) entries += e.what == prop.plType && (e.ghostID == 0 || e.ghostID == id);
    if (entries != 1) return std::to_string(entries) + " moves entries of the caller's kind";
    // The destination as the memory computes it: every move that stays in the arena.
    PosRc dest = prop.pos;
    for (m = moves; m != nullptr; m = m->next) MoveIfInArena(dest, m->dir);
    const tp::MemoryItemRc& newest = items.back();
    if (newest.what != prop.plType || newest.ghostID != id || newest.pos != dest || newest.camp != tp::OurCamp)
        return "the newest item is not the caller at " + P(dest);
    return "";
}
#endif

#if GLIM_TEAM_DH
std::string CheckDH(const PropRc& prop, const MoveRc* moves) {
    const CARDINAL limit = prop.plType == EATER || prop.plType == EXPLORER ? 6 : 5;
    const std::vector<PosRc> cells = Cells(prop.pos, moves, limit);
    const PosRc end = cells.empty() ? prop.pos : cells.back();
    PosRc recorded{0, 0};
    switch (prop.plType) {
        case EATER: recorded = dh::EaterFr.positie; break;
        case HUNTER: recorded = dh::HunterFr.positie; break;
        case EXPLORER:
            recorded = dh::ExplorerFr.positie;
            for (std::size_t k = 1; k <= cells.size(); ++k)
                if (dh::ExplorerPad[k] != cells[k - 1]) return "the explorer's path differs at step " + std::to_string(k);
            break;
        default:
            for (const dh::PlPosRc* g = dh::GhostFr; g != nullptr; g = g->next)
                if (g->nummer == prop.id) recorded = g->positie;
    }
    return recorded == end ? "" : "the own record holds " + P(recorded) + ", the moves end on " + P(end);
}
#endif

#if GLIM_TEAM_NQ
std::string CheckNQ(const PropRc& prop, const MoveRc* moves) {
    const PosRc end = End(prop.pos, moves, 6);
    const nq::PlaceRc& c = nq::InfoAr[end.x][end.y];
    if (c.object != prop.plType || c.id != prop.id || c.camp != nq::gOurCamp)
        return "the moves end on " + P(end) + ", which holds kind " + std::to_string(int(c.object)) + " id " + std::to_string(c.id);
    return "";
}
#endif

#if GLIM_TEAM_FENZOLA
std::string CheckFZ(const PropRc&, const MoveRc*) {
    if (fenzola::heb_2_appels && fenzola::terugtrek_kamp == PosRc{0, 0}) return "two apples held without a retreat corner";
    return "";
}
#endif

TeamEn gChecked;
CampAr<bool> gIsChecked{};
CampAr<PlKindAr<BehaviourProc>> gReal{};
std::vector<std::string> gFaults;

template <ObjectEn KIND> MoveRc* Checked(PropRc prop, ViewRc* view) {
    MoveRc* moves = gReal[prop.camp][KIND](prop, view);
    if (gIsChecked[prop.camp]) {
        std::string fault;
        switch (gChecked) {
#if GLIM_TEAM_RV
            case RV: fault = CheckRV(prop, moves); break;
#endif
#if GLIM_TEAM_TP
            case TP: fault = CheckTP(prop, moves); break;
#endif
#if GLIM_TEAM_DH
            case DH: fault = CheckDH(prop, moves); break;
#endif
#if GLIM_TEAM_NQ
            case NQ: fault = CheckNQ(prop, moves); break;
#endif
#if GLIM_TEAM_FENZOLA
            case FZ: fault = CheckFZ(prop, moves); break;
#endif
            default: break;
        }
        if (!fault.empty()) gFaults.push_back(Where(prop) + fault);
    }
    return moves;
}

TeamRc Wrapped(const TeamRc& team, CampEn camp) {
    gReal[camp] = team.players;
    TeamRc w = team;
    w.players[EATER] = &Checked<EATER>;
    w.players[GHOST] = &Checked<GHOST>;
    w.players[HUNTER] = &Checked<HUNTER>;
    w.players[EXPLORER] = &Checked<EXPLORER>;
    return w;
}

void PrintTo(const MatchCase& m, std::ostream* os) {
    *os << CODES[m.checked] << (m.checkedIsWhite ? " (white) against " : " (black) against ") << CODES[m.other]
        << " on arena " << m.arena;
}

class TeamMemory : public testing::TestWithParam<MatchCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TeamMemory);

TEST_P(TeamMemory, KeepsItsPromisesAfterEveryCall) {
    const MatchCase& m = GetParam();
    frontend::InitFrontEnd();
    std::string error;
    ASSERT_TRUE(frontend::ApplyModeOverrides("dontShowGUI,realRandom=FALSE,dontPushEnterToFinish", frontend::mode, error));
    SetKeyScript("");  // a team against itself: the warning's key is the end of input
    ASSERT_TRUE(frontend::gTeams[m.checked] && frontend::gTeams[m.other]);
    const TeamEn white = m.checkedIsWhite ? m.checked : m.other, black = m.checkedIsWhite ? m.other : m.checked;
    gChecked = m.checked;
    gIsChecked[WHITE] = white == m.checked;
    gIsChecked[BLACK] = black == m.checked;
    const TeamRc w = Wrapped(*frontend::gTeams[white], WHITE);
    const TeamRc b = Wrapped(*frontend::gTeams[black], BLACK);
    StartConsoleCapture();
    PlayGLIM(frontend::arenas[m.arena], frontend::mode, w, b);
    const std::string out = StopConsoleCapture();
    ASSERT_NE(out.find("TURN 30"), std::string::npos) << out;
    std::string faults;
    for (std::size_t i = 0; i < gFaults.size() && i < 10; ++i) faults += gFaults[i] + "\n";
    EXPECT_TRUE(gFaults.empty()) << gFaults.size() << " broken promises, the first:\n" << faults;
}

INSTANTIATE_TEST_SUITE_P(AllPairings, TeamMemory, testing::ValuesIn(AllMatches()),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             const MatchCase& m = info.param;
                             return std::string(CODES[m.checked]) + (m.checkedIsWhite ? "_white_vs_" : "_black_vs_") +
                                    CODES[m.other] + "_arena" + std::to_string(m.arena);
                         });

}  // namespace

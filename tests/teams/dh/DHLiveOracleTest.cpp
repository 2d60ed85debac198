// The fast searches against the literal ones on the memories of real matches: before every call
// of a DH player, the searches it is about to run are held against the literal ones on the
// memory as the match has made it. The checks change nothing the player then decides (every
// search starts afresh in each call), so the matches run as they always do.
#include <gtest/gtest.h>

#include "frontend/GLIM.h"
#include "support/Keyboard.h"
#include "tests/teams/dh/DHLiteral.h"
#include "tests/teams/dh/DHTestSupport.h"

namespace dh {
namespace {

using namespace glim;
using namespace dh::test;

// Counts the route and explorer comparisons over all matches, so that the lower bound at the end
// of the test fails when the wrapped players were hardly called.
int gVergeleken = 0;

std::string Richtingen(const std::vector<DirEn>& dirs) {
    std::string s;
    for (DirEn d : dirs) s += "URDL"[d];
    return s;
}

// movesArr is filled from index 1, so the loop runs up to and including length; a length of 0
// gives the empty string.
std::string Pad12(const movesandlengthRcArr& p) {
    std::string s;
    for (CARDINAL i = 1; i <= p.length; ++i) s += "URDL"[p.movesArr[i]];
    return s;
}

// StartRoutes has to run before the searches, for the camp and kind of this player. The generator
// is seeded from the turn, cell and id, so a repeated match tries the same targets: turn 3, cell
// (2, 5) and id 1 give 2931 + 62 + 5 + 1 = 2999.
void VergelijkRoutes(const PropRc& prop) {
    StartRoutes(prop.camp, prop.plType);
    std::mt19937 rng(gTurnCtr * 977 + prop.pos.x * 31 + prop.pos.y + prop.id);
    std::vector<PosRc> doelen{EaterFr.positie, EaterFoe.positie, HunterFoe.positie, ExplorerFoe.positie};
    for (int i = 0; i < 4; ++i) doelen.push_back(RandomCell(rng));
    for (const PosRc& doel : doelen) {
        if (!InArena(doel)) continue;
        EXPECT_EQ(PadText(GaNaar(doel, prop.pos)), Richtingen(literal::GaNaar(doel, prop.pos)))
            << "turn " << gTurnCtr << "\n" << ArenaText();
        ++gVergeleken;
    }
}

MoveRc* Eater(PropRc prop, ViewRc* view) {
    VergelijkRoutes(prop);
    // ZoekDoel overwrites the scores in the array it is given, so each version works on its own,
    // stocked anew at every call.
    static InfoAr fast, slow;
    StockInfo(fast);
    StockInfo(slow);
    // An ASSERT would not compile here: it returns without a value, and this function has to
    // return the moves.
    EXPECT_EQ(ZoekDoel(fast, prop.pos, prop.camp, prop.nbrApples), literal::ZoekDoel(slow, prop.pos, prop.camp, prop.nbrApples));
    return DHEater(prop, view);
}

MoveRc* Ghost(PropRc prop, ViewRc* view) {
    VergelijkRoutes(prop);
    std::vector<std::pair<CARDINAL, CARDINAL>> fast, slow;
    // Both versions advance the same Keer, OudCheck and GevaarKeer, so one finishes its whole run
    // before the other starts, and the first call of each run resets them. A 10 x 20 arena has at
    // most 2 players and 200 cells to hand out, so 250 calls also reach the fallback to the own
    // position.
    for (int i = 0; i < 250; ++i) {
        const PosRc t = GeefTarget(prop.pos, i == 0);
        fast.push_back({t.x, t.y});
    }
    for (int i = 0; i < 250; ++i) {
        const PosRc t = literal::GeefTarget(prop.pos, i == 0);
        slow.push_back({t.x, t.y});
    }
    EXPECT_EQ(fast, slow) << "turn " << gTurnCtr << "\n" << ArenaText();
    return DHGhost(prop, view);
}

MoveRc* Hunter(PropRc prop, ViewRc* view) {
    VergelijkRoutes(prop);
    return DHHunter(prop, view);
}

MoveRc* Explorer(PropRc prop, ViewRc* view) {
    // The centre, gVeilig and the path tables must be ready before the searches below. For 10 x 20
    // the centre is (5, 10).
    gmidptarena = PosRc{Hoogte() / 2, Breedte() / 2};
    CalcSafePos(prop.camp);
    PutBonAndMineAndAppleInArr();
    StartPaden(prop.camp);
    EXPECT_EQ(Pad12(MoveToClosestBonus(prop.pos)), Pad12(literal::MoveToClosestBonus(prop.camp, prop.pos)))
        << "turn " << gTurnCtr << "\n" << ArenaText();
    EXPECT_EQ(Pad12(NoBonusSoMoveAfAp(prop.pos)), Pad12(literal::NoBonusSoMoveAfAp(prop.camp, prop.pos, gmidptarena)))
        << "turn " << gTurnCtr << "\n" << ArenaText();
    ++gVergeleken;
    return DHExplorer(prop, view);
}

TEST(DHLiveOracle, SearchesMatchOnTheMemoriesOfWholeMatches) {
    for (CARDINAL arena = 0; arena < frontend::NBR_ARENAS; ++arena) {
        for (TeamEn other : {KWS, VL, DH}) {
            frontend::InitFrontEnd();
            auto teams = InitTeams();
            ASSERT_TRUE(teams[DH] && teams[other]);
            TeamRc dh = *teams[DH];
            // The wrappers go into a copy of the team; when DH meets itself, both sides get them.
            dh.players[EATER] = Eater;
            dh.players[GHOST] = Ghost;
            dh.players[HUNTER] = Hunter;
            dh.players[EXPLORER] = Explorer;
            TeamRc tegen = other == DH ? dh : *teams[other];
            GameModeRc mode = frontend::mode;
            mode.dontShowGUI = true;
            mode.realRandom = false;
            mode.dontPushEnterToFinish = true;
            mode.GUI_RefreshInterval = 0.0f;
            SetKeyScript("");
            StartConsoleCapture();
            PlayGLIM(frontend::arenas[arena], mode, arena % 2 ? tegen : dh, arena % 2 ? dh : tegen);
            (void)StopConsoleCapture();
            // A mismatch lets the current match run on, but no further match is started.
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(gVergeleken, 5000);
}

}  // namespace
}  // namespace dh

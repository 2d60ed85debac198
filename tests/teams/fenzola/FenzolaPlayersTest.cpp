// The team's operations and players on small hand-made positions: paths and their tie-breaks,
// danger zones, the cutting of paths, the players' first decisions, and the faults the team is
// guarded against.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "teams/fenzola/algemeen.h"
#include "teams/fenzola/beweging.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/teams/fenzola/FenzolaTestSupport.h"

using namespace fenzola;
using namespace fenzola::test;

namespace {

// An empty table on an open arena of h x w cells, the team's arena known, corners for `camp`.
void OpenPositie(CARDINAL h, CARDINAL w, CampEn camp = WHITE) {
    TeamRc team{};
    InitFenzola(team);
    std::mt19937 rng(1);
    MaakArena(rng, h, w, 0.0);
    MaakTabel(rng, camp, 0.0, 0.0);
    for (CARDINAL x = 1; x <= h; ++x)
        for (CARDINAL y = 1; y <= w; ++y) Arena_Array[x][y].oud = 0;
    Begin_Aanroep();
}

void Muur(CARDINAL x, CARDINAL y, DirEn dir) {
    const PosRc b = Buur(x, y, dir);
    gArena[x][y].walls[dir] = true;
    gArena[b.x][b.y].walls[OppositeDir(dir)] = true;
    Begin_Aanroep();
}

PropRc Speler(CampEn camp, ObjectEn kind, PosRc pos) {
    PropRc p{};
    p.camp = camp;
    p.plType = kind;
    p.id = 1;
    p.pos = pos;
    p.nbrMoves = kind == EATER || kind == EXPLORER ? 6 : 5;
    return p;
}

ViewRc* Zie(ObjectEn what, CampEn camp, PosRc pos, ViewRc* next = nullptr) {
    return new ViewRc{what, camp, what >= EATER ? 1u : 0u, pos, next};
}

std::string Uit(MoveRc* m) {
    for (const MoveRc* l = m; l != nullptr; l = l->next) EXPECT_FALSE(l->putWall);
    const std::string s = Richtingen(m);
    Vrij(m);
    return s;
}

TEST(FenzolaTeam, RecordAndStartState) {
    TeamRc team{};
    ghostteller = 7;
    InitFenzola(team);
    EXPECT_STREQ(team.name.data(), "Fenzola");
    EXPECT_EQ(team.players[EATER], &FenzolaEater);
    EXPECT_EQ(team.players[GHOST], &FenzolaGhost);
    EXPECT_EQ(team.players[HUNTER], &FenzolaHunter);
    EXPECT_EQ(team.players[EXPLORER], &FenzolaExplorer);
    EXPECT_NE(team.initTeam, nullptr);
    EXPECT_NE(team.endTeam, nullptr);
    EXPECT_EQ(ghostteller, 0u);
    EXPECT_EQ(fenzola::MAX_ARENA_HEIGHT, 0u);
    EXPECT_EQ(print.explorer, 0u);
}

TEST(FenzolaPaths, EqualCellsTieBreaksAndUntraceablePaths) {
    OpenPositie(8, 10);
    EXPECT_EQ(Uit(Begin_Moves(4, 4, 4, 4)), "");
    // Every step prefers DOWN, then LEFT, UP, RIGHT among the shortest ways.
    EXPECT_EQ(Uit(Begin_Moves(2, 2, 4, 4)), "DDRR");
    EXPECT_EQ(Uit(Begin_Moves(4, 4, 2, 2)), "LLUU");
    // A cell walled off by players of both camps: the path cannot be traced.
    Zet_Ons(2, 4, HUNTER);
    Zet_Ons(2, 6, EXPLORER);
    Zet_Hen(3, 5, GHOST);
    Muur(2, 5, UP);
    StartConsoleCapture();
    EXPECT_EQ(Uit(Begin_Moves(6, 6, 2, 5)), "");
    EXPECT_EQ(StopConsoleCapture(), "!!!! FOUTJE IN  BM :6,6-2,5\n");
}

TEST(FenzolaDistances, CornerGetsOneMoreThanItsNearestOpenNeighbour) {
    OpenPositie(8, 10);
    Afstand_Tot_Pos(4, 4, 98, 0, NO_EL, NO_EL, NO_EL);
    // The opponent's corner (8, 10) is blocked in the search.
    EXPECT_EQ(Afstand(8, 10), 99u);
    EXPECT_EQ(Afstand(7, 10), 9u);
    Zet_Afstand_Op_Pos(8, 10);
    EXPECT_EQ(Afstand(8, 10), 10u);
    // A neighbour behind a wall does not count; none reached leaves 99.
    Muur(8, 10, UP);
    Afstand_Tot_Pos(4, 4, 3, 0, NO_EL, NO_EL, NO_EL);
    Zet_Afstand_Op_Pos(8, 10);
    EXPECT_EQ(Afstand(8, 10), 99u);
}

TEST(FenzolaDanger, ZoneFollowsOpenPassagesAndStopsAtWallsAndPlayers) {
    OpenPositie(8, 10);
    Zet_Hen(4, 4, GHOST);
    Zet_Ons(4, 6, EATER);
    Muur(4, 4, UP);
    Zet_Spoken_Uit();
    EXPECT_TRUE(Arena_Array[4][4].kan_door_spook_gepakt_worden);
    EXPECT_TRUE(Arena_Array[6][4].kan_door_spook_gepakt_worden);   // two steps down
    EXPECT_TRUE(Arena_Array[4][9].kan_door_spook_gepakt_worden == false);  // behind our eater on the row
    EXPECT_FALSE(Arena_Array[4][6].kan_door_spook_gepakt_worden);  // a player's cell is not entered
    EXPECT_TRUE(Arena_Array[3][5].kan_door_spook_gepakt_worden);   // around the wall, 2 steps
    EXPECT_TRUE(Arena_Array[1][4].kan_door_spook_gepakt_worden);   // around the wall: 5 steps
    EXPECT_FALSE(Arena_Array[4][10].kan_door_spook_gepakt_worden);
    EXPECT_FALSE(Arena_Array[4][4].kan_door_hunter_gepakt_worden);
}

TEST(FenzolaCutting, DangerousTailIsCutButNeverTheStartCell) {
    OpenPositie(8, 10);
    for (CARDINAL x = 1; x <= 8; ++x)
        for (CARDINAL y = 1; y <= 10; ++y) Arena_Array[x][y].kan_door_spook_gepakt_worden = true;
    print.explorer = 2;
    StartConsoleCapture();
    // Nowhere is safe to look around from: the path shrinks to no move and stays there.
    EXPECT_EQ(Uit(Anti_Ghost(glim::test::MakeMoves("RR"), 3, 3, 6, EXPLORER)), "");
    EXPECT_EQ(StopConsoleCapture(), " (Weggekapt:3,5-3,4-) ");
}

TEST(FenzolaCutting, KnownMineEndsThePathWithOrWithoutTrace) {
    struct Geval {
        CARDINAL spoor;
        const char* tekst;
    };
    for (const Geval& g : {Geval{0, " MIJN:"}, Geval{2, " (Weggekapt: MIJN:3,8-) "}}) {
        OpenPositie(8, 10);
        Arena_Array[3][8].mijn = true;
        print.explorer = g.spoor;
        StartConsoleCapture();
        // Cut to four steps, then extended with the one step left to the best viewpoint: with
        // nothing stale anywhere that is where the path ends.
        EXPECT_EQ(Uit(Print(glim::test::MakeMoves("RRRRR"), Speler(WHITE, EATER, {3, 3}), EATER)), "RRRR");
        EXPECT_EQ(StopConsoleCapture(), g.tekst);
        EXPECT_EQ(Arena_Array[3][7].manneke_van_ons, EATER);  // booked where it ends
    }
}

TEST(FenzolaCutting, ShortPathIsExtendedTowardsStaleCells) {
    OpenPositie(8, 10);
    Arena_Array[8][5].oud = 9;  // only seen from its row and column and some stepped lines
    print.explorer = 0;
    const std::string weg = Uit(Anti_Ghost(glim::test::MakeMoves("R"), 3, 3, 5, HUNTER));
    EXPECT_EQ(weg.substr(0, 1), "R");
    EXPECT_GT(weg.size(), 1u);  // the four steps left go towards a cell that sees (8, 5)
    EXPECT_GT(Arena_Array[3][5].oudheid, 0u);  // (3, 5) sees down its column
}

TEST(FenzolaGhost, FirstCallOfTheProgramStandsStillThenCornersDecideTheChase) {
    OpenPositie(8, 10);
    EXPECT_EQ(Uit(FenzolaGhost(Speler(WHITE, GHOST, {3, 1}), nullptr)), "");
    EXPECT_EQ(ghostteller, 1u);
    struct Geval {
        PosRc spook;
        const char* weg;
        const char* tekst;
    };
    // The opposing eater on the opponent's corner (8, 1): chased at exactly 5, not nearer.
    for (const Geval& g : {Geval{{3, 1}, "DDDDD", "SpookPower!!\nLost your eater, ahah\n"}, Geval{{4, 1}, "", ""}}) {
        StartConsoleCapture();
        const std::string weg =
            Uit(FenzolaGhost(Speler(WHITE, GHOST, g.spook), Zie(EATER, BLACK, {8, 1})));
        EXPECT_EQ(weg, g.weg);
        EXPECT_EQ(StopConsoleCapture(), g.tekst);
    }
}

TEST(FenzolaHunter, NoStepsLeftAfterItsCatchKeepsTheTrain) {
    OpenPositie(8, 10);
    ghostteller = 5;
    EXPECT_EQ(Uit(FenzolaHunter(Speler(WHITE, HUNTER, {3, 1}), Zie(GHOST, BLACK, {3, 6}))), "RRRRR");
    EXPECT_EQ(temp3, 0u);
    EXPECT_EQ(Arena_Array[3][6].manneke_van_hen, NO_EL);  // counted as caught
}

TEST(FenzolaHunter, MiddleOfTheArena) {
    struct Geval {
        CARDINAL h, w, x, y;
    };
    for (const Geval& g : {Geval{10, 20, 5, 10}, Geval{9, 20, 4, 10}, Geval{10, 19, 5, 9}, Geval{8, 10, 4, 5}}) {
        fenzola::MAX_ARENA_HEIGHT = g.h;
        fenzola::MAX_ARENA_WIDTH = g.w;
        EXPECT_EQ(Midden_Arena(), (PosRc{g.x, g.y})) << g.h << "x" << g.w;
    }
}

TEST(FenzolaEater, CollectsOnlyWhatLetsItReturnHome) {
    OpenPositie(8, 10);
    StartConsoleCapture();
    const std::string weg = Uit(FenzolaEater(Speler(WHITE, EATER, {1, 1}),
                                             Zie(APPLE, WHITE, {1, 4}, Zie(APPLE, WHITE, {1, 5}))));
    EXPECT_EQ(StopConsoleCapture(), "getting appels and bringing home to make applesauce,jum,jum\n");
    EXPECT_EQ(hoogste_aantal_bonussen_in_1_stap, 1u);
    EXPECT_EQ(weg, "RRRLLL");  // (1, 5) would leave no way back within six steps
    EXPECT_EQ(terugtrek_kamp, (PosRc{1, 1}));
    EXPECT_FALSE(Arena_Array[1][4].appel);
    EXPECT_TRUE(Arena_Array[1][5].appel);
}

TEST(FenzolaEater, WithTwoApplesFarFromHomeHeadsForTheStrictlyNearerCorner) {
    struct Geval {
        PosRc eter;
        PosRc hoek;
    };
    for (const Geval& g : {Geval{{8, 5}, {1, 1}}, Geval{{8, 6}, {1, 9}}}) {
        OpenPositie(8, 9);
        aantal_appels_dat_we_meenemen = 2;
        StartConsoleCapture();
        const std::string weg = Uit(FenzolaEater(Speler(WHITE, EATER, g.eter), nullptr));
        EXPECT_EQ(StopConsoleCapture(), "full speed ahead, we're going home!!!!\n");
        EXPECT_EQ(terugtrek_kamp, g.hoek);
        EXPECT_EQ(weg.size(), 6u);
    }
}

// An open position without any known mine: a mine in the table would cut the paths below.
void OpenZonderMijnen(CARDINAL h, CARDINAL w, CampEn camp = WHITE) {
    OpenPositie(h, w, camp);
    for (auto& rij : Arena_Array)
        for (auto& c : rij) c.mijn = false;
}

// The eater believes it carries two apples as soon as the apples it planned add up to two,
// whether both are taken in this turn or one was taken before. The eater stands where neither
// home corner is within its six steps, so it plans the greedy collection.
TEST(FenzolaEater, TheSecondAppleSetsTheTwoApplesState) {
    struct Geval {
        CARDINAL eerder;   // apples planned in earlier turns
        std::vector<PosRc> appels;
        bool heb2;
        CARDINAL daarna;
    };
    const Geval gevallen[] = {
        {0, {{6, 6}, {6, 7}}, true, 2},
        {1, {{6, 6}}, true, 2},
        {0, {{6, 6}}, false, 1},
    };
    for (const Geval& g : gevallen) {
        OpenZonderMijnen(8, 10);
        aantal_appels_dat_we_meenemen = g.eerder;
        ViewRc* view = nullptr;
        for (const PosRc& a : g.appels) view = Zie(APPLE, WHITE, a, view);
        StartConsoleCapture();
        const std::string weg = Uit(FenzolaEater(Speler(WHITE, EATER, {6, 5}), view));
        EXPECT_EQ(StopConsoleCapture(), "getting appels, jum, jum\n");
        EXPECT_EQ(weg.substr(0, g.appels.size()), std::string(g.appels.size(), 'R'));
        EXPECT_EQ(aantal_appels_dat_we_meenemen, g.daarna) << g.eerder;
        EXPECT_EQ(heb_2_appels, g.heb2) << g.eerder << " + " << g.appels.size();
    }
}

// With two apples the eater heads for its left home corner whenever that is within its six
// steps, also when the right one is nearer; only when the left one is out of reach does it take
// the right one within reach. The corners are (1, 1) and (1, W) of an 8 x W arena.
TEST(FenzolaEater, WithTwoApplesTheLeftCornerWithinReachComesFirst) {
    struct Geval {
        CARDINAL breedte;
        PosRc eter;
        const char* naarHoek;   // the start of the path to the chosen corner
    };
    const Geval gevallen[] = {
        {5, {2, 4}, "LLLU"},      // left 4, right 2
        {5, {4, 4}, "LLLUUU"},    // left 6, right 4
        {5, {5, 4}, "UUUUR"},     // left 7, right 5
        {10, {4, 4}, "LLLUUU"},   // left 6, right 9
        {10, {4, 7}, "UUURRR"},   // left 9, right 6
    };
    for (const Geval& g : gevallen) {
        OpenZonderMijnen(8, g.breedte);
        aantal_appels_dat_we_meenemen = 2;
        heb_2_appels = true;
        StartConsoleCapture();
        const std::string weg = Uit(FenzolaEater(Speler(WHITE, EATER, g.eter), nullptr));
        EXPECT_EQ(StopConsoleCapture(), "eater is going home,baby!!!!\n") << g.eter.x << "," << g.eter.y;
        EXPECT_EQ(weg.substr(0, std::strlen(g.naarHoek)), g.naarHoek) << g.eter.x << "," << g.eter.y;
        EXPECT_FALSE(heb_2_appels);
        EXPECT_EQ(aantal_appels_dat_we_meenemen, 0u);
    }
}

// The nearest target beyond this turn's reach: among equally near ones the first in row-major
// order, however the rows and columns lie; a nearer one later in the scan still wins. The walk
// goes as far towards it as the steps left allow (6 from (6, 10)).
TEST(FenzolaPaths, NearestTargetBeyondReachIsTheFirstInRowMajorOrder) {
    struct Geval {
        PosRc eerste, tweede;
        const char* weg;
    };
    const Geval gevallen[] = {
        {{3, 5}, {6, 18}, "LLLLLU"},   // both 8 away: towards (3, 5), to (5, 5)
        {{6, 2}, {6, 18}, "LLLLLL"},   // both 8 away on the eater's row
        {{3, 5}, {8, 12}, "DDRR"},     // 8 against 4: the later, nearer one
    };
    for (const Geval& g : gevallen) {
        OpenZonderMijnen(10, 20);
        Arena_Array[g.eerste.x][g.eerste.y].appel = true;
        Arena_Array[g.tweede.x][g.tweede.y].appel = true;
        temp1 = 6;
        temp2 = 10;
        temp3 = 6;
        EXPECT_EQ(Uit(Ga_Naar_Bonus_Richting(nullptr, EATER)), g.weg) << g.eerste.x << "," << g.eerste.y;
    }
}

// A path is extended towards a viewpoint unless it has exactly 6 cells for the explorer or 5 for
// every other kind: an eater with six moves stops after a 5-step path, an explorer goes on.
// Every cell of the arena is stale, so the viewpoint is never the path's last cell itself.
TEST(FenzolaCutting, OnlyAPathShortOfItsKindsLengthIsExtended) {
    struct Geval {
        ObjectEn soort;
        const char* pad;
        bool verlengd;
    };
    const Geval gevallen[] = {
        {EATER, "RRRRR", false}, {EATER, "RRRR", true},     {EATER, "RRRRRR", false},
        {EXPLORER, "RRRRR", true}, {EXPLORER, "RRRRRR", false},
    };
    for (const Geval& g : gevallen) {
        OpenZonderMijnen(8, 10);
        for (CARDINAL x = 1; x <= 8; ++x)
            for (CARDINAL y = 1; y <= 10; ++y) Arena_Array[x][y].oud = 3;
        print.explorer = 0;
        const std::string weg = Uit(Anti_Ghost(glim::test::MakeMoves(g.pad), 4, 2, 6, g.soort));
        const std::string pad = g.pad;
        EXPECT_EQ(weg.substr(0, pad.size()), pad);
        if (g.verlengd) {
            EXPECT_GT(weg.size(), pad.size()) << g.soort << " " << g.pad;
        } else {
            EXPECT_EQ(weg, pad) << g.soort << " " << g.pad;
        }
    }
}

// A stale distance kept outside the team's arena, on a cell whose neighbours are none nearer:
// stepping back towards the reach of this turn ends there instead of looping for ever.
TEST(FenzolaFaults, SteppingBackFromAStaleDistanceEnds) {
    OpenPositie(8, 10);
    fenzola::MAX_ARENA_HEIGHT = 4;
    fenzola::MAX_ARENA_WIDTH = 4;
    for (auto& rij : Arena_Array)
        for (auto& c : rij) c.tijdelijk = 99;
    Arena_Array[7][8].tijdelijk = 3;
    Arena_Array[7][8].appel = true;
    Begin_Aanroep();
    temp1 = 2;
    temp2 = 2;
    temp3 = 2;
    StartConsoleCapture();
    EXPECT_EQ(Uit(Ga_Naar_Bonus_Richting(nullptr, EATER)), "");
    EXPECT_EQ(StopConsoleCapture(), "!!!! FOUTJE IN  BM :2,2-7,8\n");
}

// Before our eater has ever played (in full chaos another player of ours can play first) the
// team knows no arena and its table holds distance 0 everywhere. The collection search still
// tries every cell of rows 1..10 and columns 1..20: every target in view lies at distance 0, but
// for (1, 1), which a search resets and reaches only from a neighbour. So the best train is the
// first ten other targets in row-major order (a train holds ten), found without trying every
// order of the fifteen.
TEST(FenzolaFaults, CollectionBeforeOurEaterPlayedTakesTheFirstTenTargetsInView) {
    TeamRc team{};
    InitFenzola(team);
    std::mt19937 rng(3);
    MaakArena(rng, 10, 20, 0.1);
    for (CARDINAL k = 0; k < 15; ++k) Arena_Array[1 + k % 10][1 + k].bonus = true;
    Begin_Aanroep();
    Explorer_Rec(1, Speler(BLACK, EXPLORER, {10, 20}), EXPLORER);
    EXPECT_EQ(hoogste_aantal_bonussen_in_1_stap, 10u);
    const PosRc trein[] = {{1, 11}, {2, 2}, {2, 12}, {3, 3}, {3, 13}, {4, 4}, {4, 14}, {5, 5}, {5, 15}, {6, 6}};
    for (CARDINAL k = 1; k <= TREIN_LENGTE; ++k)
        EXPECT_EQ(maxi_bonus_treintje[k], trein[k - 1]) << "entry " << k;
    EXPECT_EQ(temp1, 6u);
    EXPECT_EQ(temp2, 6u);
    EXPECT_EQ(temp3, 6u);  // no step spent on the way
}

// A train whose only target lies on its start cell traces no step, so the distance read at its
// end is whatever the latest search left there: the steps left stay at 0 rather than wrap.
TEST(FenzolaFaults, StepsLeftNeverGoBelowZero) {
    OpenPositie(8, 10);
    Afstand_Tot_Pos(1, 1, 2, 0, NO_EL, NO_EL, NO_EL);  // (5, 5) not reached: 99
    maxi_bonus_treintje.fill({0, 0});
    maxi_bonus_treintje[0] = maxi_bonus_treintje[1] = {5, 5};
    temp3 = 6;
    EXPECT_EQ(Uit(Coordinaten_Naar_Moves(1)), "");
    EXPECT_EQ(temp1, 5u);
    EXPECT_EQ(temp3, 0u);
}

TEST(FenzolaFaults, PathWalkedOffTheArenaEndsAtItsEdge) {
    OpenPositie(8, 10);
    print.explorer = 0;
    for (auto& rij : Arena_Array)
        for (auto& c : rij) c.kan_door_spook_gepakt_worden = true;
    EXPECT_EQ(Uit(Anti_Ghost(glim::test::MakeMoves("RUU"), 1, 3, 6, HUNTER)), "R");
    EXPECT_EQ(maxi_bonus_treintje[1], (PosRc{1, 4}));
    EXPECT_EQ(maxi_bonus_treintje[2].x, 0u);
}

}  // namespace

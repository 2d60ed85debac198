// The players of "De Dolvarikken": route finder, eater, ghost, hunter and explorer.
#include <gtest/gtest.h>

#include <functional>

#include "tests/fixtures/ConsoleCapture.h"
#include "tests/teams/dh/DHTestSupport.h"

namespace dh {
namespace {

using namespace glim;
using namespace dh::test;

using glim::test::Captured;

std::string Order(PosRc doel, PosRc start) {
    std::string s;
    for (DirEn d : RichtingVolgorde(doel, start)) s += "URDL"[d];
    return s;
}

TEST(DHRoute, DirectionOrderFollowsWhereTheTargetLies) {
    const PosRc s{5, 5};
    EXPECT_EQ(Order({2, 2}, s), "ULDR");
    EXPECT_EQ(Order({2, 8}, s), "URDL");
    EXPECT_EQ(Order({2, 5}, s), "ULRD");
    EXPECT_EQ(Order({8, 2}, s), "DLUR");
    EXPECT_EQ(Order({8, 8}, s), "DRUL");
    EXPECT_EQ(Order({8, 5}, s), "DLRU");
    EXPECT_EQ(Order({5, 2}, s), "LUDR");
    EXPECT_EQ(Order({5, 8}, s), "RUDL");
}

TEST(DHRoute, GaNaarFindsTheWayRoundAWall) {
    LoadForTeam({"+-+-+-+-+-+",
                 "|   |     |",
                 "+ + + + + +",
                 "|   |     |",
                 "+ + + + + +",
                 "|         |",
                 "+-+-+-+-+-+"});
    StartRoutes(WHITE, EATER);
    EXPECT_EQ(PadText(GaNaar(PosRc{1, 4}, PosRc{1, 1})), "RDDRUUR");
    EXPECT_EQ(PadText(GaNaar(PosRc{1, 1}, PosRc{1, 1})), "");
    // A boxed-in start has no route at all; an unreachable target still gives a walk that uses
    // up the depth.
    LoadForTeam({"+-+-+-+-+",
                 "| |     |",
                 "+-+ + + +",
                 "|       |",
                 "+ + + + +",
                 "|       |",
                 "+ + + + +",
                 "|       |",
                 "+-+-+-+-+"});
    StartRoutes(WHITE, EATER);
    EXPECT_EQ(PadText(GaNaar(PosRc{3, 3}, PosRc{1, 1})), "");
    EXPECT_EQ(GaNaar(PosRc{1, 1}, PosRc{3, 3}).size(), MAX_STACK + 1);
}

TEST(DHEater, ApplesCarriedRaiseOurHomeCorners) {
    LoadForTeam(glim::test::OpenArena(8, 10), BLACK);
    static InfoAr zonder, met;
    StockInfo(zonder);
    StockInfo(met);
    BasisPunten(zonder, PosRc{4, 4}, BLACK, 0);
    BasisPunten(met, PosRc{4, 4}, BLACK, 2);
    for (CARDINAL x = 1; x <= 8; ++x) {
        for (CARDINAL y = 1; y <= 10; ++y) {
            const bool onzeHoek = x == 8 && (y == 1 || y == 10);
            EXPECT_EQ(met[x][y].Punten - zonder[x][y].Punten, onzeHoek ? 30 : 0) << x << "," << y;
        }
    }
    // (1, 1): distance 6, two walls, our explorer's record (all our records start there) and
    // the opponent's corner.
    EXPECT_EQ(zonder[1][1].Punten, -6 - 2 - 2 - 5);
}

// A cell whose window holds no other non-zero score has nothing to divide by: its zone value is 0.
TEST(DHEater, AZoneWithoutOtherScoresAddsNothing) {
    LoadForTeam(glim::test::OpenArena(1, 1), WHITE);
    static InfoAr spelAr;
    StockInfo(spelAr);
    BasisPunten(spelAr, PosRc{1, 1}, WHITE, 0);
    const int basis = spelAr[1][1].Punten;
    EXPECT_EQ(ZoekDoel(spelAr, PosRc{1, 1}, WHITE, 0), (PosRc{1, 1}));
    EXPECT_EQ(spelAr[1][1].Punten, 2 * basis - 3);
}

TEST(DHEater, ElementpuntenOfContentsAndPlayers) {
    struct Case { ObjectEn el, pl; bool vijand; int punten; };
    const Case cases[] = {
        {APPLE, NO_EL, false, 12}, {BONUS, NO_EL, false, -2}, {MINE, NO_EL, false, -3}, {NO_EL, NO_EL, false, 0},
        {APPLE, EATER, true, -2},  {APPLE, GHOST, true, -6},  {APPLE, HUNTER, true, -4}, {MINE, EXPLORER, true, -8},
        {APPLE, EATER, false, 12}, {APPLE, GHOST, false, 10}, {APPLE, HUNTER, false, -1}, {BONUS, EXPLORER, false, -4},
    };
    for (const Case& c : cases) EXPECT_EQ(Elementpunten(InfoEaterRc{0, c.el, c.pl, c.vijand}), c.punten);
}

TEST(DHEater, AFarTargetGivesTheChantAndOnlyThatPath) {
    LoadForTeam(glim::test::OpenArena(3, 12), WHITE);
    ViewRc* view = MakeView({{APPLE, WHITE, 0, 2, 10}});
    MoveRc* moves = nullptr;
    const std::string out = Captured([&] { moves = DHEater(Prop(WHITE, EATER, 2, 1), view); });
    EXPECT_EQ(out, "DOLVARIKKK!!!!!!\n");
    EXPECT_EQ(MovesText(moves), "RRRRRRRRR");
    EXPECT_EQ(EaterFr.positie, (PosRc{2, 7}));
    FreeMoves(moves);
}

TEST(DHEater, AWallBehindTheEaterOnItsFirstStep) {
    LoadForTeam(glim::test::OpenArena(3, 12), WHITE);
    ViewRc* view = MakeView({{APPLE, WHITE, 0, 2, 4}});
    PropRc prop = Prop(WHITE, EATER, 2, 2);
    prop.nbrWalls = 1;
    MoveRc* moves = nullptr;
    const std::string out = Captured([&] { moves = DHEater(prop, view); });
    EXPECT_EQ(MovesText(moves).substr(0, 4), "R+LR");
    EXPECT_NE(out.find("Crunch Crunch Crunch!"), std::string::npos);
    FreeMoves(moves);
}

// Two apples boxed in next to each other, and the eater boxed in elsewhere: every route is
// empty, and each apple's best next target is the other one.
TEST(DHEater, AChainThatComesBackToWhereItWasEnds) {
    LoadForTeam({"+-+-+-+-+-+-+",
                 "|           |",
                 "+ +-+ + + + +",
                 "| | |       |",
                 "+ +-+ +-+-+ +",
                 "|     | | | |",
                 "+ + + +-+-+ +",
                 "|           |",
                 "+-+-+-+-+-+-+"},
                WHITE);
    VastGeheugen[3][4] = VastElRc{APPLE, {}, 0};
    VastGeheugen[3][5] = VastElRc{APPLE, {}, 0};
    StartRoutes(WHITE, EATER);
    static InfoAr spelAr;
    StockInfo(spelAr);
    const PosRc a{3, 4}, b{3, 5}, eater{2, 2};
    ASSERT_EQ(ZoekDoel(spelAr, a, WHITE, 0), b);
    ASSERT_EQ(ZoekDoel(spelAr, b, WHITE, 0), a);
    EXPECT_TRUE(Evalueer(spelAr, a, eater, WHITE, 0).empty());
}

// The chain of targets adds a path when the moves stay within six, also when they come to
// exactly six, and drops one that would go past six. Two apples side by side on row 2 of a 3 x 12
// arena, a = (2, c) and b = (2, c + 1); the eater at (2, 1) goes for a first and from there for b.
// With a wall between them and one above a, the way from a to b is three moves round below;
// without walls, and with a third apple at (2, 6) that makes b score above a seen from a, the
// chain goes back and forth between a and b one move at a time.
TEST(DHEater, AChainIsTakenUpToExactlySixMovesButNotPast) {
    struct Case {
        CARDINAL c;
        bool walls;            // else the third apple
        const char* aToB;
        const char* moves;
    };
    const Case cases[] = {
        {3, true, "DRU", "RRDRU"},     // 2 + 3 = 5
        {4, true, "DRU", "RRRDRU"},    // 3 + 3 = 6
        {5, true, "DRU", "RRRR"},      // 4 + 3 = 7: the second path is dropped
        {3, false, "R", "RRRLRL"},     // 2 + 1 + 1 + 1 + 1 = 6
    };
    for (const Case& k : cases) {
        std::vector<std::string> rows = glim::test::OpenArena(3, 12);
        if (k.walls) {
            rows[2][2 * k.c - 1] = '-';   // below (1, c)
            rows[3][2 * k.c] = '|';       // right of (2, c)
        }
        LoadForTeam(rows, WHITE);
        const PosRc eater{2, 1}, a{2, k.c}, b{2, k.c + 1};
        VastGeheugen[a.x][a.y] = VastElRc{APPLE, {}, 0};
        VastGeheugen[b.x][b.y] = VastElRc{APPLE, {}, 0};
        if (!k.walls) VastGeheugen[2][6] = VastElRc{APPLE, {}, 0};
        StartRoutes(WHITE, EATER);
        static InfoAr spelAr;
        StockInfo(spelAr);
        ASSERT_EQ(ZoekDoel(spelAr, eater, WHITE, 0), a) << k.moves;
        ASSERT_EQ(ZoekDoel(spelAr, a, WHITE, 0), b) << k.moves;
        ASSERT_EQ(PadText(GaNaar(b, a)), k.aToB) << k.moves;
        EXPECT_EQ(PadText(Evalueer(spelAr, a, eater, WHITE, 0)), k.moves);
    }
}

TEST(DHGhost, OutOfDangerItHuntsTheOpposingEater) {
    LoadForTeam(glim::test::OpenArena(10, 20), WHITE);
    ViewRc* view = MakeView({{EATER, BLACK, 1, 5, 14}});
    MoveRc* moves = nullptr;
    const std::string out = Captured([&] { moves = DHGhost(Prop(WHITE, GHOST, 5, 10, 3), view); });
    EXPECT_EQ(MovesText(moves), "RRRR");
    EXPECT_EQ(out, "Boehoehoehoehoe!\n");
    EXPECT_FALSE(EaterFoe.posknown);
    ASSERT_NE(GeefPlayer(GHOST, FRIEND), nullptr);
    EXPECT_EQ(GeefPlayer(GHOST, FRIEND)->nummer, 3u);
    FreeMoves(moves);
}

TEST(DHGhost, InDangerWithThreeWallsItWallsItselfOffAndRuns) {
    LoadForTeam(glim::test::OpenArena(10, 20), WHITE);
    ViewRc* view = MakeView({{HUNTER, BLACK, 1, 7, 10}});
    PropRc prop = Prop(WHITE, GHOST, 5, 10);
    prop.nbrWalls = 3;
    MoveRc* moves = nullptr;
    const std::string out = Captured([&] { moves = DHGhost(prop, view); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(MovesText(moves), "R+DL+DL+DRUUUU");
    FreeMoves(moves);
    ASSERT_NE(GeefPlayer(GHOST, FRIEND), nullptr);
    EXPECT_EQ(GeefPlayer(GHOST, FRIEND)->positie, (PosRc{4, 10}));  // five steps counted

    // Fewer walls: home, unless home lies the hunter's way.
    PropRc zonder = prop;
    zonder.nbrWalls = 2;
    StartRoutes(WHITE, GHOST);
    EXPECT_EQ(PadText(LoopWeg(zonder, PosRc{7, 10})), PadText(GaNaar(PosRc{1, 1}, PosRc{5, 10})));
    EXPECT_EQ(PadText(LoopWeg(zonder, PosRc{5, 7})), PadText(GaNaar(PosRc{1, 20}, PosRc{5, 10})));
    // In its own safe area: to the corner of its quarter.
    PropRc thuis = Prop(WHITE, GHOST, 2, 18);
    EXPECT_EQ(PadText(LoopWeg(thuis, PosRc{4, 18})), PadText(GaNaar(PosRc{1, 20}, PosRc{2, 18})));
}

TEST(DHHunter, WithoutGhostsItGuardsOurEaterUnlessThatEndsOnAMine) {
    LoadForTeam(glim::test::OpenArena(6, 8), WHITE);
    EaterFr.positie = PosRc{4, 6};
    StartRoutes(WHITE, HUNTER);
    const Pad naarEater = GaNaar(EaterFr.positie, PosRc{2, 2});
    ASSERT_FALSE(naarEater.empty());
    MoveRc* moves = DHHunter(Prop(WHITE, HUNTER, 2, 2), nullptr);
    EXPECT_EQ(MovesText(moves), PadText(naarEater));
    FreeMoves(moves);

    HunterFr.positie = PosRc{2, 2};
    const PosRc eind = BerEindPos(PosRc{2, 2}, naarEater);
    VastGeheugen[eind.x][eind.y] = VastElRc{MINE, {}, 4};
    EXPECT_EQ(DHHunter(Prop(WHITE, HUNTER, 2, 2), nullptr), nullptr);
    EXPECT_EQ(HunterFr.positie, (PosRc{2, 2}));
}

TEST(DHHunter, ItHuntsTheNearestGhostAwayFromHomeAndEatsIt) {
    LoadForTeam(glim::test::OpenArena(6, 8), WHITE);
    ViewRc* view = MakeView({{GHOST, BLACK, 1, 6, 1}, {GHOST, BLACK, 2, 2, 5}, {GHOST, BLACK, 3, 4, 2}});
    MoveRc* moves = nullptr;
    const std::string out = Captured([&] { moves = DHHunter(Prop(WHITE, HUNTER, 2, 2), view); });
    EXPECT_EQ(MovesText(moves), "DD");  // (4, 2) at 2 steps; (6, 1) is a home cell
    EXPECT_EQ(out, "Njam Njam Njam!\n");
    FreeMoves(moves);
}

// Two opposing ghosts equally near, neither on a home cell: the one later in the memory's list
// (the order they were seen in) is hunted.
TEST(DHHunter, OfEquallyNearGhostsTheLaterOneIsHunted) {
    struct Case {
        PosRc first, second;
        const char* moves;
    };
    const Case cases[] = {
        {{2, 5}, {5, 2}, "DDD"},
        {{5, 2}, {2, 5}, "RRR"},
    };
    for (const Case& c : cases) {
        LoadForTeam(glim::test::OpenArena(6, 8), WHITE);
        ViewRc* view = MakeView({{GHOST, BLACK, 1, c.first.x, c.first.y}, {GHOST, BLACK, 2, c.second.x, c.second.y}});
        MoveRc* moves = nullptr;
        Captured([&] { moves = DHHunter(Prop(WHITE, HUNTER, 2, 2), view); });
        EXPECT_EQ(MovesText(moves), c.moves);
        FreeMoves(moves);
    }
}

TEST(DHExplorer, GhostReachMakesCellsUnsafe) {
    LoadForTeam(glim::test::OpenArena(10, 20), WHITE);
    IntegreerSpookFoePos(PosRc{5, 10}, 1);
    CalcSafePos(WHITE);
    int onveilig = 0;
    for (CARDINAL x = 1; x <= 10; ++x)
        for (CARDINAL y = 1; y <= 20; ++y) onveilig += !gVeilig[x][y].safe;
    EXPECT_EQ(onveilig, 60 + 2);  // the diamond of radius 5 cut by the top row, and their corners
    EXPECT_EQ(gVeilig[5][10].wat, GHOST);
    EXPECT_FALSE(gVeilig[10][10].safe);
    EXPECT_TRUE(gVeilig[10][11].safe);
    EXPECT_FALSE(gVeilig[10][1].safe);
}

TEST(DHExplorer, MinePositionsAroundTheHomes) {
    struct Size { CARDINAL h, w, afstand; };
    for (const Size s : {Size{8, 10, 3}, Size{9, 13, 4}, Size{10, 18, 5}, Size{10, 20, 5}, Size{10, 14, 4}}) {
        LoadForTeam(glim::test::OpenArena(int(s.h), int(s.w)), WHITE);
        EXPECT_EQ(AfstandMijnVanHome(), s.afstand) << s.h << "x" << s.w;
    }
    LoadForTeam(glim::test::OpenArena(10, 20), WHITE);
    gdistancemineofhome = 5;
    const std::vector<PosRc> wit = MakeMinePosLL(WHITE, true);
    ASSERT_EQ(wit.size(), 6u + 6u + 6u);
    const std::vector<PosRc> eerste{{1, 19}, {2, 19}, {2, 20}, {1, 2}, {2, 1}, {2, 2}, {5, 20}, {6, 19}};
    EXPECT_TRUE(std::equal(eerste.begin(), eerste.end(), wit.begin()));
    EXPECT_EQ(wit[12], (PosRc{5, 1}));
    const std::vector<PosRc> zwart = MakeMinePosLL(BLACK, false);
    const std::vector<PosRc> zwartEerste{{9, 1}, {9, 2}, {10, 2}, {9, 20}, {9, 19}, {10, 19}, {1, 6}, {2, 5}};
    EXPECT_TRUE(std::equal(zwartEerste.begin(), zwartEerste.end(), zwart.begin()));
}

// The explorer as the current player of a match, for PutMine.
PlRc* ExplorerAsCurrentPlayer() {
    TeamRc dhTeam{};
    InitDHPlayers(dhTeam);
    TeamsAr teams{dhTeam, dhTeam};
    glim::test::LoadArena(glim::test::OpenArena(10, 20), false, &teams);
    Initialisatie(WHITE);
    gPlNow = glim::test::FindPl(WHITE, EXPLORER);
    return gPlNow;
}

TEST(DHExplorer, EveryBonusOnThePathNamesTheFirstFreeMinePosition) {
    ASSERT_NE(ExplorerAsCurrentPlayer(), nullptr);
    VastGeheugen[5][6] = VastElRc{BONUS, {}, 0};
    VastGeheugen[5][7] = VastElRc{BONUS, {}, 0};
    CalcSafePos(WHITE);
    PutBonAndMineAndAppleInArr();
    gdistancemineofhome = 5;
    const std::vector<PosRc> mijnen = MakeMinePosLL(WHITE, false);
    Pad moves{{RIGHT, false, UP}, {RIGHT, false, UP}};
    const std::string out = Captured([&] { PutMines(PosRc{5, 5}, moves, mijnen); });
    EXPECT_EQ(out, "White  says Eerst Boom Boom en dan Bla Bla!\nWhite  says Eerst Boom Boom en dan Bla Bla!\n");
    ASSERT_EQ(gNbrMinePos, 2u);
    EXPECT_EQ(gMinePos[1], (PosRc{1, 2}));
    EXPECT_EQ(gMinePos[2], (PosRc{1, 2}));
    EXPECT_EQ(VastGeheugen[1][2].wat, MINE);

    // With every position taken, no mine is named.
    for (const PosRc& m : mijnen) gVeilig[m.x][m.y].wat = APPLE;
    gNbrMinePos = 0;
    EXPECT_EQ(Captured([&] { PutMines(PosRc{5, 5}, moves, mijnen); }), "");
    EXPECT_EQ(gNbrMinePos, 0u);
}

TEST(DHExplorer, ItFetchesASafeBonusAndAnnouncesTheMine) {
    PlRc* explorer = ExplorerAsCurrentPlayer();
    ASSERT_NE(explorer, nullptr);
    ViewRc* view = MakeView({{BONUS, WHITE, 0, 5, 8}});
    MoveRc* moves = nullptr;
    const std::string out = Captured([&] { moves = DHExplorer(Prop(WHITE, EXPLORER, 5, 5), view); });
    EXPECT_EQ(MovesText(moves), "RRR");
    EXPECT_EQ(out, "White  says Eerst Boom Boom en dan Bla Bla!\nWhite  says MONEY!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    EXPECT_EQ(ExplorerFr.positie, (PosRc{5, 8}));
    FreeMoves(moves);

    // No bonus: towards the centre, at most six steps.
    view = nullptr;
    moves = DHExplorer(Prop(WHITE, EXPLORER, 1, 20), view);
    EXPECT_EQ(MovesText(moves).size(), 6u);
    FreeMoves(moves);
}

// Without a bonus the explorer heads for the cell nearest the centre that a path of 1 to 6 steps
// reaches. Its own cell is 0 steps away, never 4 (a loop round a block), so it is no candidate
// even when it is the nearest to the centre. Here a wall between columns 11 and 12 keeps the
// explorer at (5, 12), 2 from the centre (5, 10), away from every nearer cell.
TEST(DHExplorer, WithoutABonusItNeverChoosesItsOwnCell) {
    TeamRc dhTeam{};
    InitDHPlayers(dhTeam);
    TeamsAr teams{dhTeam, dhTeam};
    std::vector<std::string> rows = glim::test::OpenArena(10, 20);
    for (CARDINAL x = 1; x <= 10; ++x) rows[2 * x - 1][22] = '|';
    glim::test::LoadArena(rows, false, &teams);
    Initialisatie(WHITE);
    gPlNow = glim::test::FindPl(WHITE, EXPLORER);
    ASSERT_NE(gPlNow, nullptr);

    MoveRc* moves = DHExplorer(Prop(WHITE, EXPLORER, 5, 12), nullptr);
    // The cells 3 from the centre are (4, 12), (5, 13) and (6, 12); the last in row order wins.
    EXPECT_EQ(MovesText(moves), "D");
    EXPECT_EQ(ExplorerFr.positie, (PosRc{6, 12}));
    FreeMoves(moves);

    // The path search itself: a cell is 0 steps from itself.
    movesandlengthRcArr pad{};
    ZoekKortsteWeg(PosRc{5, 12}, PosRc{5, 12}, NBR_MOVES_EXPLORER, pad);
    EXPECT_EQ(pad.length, 0u);
}

}  // namespace
}  // namespace dh

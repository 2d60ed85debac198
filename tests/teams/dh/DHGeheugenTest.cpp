// The memory of "De Dolvarikken": ageing, views, reported paths, ghost lists, the danger test and
// the target enumeration.
#include <gtest/gtest.h>

#include <functional>

#include "tests/fixtures/ConsoleCapture.h"
#include "tests/teams/dh/DHTestSupport.h"

namespace dh {
namespace {

using namespace glim;
using namespace dh::test;

using glim::test::Captured;

TEST(DHGeheugen, AnAppleUnseenForTenEaterCallsIsNoLongerReturned) {
    LoadForTeam(glim::test::OpenArena(5, 5));
    ViewRc* view = MakeView({{APPLE, WHITE, 0, 3, 3}});
    DeelZicht(view, PosRc{3, 1});
    delete view;
    ASSERT_EQ(GeefElement(APPLE).size(), 1u);
    for (int i = 1; i <= 9; ++i) Update(0);
    ASSERT_EQ(GeefElement(APPLE).size(), 1u);
    EXPECT_EQ(GeefElement(APPLE)[0].ouderdom, 9u);
    EXPECT_EQ(GeefElement(APPLE)[0].positie, (PosRc{3, 3}));
    Update(0);
    EXPECT_TRUE(GeefElement(APPLE).empty());
    EXPECT_EQ(VastGeheugen[3][3].wat, APPLE);  // the slot still holds it
    // Ageing touches only the arena; an unseen cell counts as unknown, so NO_EL is not listed.
    EXPECT_EQ(VastGeheugen[6][6].ouderdom, ONBEKEND_OUD);
    EXPECT_TRUE(GeefElement(NO_EL).empty());
}

TEST(DHGeheugen, ACellInViewLosesWhatTheViewNoLongerShowsButAMineStays) {
    // Row 1 is open; a closed wall hides row 2 from (1, 1).
    LoadForTeam({"+-+-+-+-+",
                 "|       |",
                 "+-+-+-+-+",
                 "|       |",
                 "+-+-+-+-+"});
    VastGeheugen[1][3] = VastElRc{APPLE, {}, 2};
    VastGeheugen[1][4] = VastElRc{MINE, {}, 3};
    VastGeheugen[2][3] = VastElRc{BONUS, {}, 4};
    VastGeheugen[1][2] = VastElRc{APPLE, {}, 5};
    ViewRc* view = MakeView({{APPLE, WHITE, 0, 1, 2}});
    DeelZicht(view, PosRc{1, 1});
    delete view;
    EXPECT_EQ(VastGeheugen[1][2].wat, APPLE);   // shown again: fresh
    EXPECT_EQ(VastGeheugen[1][2].ouderdom, 0u);
    EXPECT_EQ(VastGeheugen[1][3].wat, NO_EL);   // in view, not shown: gone
    EXPECT_EQ(VastGeheugen[1][3].ouderdom, 0u);
    EXPECT_EQ(VastGeheugen[1][4].wat, MINE);    // mines are never shown: remembered
    EXPECT_EQ(VastGeheugen[1][4].ouderdom, 3u);
    EXPECT_EQ(VastGeheugen[2][3].wat, BONUS);   // out of view: untouched
    EXPECT_EQ(VastGeheugen[2][3].ouderdom, 4u);
}

TEST(DHGeheugen, PlayersInViewAreRecordedAndClearWhatTheyConsume) {
    LoadForTeam(glim::test::OpenArena(6, 6), WHITE);
    // Seen now (age 0), so that only what stands on them can clear them.
    VastGeheugen[2][2] = VastElRc{APPLE, {}, 0};  // under the opposing eater
    VastGeheugen[3][3] = VastElRc{BONUS, {}, 0};  // under the opposing explorer
    VastGeheugen[4][4] = VastElRc{MINE, {}, 0};   // under our hunter
    VastGeheugen[5][5] = VastElRc{APPLE, {}, 0};  // under the opposing hunter: stays
    ViewRc* view = MakeView({{EATER, BLACK, 1, 2, 2},
                             {EXPLORER, BLACK, 1, 3, 3},
                             {HUNTER, WHITE, 1, 4, 4},
                             {HUNTER, BLACK, 1, 5, 5},
                             {GHOST, BLACK, 4, 5, 2},
                             {GHOST, WHITE, 2, 2, 5}});
    DeelZicht(view, PosRc{6, 6});
    while (view) { ViewRc* n = view->next; delete view; view = n; }
    EXPECT_TRUE(EaterFoe.posknown);
    EXPECT_EQ(EaterFoe.positie, (PosRc{2, 2}));
    EXPECT_TRUE(ExplorerFoe.posknown);
    EXPECT_EQ(HunterFr.positie, (PosRc{4, 4}));
    EXPECT_TRUE(HunterFoe.posknown);
    EXPECT_EQ(VastGeheugen[2][2].wat, NO_EL);
    EXPECT_EQ(VastGeheugen[3][3].wat, NO_EL);
    EXPECT_EQ(VastGeheugen[4][4].wat, NO_EL);
    EXPECT_EQ(VastGeheugen[5][5].wat, APPLE);
    ASSERT_NE(GeefPlayer(GHOST, FOE), nullptr);
    EXPECT_EQ(GeefPlayer(GHOST, FOE)->nummer, 4u);
    ASSERT_NE(GeefPlayer(GHOST, FRIEND), nullptr);
    EXPECT_EQ(GeefPlayer(GHOST, FRIEND)->positie, (PosRc{2, 5}));
    // The next ageing step forgets the opposing players.
    Update(0);
    EXPECT_EQ(GeefPlayer(EATER, FOE), nullptr);
    EXPECT_EQ(GeefPlayer(HUNTER, FOE), nullptr);
    EXPECT_EQ(GeefPlayer(GHOST, FOE), nullptr);
    EXPECT_NE(GeefPlayer(EATER, FRIEND), nullptr);
}

TEST(DHGeheugen, ReportedPathsEatKillAndComment) {
    LoadForTeam(glim::test::OpenArena(6, 8), WHITE);
    gMode = glim::test::HeadlessMode();
    VastGeheugen[2][3].wat = APPLE;
    VastGeheugen[2][4].wat = APPLE;
    MoveRc* eater = glim::test::MakeMoves("RRRRRRR");  // 7 links: only 6 count
    std::string out = Captured([&] { DeelEindPos(PosRc{2, 2}, eater, 3, EATER); });
    EXPECT_EQ(out, "Crunch Crunch Crunch!\nCrunch Crunch Crunch!\n");
    EXPECT_EQ(EaterFr.positie, (PosRc{2, 8}));
    FreeMoves(eater);

    IntegreerSpookFoePos(PosRc{4, 3}, 7);
    MoveRc* hunter = glim::test::MakeMoves("RR");
    out = Captured([&] { DeelEindPos(PosRc{4, 1}, hunter, 0, HUNTER); });
    EXPECT_EQ(out, "Njam Njam Njam!\n");
    EXPECT_EQ(GeefPlayer(GHOST, FOE), nullptr);
    EXPECT_EQ(HunterFr.positie, (PosRc{4, 3}));
    FreeMoves(hunter);

    // A ghost's path over the opposing eater's last known cell, and over the explorer's recorded
    // cell even though that one is not known.
    EaterFoe = PlPosRc{true, PosRc{5, 4}, 0, nullptr};
    ExplorerFoe = PlPosRc{false, PosRc{5, 5}, 0, nullptr};
    MoveRc* ghost = glim::test::MakeMoves("RRR");
    out = Captured([&] { DeelEindPos(PosRc{5, 3}, ghost, 2, GHOST); });
    EXPECT_EQ(out, "Boehoehoehoehoe!\nWahahahahahahahah!\n");
    EXPECT_FALSE(EaterFoe.posknown);
    ASSERT_NE(GeefPlayer(GHOST, FRIEND), nullptr);
    EXPECT_EQ(GeefPlayer(GHOST, FRIEND)->positie, (PosRc{5, 6}));
    EXPECT_EQ(GeefPlayer(GHOST, FRIEND)->nummer, 2u);
    FreeMoves(ghost);
}

TEST(DHGeheugen, TheExplorerForgetsTheMinesItWalkedOver) {
    LoadForTeam(glim::test::OpenArena(6, 8), WHITE);
    gMode = glim::test::HeadlessMode();
    VastGeheugen[3][4] = VastElRc{BONUS, {}, 0};
    MoveRc* first = glim::test::MakeMoves("RRR");
    const std::string out = Captured([&] { DeelEindPos(PosRc{3, 2}, first, 1, EXPLORER); });
    EXPECT_EQ(out, "MONEY!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    EXPECT_EQ(ExplorerPad[1], (PosRc{3, 3}));
    EXPECT_EQ(ExplorerPad[3], (PosRc{3, 5}));
    EXPECT_EQ(ExplorerPad[4], (PosRc{1, 1}));
    FreeMoves(first);

    // Mines seen before on that path: the next report starts on its end cell and clears the old
    // ones up to there; a mine seen just now (age 0) stays.
    VastGeheugen[3][3] = VastElRc{MINE, {}, 1};
    VastGeheugen[3][4] = VastElRc{MINE, {}, 0};
    VastGeheugen[3][5] = VastElRc{MINE, {}, 2};
    DeelEindPos(PosRc{3, 5}, nullptr, 1, EXPLORER);
    EXPECT_EQ(VastGeheugen[3][3].wat, NO_EL);
    EXPECT_EQ(VastGeheugen[3][4].wat, MINE);
    EXPECT_EQ(VastGeheugen[3][5].wat, NO_EL);
}

// A move list that leaves the arena is followed only up to the edge: no slot outside the arena
// is read or cleared, and the player's record stays inside.
TEST(DHGeheugen, APathLeavingTheArenaEndsAtTheEdge) {
    LoadForTeam(glim::test::OpenArena(4, 4), WHITE);
    VastGeheugen[1][3].wat = APPLE;
    MoveRc* moves = glim::test::MakeMoves("RUUL");
    gMode = glim::test::HeadlessMode();
    const std::string out = Captured([&] { DeelEindPos(PosRc{1, 2}, moves, 3, EATER); });
    EXPECT_EQ(out, "Crunch Crunch Crunch!\n");
    EXPECT_EQ(EaterFr.positie, (PosRc{1, 3}));
    FreeMoves(moves);
    moves = glim::test::MakeMoves("LLLL");
    DeelEindPos(PosRc{2, 2}, moves, 1, EXPLORER);
    EXPECT_EQ(ExplorerFr.positie, (PosRc{2, 1}));
    EXPECT_EQ(ExplorerPad[2], (PosRc{1, 1}));
    FreeMoves(moves);
}

TEST(DHGeheugen, DeelMijnKeepsFresherElements) {
    LoadForTeam(glim::test::OpenArena(4, 4));
    VastGeheugen[2][2] = VastElRc{NO_EL, {}, 3};
    VastGeheugen[2][3] = VastElRc{APPLE, {}, 9};
    VastGeheugen[2][4] = VastElRc{APPLE, {}, 10};
    for (CARDINAL y = 2; y <= 4; ++y) DeelMijn(PosRc{2, y});
    EXPECT_EQ(VastGeheugen[2][2].wat, MINE);
    EXPECT_EQ(VastGeheugen[2][3].wat, APPLE);
    EXPECT_EQ(VastGeheugen[2][4].wat, MINE);
    EXPECT_EQ(VastGeheugen[2][4].ouderdom, 0u);
    // A remembered mine counts whatever its age.
    VastGeheugen[2][2].ouderdom = 40;
    EXPECT_TRUE(IsErEenMijn(2, 2));
}

TEST(DHGeheugen, BerRichPrefersTheHorizontalAxisOnATie) {
    LoadForTeam(glim::test::OpenArena(10, 20));
    struct Case { PosRc from, to; DirEn dir; };
    const Case cases[] = {
        {{3, 3}, {3, 3}, LEFT}, {{3, 3}, {1, 5}, RIGHT}, {{3, 3}, {1, 4}, UP},   {{3, 3}, {6, 4}, DOWN},
        {{3, 3}, {5, 1}, LEFT}, {{3, 3}, {3, 9}, RIGHT}, {{3, 3}, {1, 1}, LEFT}, {{5, 5}, {9, 1}, LEFT},
    };
    for (const Case& c : cases) EXPECT_EQ(BerRich(c.from, c.to), c.dir) << c.to.x << "," << c.to.y;
    PosRc p{1, 20};
    BerNewPos(p, UP);
    BerNewPos(p, RIGHT);
    EXPECT_EQ(p, (PosRc{1, 20}));
    BerNewPos(p, DOWN);
    EXPECT_EQ(p, (PosRc{2, 20}));
}

TEST(DHGeheugen, GevaarLooksForAWayRoundTheWall) {
    // (3,3) with a wall below it; the hunter two cells below.
    struct Case { std::vector<std::string> rows; bool hunterKnown; PosRc hunter; bool gevaar; };
    const std::vector<std::string> wallBelow = {"+-+-+-+-+-+",
                                                "|         |",
                                                "+ + + + + +",
                                                "|         |",
                                                "+ + + + + +",
                                                "|         |",
                                                "+ + +-+ + +",
                                                "|         |",
                                                "+ + + + + +",
                                                "|         |",
                                                "+-+-+-+-+-+"};
    std::vector<std::string> boxed = wallBelow;   // the side cells are walled too
    boxed[6] = "+ +-+-+-+ +";
    std::vector<std::string> leftOpen = boxed;    // only the opposite side step leads round
    leftOpen[6] = "+ + +-+-+ +";
    const Case cases[] = {
        {wallBelow, false, {5, 3}, false},
        {wallBelow, true, {5, 3}, true},     // round by the side step (DECDirEn of DOWN is RIGHT)
        {boxed, true, {5, 3}, false},
        {leftOpen, true, {5, 3}, true},
        {wallBelow, true, {3, 5}, true},     // no wall towards it
        {wallBelow, true, {5, 5}, true},     // distance 4, horizontal first, no wall
        {glim::test::OpenArena(10, 20), true, {9, 3}, false},  // distance 6
    };
    int i = 0;
    for (const Case& c : cases) {
        LoadForTeam(c.rows);
        HunterFoe = PlPosRc{c.hunterKnown, c.hunter, 0, nullptr};
        EXPECT_EQ(Gevaar(PosRc{3, 3}), c.gevaar) << "case " << i++;
    }
}

TEST(DHGeheugen, IsErEenMannekeDependsOnWhoAsks) {
    LoadForTeam(glim::test::OpenArena(6, 6), WHITE);
    EaterFoe = PlPosRc{true, {2, 2}, 0, nullptr};
    ExplorerFoe = PlPosRc{true, {2, 3}, 0, nullptr};
    HunterFoe = PlPosRc{true, {2, 4}, 0, nullptr};
    EaterFr.positie = {3, 2};
    IntegreerSpookFoePos(PosRc{4, 4}, 1);
    IntegreerSpookFriendPos(PosRc{4, 5}, 1);
    struct Case { CARDINAL x, y; ObjectEn asker; bool blocked; };
    const Case cases[] = {
        {2, 2, EATER, true},  {2, 2, GHOST, false}, {2, 3, GHOST, false}, {2, 3, HUNTER, true},
        {2, 4, GHOST, true},  {3, 2, GHOST, true},  {4, 4, HUNTER, false}, {4, 4, EATER, true},
        {4, 5, HUNTER, false}, {4, 5, GHOST, true}, {5, 5, EATER, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsErEenManneke(c.x, c.y, c.asker), c.blocked) << c.x << "," << c.y << " asker " << int(c.asker);
    }
}

TEST(DHGeheugen, GhostListsKeepTheirOrderAndTheirFirstEntry) {
    LoadForTeam(glim::test::OpenArena(6, 6), WHITE);
    IntegreerSpookFriendPos(PosRc{1, 3}, 3);
    IntegreerSpookFriendPos(PosRc{1, 4}, 1);
    IntegreerSpookFriendPos(PosRc{1, 5}, 2);
    IntegreerSpookFriendPos(PosRc{2, 5}, 2);
    std::vector<std::pair<CARDINAL, CARDINAL>> friends;
    for (const PlPosRc* p = GhostFr; p; p = p->next) friends.push_back({p->nummer, p->positie.y});
    EXPECT_EQ(friends, (std::vector<std::pair<CARDINAL, CARDINAL>>{{1, 4}, {2, 5}, {3, 3}}));
    ShotSpecifiekSpook(1);
    ShotSpecifiekSpook(3);
    ShotSpecifiekSpook(2);
    ASSERT_NE(GhostFr, nullptr);
    EXPECT_FALSE(GhostFr->posknown);  // the last one is only marked unknown
    EXPECT_EQ(GhostFr->next, nullptr);

    // Opposing ghosts keep the first position recorded until the list is reset.
    IntegreerSpookFoePos(PosRc{3, 3}, 5);
    IntegreerSpookFoePos(PosRc{3, 4}, 5);
    IntegreerSpookFoePos(PosRc{4, 4}, 2);
    EXPECT_TRUE(IsErEenVijandSpookske(3, 3));
    EXPECT_FALSE(IsErEenVijandSpookske(3, 4));
    EXPECT_TRUE(IsErEenSpookske(4, 4));
    ShotSpookPos(3, 3);  // the first entry, with a successor: removed
    EXPECT_EQ(GhostFoe->nummer, 2u);
    ShotSpookPos(4, 4);  // the last one: marked unknown
    EXPECT_FALSE(IsErEenSpookske(4, 4));
    EXPECT_EQ(GeefPlayer(GHOST, FOE), nullptr);

    // Our ghosts, known or not, decide whether another ghost is closer.
    EXPECT_TRUE(IsErEenSpookskeDichter(PosRc{6, 6}, PosRc{2, 5}));  // the unknown entry at (2, 5)
    Opkuisen();
    Opkuisen();  // the team end of the second camp finds nothing left
    EXPECT_EQ(GhostFr, nullptr);
    EXPECT_EQ(GhostFoe, nullptr);
}

TEST(DHGeheugen, CheckSpokenDropsOurDeadGhosts) {
    TeamRc dhTeam{};
    InitDHPlayers(dhTeam);
    TeamsAr teams{dhTeam, dhTeam};
    glim::test::LoadArena({"+-+-+-+-+",
                           "|G G    |",
                           "+ + + + +",
                           "|       |",
                           "+-+-+-+-+"},
                          true, &teams);
    Initialisatie(WHITE);
    IntegreerSpookFriendPos(PosRc{1, 1}, 1);
    IntegreerSpookFriendPos(PosRc{2, 2}, 3);   // no such ghost alive
    IntegreerSpookFriendPos(PosRc{1, 2}, 2);
    CheckSpoken(PosRc{1, 2}, 2);
    std::vector<CARDINAL> left;
    for (const PlPosRc* p = GhostFr; p; p = p->next) left.push_back(p->nummer);
    EXPECT_EQ(left, (std::vector<CARDINAL>{1, 2}));
}

// Two rows of three cells; our ghost at (1, 2), the opposing hunter next to it below.
TEST(DHGeheugen, GeefTargetGoesThroughAgesThenSeenCellsThenStays) {
    LoadForTeam(glim::test::OpenArena(2, 3), WHITE);
    const CARDINAL ages[2][3] = {{12, 0, 10}, {3, 0, 3}};
    for (CARDINAL x = 1; x <= 2; ++x)
        for (CARDINAL y = 1; y <= 3; ++y) VastGeheugen[x][y].ouderdom = ages[x - 1][y - 1];
    GeheugenGewijzigd();
    IntegreerSpookFriendPos(PosRc{1, 2}, 1);
    HunterFoe = PlPosRc{true, {2, 2}, 0, nullptr};
    const PosRc p{1, 2};
    EXPECT_EQ(GeefTarget(p, true), (PosRc{1, 1}));
    EXPECT_EQ(GeefTarget(p, false), (PosRc{1, 3}));
    EXPECT_EQ(GeefTarget(p, false), (PosRc{2, 1}));
    // Counting starts again at 2 on the level of age 3, so (2, 3) is passed over.
    EXPECT_EQ(GeefTarget(p, false), (PosRc{1, 2}));   // in danger: the first cell of age 0
    EXPECT_EQ(GeefTarget(p, false), (PosRc{2, 2}));
    EXPECT_EQ(GeefTarget(p, false), p);               // then the ghost's own cell
    EXPECT_EQ(GeefTarget(p, false), p);
    // A known opposing eater comes first, unless another of our ghosts is closer to it.
    EaterFoe = PlPosRc{true, {2, 3}, 0, nullptr};
    EXPECT_EQ(GeefTarget(p, true), (PosRc{2, 3}));
    IntegreerSpookFriendPos(PosRc{2, 3}, 2);
    EXPECT_EQ(GeefTarget(p, true), (PosRc{1, 1}));
}

TEST(DHGeheugen, TeamStartAndEndCommentAndReinitialise) {
    glim::test::LoadArena(glim::test::OpenArena(8, 10), false);
    StringAr other = MakeString("Other");
    const std::string out = Captured([&] {
        DHInit(WHITE, other);
        IntegreerSpookFoePos(PosRc{3, 3}, 1);
        DHInit(BLACK, other);  // the team plays both camps: the second start wins
        DHEnd(true);
        DHEnd(false);
    });
    EXPECT_EQ(out,
              "Wie niet waagt,niet wint,zegt ons grootmoeder altijd!\n"
              "Wie niet waagt,niet wint,zegt ons grootmoeder altijd!\n"
              "Ons grootmoeder had gelijk!\n"
              "Ons grootmoeder had gelijk!\n");
    EXPECT_EQ(Ally, BLACK);
    EXPECT_EQ(Hoogte(), 8u);
    EXPECT_EQ(Breedte(), 10u);
}

}  // namespace
}  // namespace dh

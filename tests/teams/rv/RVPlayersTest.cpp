// The Rovalders' start and end procedures and their four players, called as the engine calls
// them: on a position built from a drawing, with the view the engine computes.
#include <gtest/gtest.h>

#include "support/Console.h"
#include "teams/rv/RVEater.h"
#include "teams/rv/RVExplorer.h"
#include "teams/rv/RVGhosts.h"
#include "teams/rv/RVHunter.h"
#include "tests/teams/rv/RVTestSupport.h"

namespace rv {
namespace {

using namespace glim;
using namespace rv::test;

TeamsAr RVBothCamps() {
    TeamRc team{};
    InitRVRovalders(team);
    return TeamsAr{{team, team}};
}

// Loads the drawing with its players and starts the team for `camp`.
void Start(const std::vector<std::string>& rows, CampEn camp = WHITE) {
    const TeamsAr teams = RVBothCamps();
    glim::test::LoadArena(rows, true, &teams);
    StartConsoleCapture();
    RVInit(camp, MakeString("Others"));
    StopConsoleCapture();
}

struct Turn {
    std::string console;
    std::string moves;   // one letter per link, U R D L
};

// One behaviour call of the player, as the engine makes it in turn `turn`.
Turn Play(PlRc* pl, CARDINAL turn) {
    gTurnCtr = turn;
    gPlNow = pl;
    gNbrMinePos = 0;
    ViewRc* view = CalculateView(pl->prop.pos, pl->prop.plType, pl->view);
    StartConsoleCapture();
    MoveRc* moves = pl->behaviourProc(pl->prop, view);
    Turn t{StopConsoleCapture(), ""};
    while (moves != nullptr) {
        t.moves += "URDL"[moves->dir];
        MoveRc* next = moves->next;
        delete moves;
        moves = next;
    }
    return t;
}

std::vector<PosRc> CellsWithPerson(char letter) {
    std::vector<PosRc> cells;
    for (CARDINAL x = 1; x <= gSpelConf.arenaHeight; ++x)
        for (CARDINAL y = 1; y <= gSpelConf.arenaWidth; ++y)
            if (charArena_Pl[x][y].person == letter) cells.push_back(PosRc{x, y});
    return cells;
}

PosRc Walk(PosRc from, const std::string& moves) {
    for (char m : moves) {
        switch (m) {
            case 'U': --from.x; break;
            case 'D': ++from.x; break;
            case 'R': ++from.y; break;
            case 'L': --from.y; break;
        }
    }
    return from;
}

// A 10 x 20 drawing with walls only on its frame and the given cell letters.
std::vector<std::string> Open(std::initializer_list<std::pair<PosRc, char>> letters) {
    std::vector<std::string> rows = glim::test::OpenArena(10, 20);
    for (const auto& [pos, c] : letters) rows[2 * pos.x - 1][2 * pos.y - 1] = c;
    return rows;
}

TEST(RVTeam, StartAndEndTexts) {
    const TeamsAr teams = RVBothCamps();
    EXPECT_EQ(std::string(teams[WHITE].name.data()), "The Rovalders");
    glim::test::LoadArena(glim::test::OpenArena(4, 6), false);
    charArena_Pl[2][2] = {'a', 'G', 7};
    gAantal_In_Homecell_geweest = 3;
    StartConsoleCapture();
    RVInit(BLACK, MakeString("Others"));
    EXPECT_EQ(StopConsoleCapture(),
              "\nThe REZavavodidi enter the Arena! Prepare to be owned.\n\nLoading Arena\nArena loaded\n"
              "Init done, hotel of pain ready for guests.\n");
    EXPECT_EQ(gSpelConf.arenaHeight, 4u);
    EXPECT_EQ(gOurCamp, BLACK);
    EXPECT_EQ(gAantal_In_Homecell_geweest, 0u);
    // Letters are reset, ages kept.
    EXPECT_EQ(charArena_Pl[2][2].object, 'O');
    EXPECT_EQ(charArena_Pl[2][2].person, 'O');
    EXPECT_EQ(charArena_Pl[2][2].status, 7u);

    StartConsoleCapture();
    RVEnd(true);
    RVEnd(false);
    EXPECT_EQ(StopConsoleCapture(), "Owned! Next.\n\nyou cheat mb :(\n\n");
}

TEST(RVEaterTest, HomeVisitsCountTheFirstTurnOnTheRightHomeTwice) {
    const struct { PosRc pos; CARDINAL turn; CampEn camp; CARDINAL counted; } cases[] = {
        {{1, 20}, 1, WHITE, 2}, {{1, 1}, 1, WHITE, 1}, {{1, 20}, 2, WHITE, 1},
        {{2, 20}, 1, WHITE, 0}, {{10, 20}, 1, BLACK, 2}, {{10, 1}, 3, BLACK, 1},
    };
    for (const auto& c : cases) {
        Start(Open({{c.pos, c.camp == WHITE ? 'E' : 'e'}}), c.camp);
        Play(glim::test::FindPl(c.camp, EATER), c.turn);
        EXPECT_EQ(gAantal_In_Homecell_geweest, c.counted) << c.pos.x << "," << c.pos.y << " turn " << c.turn;
    }
}

TEST(RVEaterTest, TextsAndOneOwnLetterWhereTheRouteEnds) {
    Start(Open({{{4, 4}, 'E'}, {{4, 8}, 'a'}}));
    charArena_Pl[9][9].person = 'e';   // an old letter of ours
    PlRc* eater = glim::test::FindPl(WHITE, EATER);
    const Turn t = Play(eater, 2);
    EXPECT_EQ(t.console, "\nThe RVEater enters the Arena!\n\nThe Master of AppleSience will move!\n");
    ASSERT_GE(t.moves.size(), 4u);
    const PosRc end = Walk(PosRc{4, 4}, t.moves);
    const std::vector<PosRc> letters = CellsWithPerson('e');
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0], end);
    EXPECT_EQ(charArena_Pl[9][9].status, 0u);
    // The apple on the way is eaten in the memory; every other cell has aged by one call.
    EXPECT_EQ(charArena_Pl[4][8].object, 'O');
}

// With nothing to go for, an eater near the centre heads for a home cell (the left one while it
// counted an even number of visits), one farther away for the centre.
TEST(RVEaterTest, NothingKnownMeansCentreOrHome) {
    const struct { PosRc pos; CARDINAL visits; PosRc goal; } cases[] = {
        {{6, 12}, 0, {1, 1}}, {{6, 12}, 1, {1, 20}}, {{9, 3}, 0, {5, 10}},
    };
    for (const auto& c : cases) {
        Start(Open({{c.pos, 'E'}}));
        gAantal_In_Homecell_geweest = c.visits;
        const Turn t = Play(glim::test::FindPl(WHITE, EATER), 2);
        const PosRc end = Walk(c.pos, t.moves);
        EXPECT_LT(CalculateDistance(end, c.goal), CalculateDistance(c.pos, c.goal)) << t.moves;
        EXPECT_EQ(charArena_Pl[c.goal.x][c.goal.y].object, 'O');   // the temporary apple is gone
    }
}

// An apple within 5 steps of a remembered opposing eater is marked and pulls less; opposing
// players are forgotten at each eater call. The eater sees nothing but its own closed cell.
TEST(RVEaterTest, ThreatMarksAndForgetting) {
    std::vector<std::string> rows = Open({{{5, 5}, 'E'}});
    rows[8][9] = '-';    // close cell (5, 5) on all sides
    rows[10][9] = '-';
    rows[9][8] = '|';
    rows[9][10] = '|';
    Start(rows);
    charArena_Pl[2][10].person = 'E';
    charArena_Pl[2][15] = {'a', 'O', 0};   // 5 steps from it
    charArena_Pl[2][16] = {'a', 'O', 0};   // 6 steps
    charArena_Pl[8][16] = {'b', 'X', 0};
    charArena_Pl[9][16] = {'b', 'O', 0};
    charArena_Pl[3][3].person = 'G';
    const Turn t = Play(glim::test::FindPl(WHITE, EATER), 4);
    EXPECT_EQ(t.moves, "");
    EXPECT_EQ(charArena_Pl[2][15].object, 'A');
    EXPECT_EQ(charArena_Pl[2][16].object, 'a');
    EXPECT_EQ(charArena_Pl[8][16].object, 'B');
    EXPECT_EQ(charArena_Pl[9][16].object, 'B');
    for (char enemy : {'E', 'G', 'H', 'X'}) EXPECT_TRUE(CellsWithPerson(enemy).empty()) << enemy;
    EXPECT_EQ(charArena_Pl[2][15].status, 1u);
    EXPECT_EQ(charArena_Pl[5][5].person, 'e');
}

TEST(RVGhostTest, AChaserWithoutPreyHeadsForTheOpposingHomeRow) {
    Start(Open({{{2, 10}, 'G'}}));
    PlRc* ghost = glim::test::FindPl(WHITE, GHOST);
    const Turn t = Play(ghost, 1);
    EXPECT_EQ(t.console, "\nGhost procedure is active\n\nGhostprocedure ended ");
    ASSERT_EQ(t.moves.size(), 5u);
    const PosRc end = Walk(PosRc{2, 10}, t.moves);
    EXPECT_LT(CalculateDistance(end, PosRc{10, 1}), CalculateDistance(PosRc{2, 10}, PosRc{10, 1}));
    EXPECT_EQ(charArena_Pl[10][1].person, 'O');   // the temporary targets are gone
    EXPECT_EQ(charArena_Pl[10][20].person, 'O');
    EXPECT_EQ(charArena_Pl[end.x][end.y].person, 'g');
    EXPECT_EQ(charArena_Pl[2][10].person, 'O');
}

// A chaser whose five steps end on the remembered opposing eater: its own letter stands there
// afterwards (the prey is looked up only after the ghost has written where it will be), so the
// team's other ghosts plan around it.
TEST(RVGhostTest, AGhostWhoseRouteEndsOnItsPreyKeepsItsLetterThere) {
    Start(Open({{{5, 5}, 'G'}, {{5, 10}, 'e'}}));
    const Turn t = Play(glim::test::FindPl(WHITE, GHOST, 1), 1);
    ASSERT_EQ(t.moves, "RRRRR");
    EXPECT_EQ(charArena_Pl[5][10].person, 'g');
    EXPECT_EQ(charArena_Pl[5][10].status, 0u);
    EXPECT_EQ(charArena_Pl[5][5].person, 'O');
    EXPECT_TRUE(CellsWithPerson('E').empty());
}

TEST(RVGhostTest, InterceptionPointLiesPastTheCentreAwayFromTheEater) {
    Start(Open({}));
    const struct { PosRc eater, point; } cases[] = {
        {{2, 3}, {7, 15}}, {{5, 10}, {7, 15}}, {{2, 11}, {7, 5}},
        {{6, 3}, {3, 15}}, {{9, 18}, {3, 5}},  {{0, 0}, {5, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(Onderscheppingspunt(c.eater), c.point) << c.eater.x << "," << c.eater.y;
}

// Ghost 3 intercepts: it compares the route to the interception point with the route to the
// prey and says the prey route's points.
TEST(RVGhostTest, TheThirdGhostInterceptsAndSaysItsScore) {
    Start(Open({{{1, 3}, 'G'}, {{1, 5}, 'G'}, {{1, 7}, 'G'}}));
    PlRc* ghost3 = glim::test::FindPl(WHITE, GHOST, 3);
    ASSERT_NE(ghost3, nullptr);
    const Turn t = Play(ghost3, 1);
    EXPECT_EQ(t.console, "\nGhost procedure is active\n\ntotaalptnweg 2 =  0\nGhostprocedure ended ");
    // Nothing remembered: it heads for the centre (5, 10).
    const PosRc end = Walk(PosRc{1, 7}, t.moves);
    EXPECT_LT(CalculateDistance(end, PosRc{5, 10}), CalculateDistance(PosRc{1, 7}, PosRc{5, 10}));
    EXPECT_EQ(charArena_Pl[5][10].person, 'O');
}

TEST(RVHunterTest, WithoutGhostsItEscortsItsEater) {
    Start(Open({{{5, 5}, 'H'}, {{5, 15}, 'E'}}));
    const Turn t = Play(glim::test::FindPl(WHITE, HUNTER), 1);
    EXPECT_EQ(t.console, "\nThe Hunter is now playing... ");
    EXPECT_EQ(t.moves, "RRRRR");
    EXPECT_EQ(CellsWithPerson('h'), (std::vector<PosRc>{{5, 10}}));
}

TEST(RVHunterTest, ItGoesForARememberedGhostAndCountsItKilled) {
    Start(Open({{{5, 5}, 'H'}, {{5, 8}, 'g'}}));
    const Turn t = Play(glim::test::FindPl(WHITE, HUNTER), 1);
    ASSERT_GE(t.moves.size(), 3u);
    EXPECT_EQ(t.moves.substr(0, 3), "RRR");
    EXPECT_NE(charArena_Pl[5][8].person, 'G');   // predicted killed
}

TEST(RVExplorerTest, QuadrantChoiceStopsAtAnEmptyThirdQuadrant) {
    // LB, RB, LO, RO as (teller, aantal_vakjes); the expected mark.
    const struct { CARDINAL t[4], n[4]; int marked; } cases[] = {
        {{0, 0, 0, 5}, {0, 0, 0, 40}, 0},   // explorer at (1, 1): only RO exists, LB is marked
        {{0, 2, 0, 9}, {0, 20, 0, 60}, 1},  // column 1: RB, although RO is older
        {{0, 0, 0, 9}, {0, 20, 0, 60}, 1},  // equal tellers, RB larger
        {{3, 2, 1, 0}, {4, 4, 4, 0}, 0},    // LB oldest of the first three; RO empty
        {{1, 2, 3, 4}, {4, 4, 4, 4}, 3},
        {{4, 4, 4, 4}, {4, 4, 4, 4}, 2},    // ties go on; the last pair keeps the first
        {{4, 4, 4, 4}, {4, 4, 4, 5}, 3},
        {{5, 1, 2, 3}, {4, 4, 4, 4}, 0},
    };
    for (const auto& c : cases) {
        HoekArena q[4];
        for (int i = 0; i < 4; ++i) {
            InitHoekArena(q[i]);
            q[i].teller = c.t[i];
            q[i].aantal_vakjes = c.n[i];
        }
        ZoekMaxTeller(q[0], q[1], q[2], q[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i].verken, i == c.marked) << "case " << (&c - cases) << " q " << i;
    }
}

TEST(RVExplorerTest, VerkenHeadsForTheOldestQuadrant) {
    Start(Open({{{5, 10}, 'X'}}));
    for (CARDINAL x = 6; x <= 10; ++x)
        for (CARDINAL y = 11; y <= 20; ++y) charArena_Pl[x][y].status = 9;
    PropRc prop = glim::test::FindPl(WHITE, EXPLORER)->prop;
    const Best_Way r = Verken(prop, Pl_ArenaAr{});
    ASSERT_FALSE(IsEmptyRoute(r));
    // RO is rows 6..10, columns 11..20: its target is (5 / 2 + 6, 10 / 2 + 11) = (8, 16).
    const PosRc end = Geef_Eindpositie(r);
    EXPECT_LT(CalculateDistance(end, PosRc{8, 16}), CalculateDistance(PosRc{5, 10}, PosRc{8, 16}));
}

TEST(RVExplorerTest, MinePlaceIsTheFirstFreshEmptyCellNearestTheirHome) {
    Start(Open({}));
    for (CARDINAL x = 1; x <= 10; ++x)
        for (CARDINAL y = 1; y <= 20; ++y) charArena_Pl[x][y] = {'O', 'O', 1};
    PropRc white{};
    white.camp = WHITE;
    EXPECT_EQ(BerekenPositieMijn(white), (PosRc{1, 1}));   // no candidate
    charArena_Pl[10][1].status = 0;   // a corner: never
    charArena_Pl[5][5].status = 0;
    charArena_Pl[8][17].status = 0;   // 5 from (10, 20)
    charArena_Pl[7][2].status = 0;    // 4 from (10, 1)
    charArena_Pl[9][4].status = 0;    // 4 as well, later in row order
    charArena_Pl[9][19] = {'O', 'g', 0};
    charArena_Pl[10][18] = {'a', 'O', 0};
    charArena_Pl[2][3].status = 0;    // 3 from (1, 1)
    EXPECT_EQ(BerekenPositieMijn(white), (PosRc{7, 2}));
    PropRc black{};
    black.camp = BLACK;
    EXPECT_EQ(BerekenPositieMijn(black), (PosRc{2, 3}));
}

TEST(RVExplorerTest, ABonusOnTheRouteNamesAMine) {
    Start(Open({{{1, 5}, 'X'}, {{1, 7}, 'b'}}));
    const Turn t = Play(glim::test::FindPl(WHITE, EXPLORER), 1);
    EXPECT_EQ(t.console, "\nRVExplorer enters the arena\n");
    EXPECT_EQ(t.moves.substr(0, 2), "RR");
    ASSERT_EQ(gNbrMinePos, 1u);
    const PosRc mine = gMinePos[1];
    EXPECT_EQ(charArena_Pl[mine.x][mine.y].object, 'm');
    EXPECT_EQ(charArena_Pl[1][7].object, 'O');
}

// A bonus seen from a closed corridor: no cell qualifies for the mine, the warning is written
// and the bonus is still taken off the memory.
TEST(RVExplorerTest, NoPlaceForTheMineGivesTheWarning) {
    std::vector<std::string> rows = Open({{{3, 5}, 'X'}, {{3, 6}, 'b'}});
    for (int c : {9, 11}) { rows[4][c] = '-'; rows[6][c] = '-'; }
    rows[5][8] = '|';
    rows[5][12] = '|';
    Start(rows);
    for (CARDINAL x = 1; x <= 10; ++x)
        for (CARDINAL y = 1; y <= 20; ++y) charArena_Pl[x][y].status = 1;   // nothing seen lately
    const Turn t = Play(glim::test::FindPl(WHITE, EXPLORER), 1);
    EXPECT_EQ(t.console, "\nRVExplorer enters the arena\nPas op : mijn geplaatst op random positie !\n");
    EXPECT_EQ(gNbrMinePos, 0u);
    EXPECT_EQ(charArena_Pl[3][6].object, 'O');
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

// In an arena of one row the centre and the interception point would lie on row 0, outside the
// memory: the first row stands in for it, so an eater far from the middle still walks there.
TEST(RVEaterTest, OneRowArenaCentreStaysInTheArena) {
    const std::vector<std::string> rows = {"+-+-+-+-+-+-+-+-+-+-+", "|                E  |", "+-+-+-+-+-+-+-+-+-+-+"};
    Start(rows);
    const Turn t = Play(glim::test::FindPl(WHITE, EATER), 2);
    ASSERT_FALSE(t.moves.empty());
    EXPECT_EQ(t.moves[0], 'L');
    EXPECT_EQ(charArena_Pl[1][5].object, 'O');
    EXPECT_EQ(charArena_Pl[0][5].object, 'O');
    EXPECT_EQ(Onderscheppingspunt(PosRc{1, 2}), (PosRc{1, 7}));
    EXPECT_EQ(Onderscheppingspunt(PosRc{0, 0}), (PosRc{1, 5}));
}

// The engine asks only living ghosts; one that is not alive stays where it is.
TEST(RVGhostTest, AGhostThatIsNotAliveStays) {
    Start(Open({{{2, 10}, 'G'}}));
    PlRc* ghost = glim::test::FindPl(WHITE, GHOST);
    PropRc prop = ghost->prop;
    prop.id = 7;
    gPlNow = ghost;
    ViewRc* view = CalculateView(prop.pos, GHOST, ghost->view);
    StartConsoleCapture();
    EXPECT_EQ(RVGhosts(prop, view), nullptr);
    EXPECT_EQ(StopConsoleCapture(), "\nGhost procedure is active\n\nGhostprocedure ended ");
}

}  // namespace
}  // namespace rv

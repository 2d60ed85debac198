/*
 * Checks the engine's services on small arenas, together with the exact text they print. A test
 * that needs a match first calls LoadArena, then places players or writes globals such as gArena,
 * gPlNow and gPoints, and only then asks the service. Calls that should complain run inside
 * Captured, and the line they print names the player in gPlNow, which MakeCurrent sets. The
 * Printing tests need no arena: they build records by hand and compare the output.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/fixtures/ConsoleCapture.h"
#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "tests/fixtures/ArenaFixture.h"

using namespace glim;
using glim::test::LoadArena;

namespace {

using glim::test::OpenArena;

using glim::test::Captured;

// Creates a player and makes it the one that error lines and comments are attributed to. A ghost
// is looked up by the last id given out in its camp, so a second call for the same camp yields
// ghost 2; the other kinds are looked up with id 1.
PlRc* MakeCurrent(CampEn camp, ObjectEn kind, CARDINAL x, CARDINAL y) {
    CreatePl(nullptr, camp, kind, x, y);
    PlRc* pl = glim::test::FindPl(camp, kind, kind == GHOST ? gLastGhostId[camp] : 1);
    gPlNow = pl;
    return pl;
}

}  // namespace

TEST(Services, HomeAndSafeAreaGeometry) {
    LoadArena(OpenArena(10, 20));
    // The homes are (1, 1) for white and (10, 20) for black. The cells (4, 1) and (10, 17) lie 3
    // steps from them and are inside the area; (4, 2) lies 4 steps away and is outside.
    EXPECT_TRUE(IsSafeArea(WHITE, {4, 1}));
    EXPECT_FALSE(IsSafeArea(WHITE, {4, 2}));
    EXPECT_TRUE(IsSafeArea(BLACK, {10, 17}));
    EXPECT_TRUE(IsOppositeHome(WHITE, {10, 20}));
    EXPECT_FALSE(IsOppositeHome(WHITE, {1, 20}));
    EXPECT_TRUE(IsOppositeHome(BLACK, {1, 1}));
    // A corner that belongs to neither camp's start, such as (1, 20), still counts as a home,
    // though it is not white's opposite home.
    EXPECT_TRUE(IsHome({1, 20}));
    EXPECT_FALSE(IsHome({1, 2}));
    EXPECT_FALSE(IsHome({11, 20}));
    EXPECT_FALSE(IsOppositeHome(WHITE, {11, 20}));
    EXPECT_TRUE(IsInArena({10, 20}));
    EXPECT_FALSE(IsInArena({0, 1}));
    EXPECT_FALSE(IsInArena({1, 21}));
    // Rows and columns are added: |2 - 7| + |9 - 3| = 5 + 6 = 11.
    EXPECT_EQ(CalculateDistance({2, 9}, {7, 3}), 11u);
}

TEST(Services, WallsReadTheCellTableAndAreTrueOutside) {
    // Cells and the walls between them alternate in the map. The '-' in the third row is the wall
    // below (1, 1); the space further along leaves (1, 2) open downwards.
    LoadArena({"+-+-+",
               "|  ||",
               "+-+ +",
               "|   |",
               "+-+-+"});
    const std::string out = Captured([] {
        EXPECT_TRUE(IsWall({1, 1}, UP));
        EXPECT_TRUE(IsWall({1, 1}, DOWN));
        EXPECT_FALSE(IsWall({1, 1}, RIGHT));
        EXPECT_TRUE(IsWall({1, 2}, RIGHT));
        EXPECT_FALSE(IsWall({1, 2}, DOWN));
        EXPECT_TRUE(IsWall({3, 1}, UP));   // outside: a wall, no message
        EXPECT_TRUE(IsWall({0, 0}, LEFT));
    });
    EXPECT_EQ(out, "");
    // Only the flag of (1, 1) changes, which is enough because the question is asked from that
    // cell.
    gArena[1][1].walls[RIGHT] = true;  // a wall put during the match
    EXPECT_TRUE(IsWall({1, 1}, RIGHT));
}

TEST(Services, ToOppositeHomeAndItsErrors) {
    LoadArena(OpenArena(10, 20));
    // The step is taken first and its end is judged: (2, 1) up gives (1, 1), the opposite home for
    // black but not for white.
    EXPECT_TRUE(ToOppositeHome(BLACK, {2, 1}, UP));
    EXPECT_FALSE(ToOppositeHome(WHITE, {2, 1}, UP));
    EXPECT_TRUE(ToOppositeHome(WHITE, {10, 19}, RIGHT));
    // The message names the current player, a black eater, even though the calls below pass WHITE
    // as the camp.
    MakeCurrent(BLACK, EATER, 5, 5);
    EXPECT_EQ(Captured([] { EXPECT_FALSE(ToOppositeHome(WHITE, {1, 4}, UP)); }),
              "ERROR for Black Eater calling ToOppositeHome(): pos (1, 4 ) + up goes out of arena!\n");
    EXPECT_EQ(Captured([] { EXPECT_FALSE(ToOppositeHome(WHITE, {11, 4}, UP)); }),
              "ERROR for Black Eater calling ToOppositeHome(): pos (11, 4 ) not in arena!\n");
}

TEST(Services, MoveAndMoveIfInArena) {
    LoadArena(OpenArena(5, 20));
    PosRc p{1, 1};
    EXPECT_FALSE(MoveIfInArena(p, LEFT));
    EXPECT_EQ(p, (PosRc{1, 1}));
    gArena[1][1].walls[DOWN] = true;
    EXPECT_TRUE(MoveIfInArena(p, DOWN));  // walls do not matter
    EXPECT_EQ(p, (PosRc{2, 1}));
    p = {5, 20};
    EXPECT_FALSE(MoveIfInArena(p, DOWN));
    EXPECT_FALSE(MoveIfInArena(p, RIGHT));
    EXPECT_EQ(p, (PosRc{5, 20}));

    p = {5, 3};
    Move(p, DOWN);  // beyond the arena but inside the range of a position: no complaint
    EXPECT_EQ(p, (PosRc{6, 3}));
    p = {1, 3};
    EXPECT_THROW(Move(p, UP), std::out_of_range);
    EXPECT_EQ(p, (PosRc{1, 3}));
    // Row 11 and column 21 throw, while row 6 was accepted above in an arena of 5 rows: the limit
    // of Move is the range of a position, not the loaded size.
    p = {10, 20};
    EXPECT_THROW(Move(p, DOWN), std::out_of_range);
    EXPECT_THROW(Move(p, RIGHT), std::out_of_range);

    // Two ghosts are made so that the message has to show the id of the current one, 2, and not
    // simply the first.
    MakeCurrent(WHITE, GHOST, 3, 3);
    MakeCurrent(WHITE, GHOST, 3, 4);
    // Starting outside the arena is an error with a message: row 9 is a valid position value but
    // lies beyond the 5 rows loaded.
    p = {9, 3};
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(MoveIfInArena(p, UP)); }),
              "ERROR for White Ghost 2 calling MoveIfInArena(): pos (9, 3 ) not in arena!\n");
}

TEST(Services, DirectionAndCampUtilities) {
    DirEn d = UP;
    DECDirEn(d);
    EXPECT_EQ(d, LEFT);
    INCDirEn(d);
    EXPECT_EQ(d, UP);
    // LEFT is left out because it is the last direction and e + 1 would pass the end; its wrap to
    // UP is checked above.
    for (DirEn e : {UP, RIGHT, DOWN}) {
        DirEn f = e;
        INCDirEn(f);
        EXPECT_EQ(f, static_cast<DirEn>(e + 1));
    }
    EXPECT_EQ(OppositeDir(RIGHT), LEFT);
    EXPECT_EQ(OppositeDir(UP), DOWN);
    EXPECT_EQ(OppositeCamp(WHITE), BLACK);
    EXPECT_EQ(OppositeCamp(BLACK), WHITE);
}

TEST(Services, IsInViewChecksBothPositions) {
    LoadArena(OpenArena(8, 20));
    MakeCurrent(WHITE, GHOST, 3, 3);
    MakeCurrent(WHITE, GHOST, 3, 4);
    EXPECT_EQ(Captured([] { EXPECT_FALSE(IsInView({2, 2}, {9, 3})); }),
              "ERROR for White Ghost 2 calling IsInView(): pos (9, 3 ) not in arena!\n");
    // With both positions outside, only the first is reported.
    EXPECT_EQ(Captured([] { EXPECT_FALSE(IsInView({9, 1}, {9, 3})); }),
              "ERROR for White Ghost 2 calling IsInView(): pos (9, 1 ) not in arena!\n");
    // The message carries the name IsInView although another service was called, so callers see
    // the same line from both.
    EXPECT_EQ(Captured([] { EXPECT_FALSE(IsInViewOfCurrentPl({0, 3})); }),
              "ERROR for White Ghost 2 calling IsInView(): pos (0, 3 ) not in arena!\n");
    EXPECT_TRUE(IsInView({2, 2}, {2, 20}));
    // The answer for the current player comes from the flag in the cell, set by hand here, so the
    // neighbour (5, 7) stays out of view.
    gArena[5][6].inView = true;
    EXPECT_TRUE(IsInViewOfCurrentPl({5, 6}));
    EXPECT_FALSE(IsInViewOfCurrentPl({5, 7}));
}

TEST(Services, PutMineChecksKindThenArenaThenCount) {
    LoadArena(OpenArena(10, 20));
    MakeCurrent(BLACK, HUNTER, 5, 5);
    // The position is outside the arena as well, so the single line about the kind proves that the
    // kind is checked first.
    EXPECT_EQ(Captured([] { PutMine({11, 30}); }),
              "ERROR for Black Hunter calling PutMine(): player is not an EXPLORER!\n");
    EXPECT_EQ(gNbrMinePos, 0u);

    MakeCurrent(WHITE, EXPLORER, 5, 6);
    EXPECT_EQ(Captured([] { PutMine({11, 3}); }),
              "ERROR for White Explorer calling PutMine(): pos (11, 3 ) not in arena!\n");
    // The refused call above did not use up a turn, so the full number of mines still fits. The
    // cells (1, 2), (2, 3) and so on differ from each other, which lets the last loop check the
    // order of storage, counted from 1.
    for (CARDINAL i = 1; i <= NBR_MOVES_EXPLORER; ++i) PutMine({i, i + 1});
    EXPECT_EQ(Captured([] { PutMine({9, 9}); }),
              "ERROR for White Explorer calling PutMine(): call it maximal NBR_MOVES_EXPLORER times!\n");
    ASSERT_EQ(gNbrMinePos, NBR_MOVES_EXPLORER);
    for (CARDINAL i = 1; i <= NBR_MOVES_EXPLORER; ++i) EXPECT_EQ(gMinePos[i], (PosRc{i, i + 1}));
}

TEST(Services, ErrorLineWithoutCurrentPlayer) {
    LoadArena(OpenArena(10, 20));
    // No player was made current, and PutMine answers this like a wrong kind.
    EXPECT_EQ(Captured([] { PutMine({3, 3}); }),
              "ERROR for no current player calling PutMine(): player is not an EXPLORER!\n");
    EXPECT_EQ(Captured([] { EXPECT_FALSE(IsInView({0, 1}, {1, 1})); }),
              "ERROR for no current player calling IsInView(): pos (0, 1 ) not in arena!\n");
}

TEST(Services, GameStateQueries) {
    LoadArena(OpenArena(10, 20));
    // Ghosts are numbered from 1 within their camp in order of creation, so these are 1, 2 and 3,
    // and white has no ghost 4.
    CreatePl(nullptr, WHITE, GHOST, 2, 2);
    CreatePl(nullptr, WHITE, GHOST, 2, 3);
    CreatePl(nullptr, WHITE, GHOST, 2, 4);
    EXPECT_TRUE(IsGhostAlive(WHITE, 3));
    EXPECT_FALSE(IsGhostAlive(BLACK, 3));
    EXPECT_FALSE(IsGhostAlive(WHITE, 4));
    gPoints[BLACK] = 7;
    gTurnCtr = 12;
    EXPECT_EQ(GetPoints(BLACK), 7u);
    EXPECT_EQ(GetPoints(WHITE), 0u);
    EXPECT_EQ(GetNbrTurn(), 12u);
    EXPECT_EQ(GetGameConf().arenaWidth, 20u);
    gMode.showDetails = true;
    EXPECT_TRUE(GetGameMode().showDetails);
}

TEST(Services, GiveCommentWithoutWindow) {
    LoadArena(OpenArena(10, 20));
    MakeCurrent(BLACK, EXPLORER, 5, 5);
    // Two spaces follow the camp; WrCampEn by itself already ends its word with one.
    EXPECT_EQ(Captured([] { GiveComment("hello there"); }), "Black  says hello there\n");
    // Without a current player the text is printed bare, with no speaker in front.
    gPlNow = nullptr;
    EXPECT_EQ(Captured([] { GiveComment("from the start procedure"); }), "from the start procedure\n");
}

TEST(Printing, SharedTypes) {
    EXPECT_EQ(Captured([] {
                  WrCampEn(WHITE);
                  WrCampEn(BLACK);
              }),
              "White Black ");
    EXPECT_EQ(Captured([] {
                  for (ObjectEn o : {NO_EL, APPLE, BONUS, MINE, EATER, GHOST, HUNTER, EXPLORER}) WrObjectEn(o);
              }),
              "no el apple bonus mine Eater Ghost Hunter Explorer ");
    EXPECT_EQ(Captured([] {
                  for (ObjectEn o : {EATER, GHOST, HUNTER, EXPLORER}) WrPlTypeEn(o);
              }),
              "Eater Ghost Hunter Explorer ");
    EXPECT_EQ(Captured([] {
                  for (DirEn d : {UP, RIGHT, DOWN, LEFT}) WrDirEn(d);
              }),
              "up right down left ");
    EXPECT_EQ(Captured([] { WrPosRc({3, 12}); }), "3, 12 ");
    // White players get capitals and black ones small letters. The explorer is X, since E is taken
    // by the eater.
    EXPECT_EQ(Captured([] {
                  for (ObjectEn o : {NO_EL, APPLE, BONUS, MINE}) WrElEnChar(o);
                  for (ObjectEn o : {EATER, GHOST, HUNTER, EXPLORER}) WrPlTypeEnChar(o, WHITE);
                  for (ObjectEn o : {EATER, GHOST, HUNTER, EXPLORER}) WrPlTypeEnChar(o, BLACK);
              }),
              " abmEGHXeghx");
}

TEST(Printing, PlayersPropertiesAndLists) {
    // The id is printed for a ghost but not for the eater, and the zero fields of both records
    // leave no words in the line.
    PropRc eater{WHITE, EATER, 1, {1, 1}, 6, 2, 0, true};
    EXPECT_EQ(Captured([&] { WrPropRc(eater); }), "White Eater #moves = 6 #apples = 2 was killed! ");
    PropRc ghost{BLACK, GHOST, 3, {4, 4}, 5, 0, 0, false};
    EXPECT_EQ(Captured([&] { WrPl(ghost); }), "Black Ghost 3 ");
    EXPECT_EQ(Captured([&] { WrPropRc(ghost); }), "Black Ghost 3 #moves = 5 ");

    MoveRc* moves = glim::test::MakeMoves("URDL");
    EXPECT_EQ(Captured([&] { WrMoveRcLL(moves); }), "up right down left ");
    EXPECT_EQ(Captured([] { WrMoveRcLL(nullptr); }), "");
    while (moves != nullptr) {
        // The successor is read before the delete, since the record is gone afterwards.
        MoveRc* next = moves->next;
        delete moves;
        moves = next;
    }

    // Built back to front, because the first entry points to the second. The apple's camp and the
    // ghost's id are filled in but do not appear in the output.
    ViewRc second{APPLE, WHITE, 0, {2, 3}, nullptr};
    ViewRc first{GHOST, BLACK, 2, {1, 3}, &second};
    EXPECT_EQ(Captured([&] { WrView(&first); }), "1, 3 : Black Ghost ; 2, 3 : apple ; ");
}

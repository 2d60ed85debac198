// The shared memory of "Zid EV Ovozazo": its update rules, its queries and its error traps.
#include <gtest/gtest.h>

#include "support/Console.h"
#include "teams/tp/TPMemory.h"
#include "teams/tp/TPSimples.h"
#include "tests/fixtures/ArenaFixture.h"
#include "tests/teams/tp/TPTestSupport.h"

using namespace glim;
using namespace tptest;

namespace {

// Eaters and explorers get six moves, the other kinds five. The test that needs a killed player
// sets that flag afterwards on its own copy.
PropRc Player(ObjectEn kind, PosRc pos, CampEn camp = WHITE, CARDINAL id = 1) {
    return {camp, kind, id, pos, kind == EATER || kind == EXPLORER ? 6u : 5u, 0, 0, false};
}

// Views are chained by nesting calls: the last argument is the rest of the view, so the outermost
// call gives the head. Update releases the nodes, so a view is built afresh for every update.
ViewRc* Seen(ObjectEn what, CampEn camp, CARDINAL id, PosRc pos, ViewRc* next = nullptr) {
    return new ViewRc{what, camp, id, pos, next};
}

// Runs UpdateMemory as a behaviour procedure would, the view released afterwards.
void Update(ViewRc* view, const PropRc& caller) {
    // The update has to come first, since the nodes are gone after DisposeView. A null view stands
    // for a player that sees nothing and goes through both calls.
    tp::UpdateMemory(view, caller);
    tp::DisposeView(view);
}

// The camp counts here, even for mines: two mines on one cell with different camps are counted
// apart, which the killed-hunter test relies on.
unsigned Count(ObjectEn what, CampEn camp, PosRc pos) { return tp::CountOnPos(what, camp, pos); }

void SetInView(std::initializer_list<PosRc> cells) {
    // Old flags are wiped first, so the listed cells are the whole view and an empty list means
    // that nothing is in view.
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) gArena[x][y].inView = false;
    for (PosRc c : cells) gArena[c.x][c.y].inView = true;
}

}  // namespace

TEST(TPMemory, RefreshLeavesOnlyTheSentinels) {
    StartArena(test::OpenArena(8, 10), BLACK);
    // A refreshed memory is not empty: one NO_EL item stays in it, and the moves list likewise
    // keeps one entry. Tests that check sizes must count these in.
    ASSERT_EQ(tp::MemoryItems().size(), 1u);
    const tp::MemoryItemRc& sentinel = tp::MemoryItems()[0];
    EXPECT_EQ(sentinel.what, NO_EL);
    EXPECT_EQ(sentinel.camp, BLACK);
    EXPECT_EQ(sentinel.pos, (PosRc{1, 1}));
    EXPECT_EQ(sentinel.viewedBy, GHOST);
    EXPECT_FALSE(sentinel.exact);
    ASSERT_EQ(tp::PreviousMovesList().size(), 1u);
    EXPECT_EQ(tp::PreviousMovesList()[0].what, NO_EL);
    EXPECT_EQ(tp::CurrentTurn(), 1u);
}

TEST(TPMemory, MinesAreNeverMergedAndStayWhenTheirCellIsInView) {
    StartArena(test::OpenArena(8, 10));
    const PropRc explorer = Player(EXPLORER, {5, 5});
    for (CARDINAL turn = 1; turn <= 3; ++turn) {
        // Each turn adds one item for the same mine, 1 + 1 + 1 = 3, although (3, 3) is in view
        // every time and its other contents would be cleared.
        gTurnCtr = turn;
        SetInView({{5, 5}, {3, 3}});
        Update(Seen(MINE, WHITE, 0, {3, 3}), explorer);
    }
    const tp::ObjectList mines = tp::GetObjectList(MINE, WHITE);
    ASSERT_EQ(mines.size(), 3u);
    for (const auto& mine : mines) EXPECT_EQ(mine.pos, (PosRc{3, 3}));
    // Seen mines belong to the other camp; GetObjectList ignores the camp of elements.
    EXPECT_EQ(Count(MINE, BLACK, {3, 3}), 3u);
}

TEST(TPMemory, OpposingPlayersAreForgottenAtTheFirstUpdateOfANewTurn) {
    StartArena(test::OpenArena(8, 10));
    gTurnCtr = 1;
    // With nothing in view, the clearing of visible cells cannot account for what disappears
    // below; only the change of turn can.
    SetInView({});
    Update(Seen(EATER, BLACK, 1, {6, 6}, Seen(HUNTER, BLACK, 1, {7, 7}, Seen(APPLE, WHITE, 0, {2, 2}))),
           Player(GHOST, {4, 4}));
    EXPECT_EQ(Count(EATER, BLACK, {6, 6}), 1u);
    // The counter alone changes nothing in the memory. The next update notices the new turn, drops
    // the opposing eater and hunter, and brings CurrentTurn to 2; the apple is no player and
    // stays.
    gTurnCtr = 2;
    Update(nullptr, Player(EATER, {1, 1}));
    EXPECT_EQ(Count(EATER, BLACK, {6, 6}), 0u);
    EXPECT_EQ(Count(HUNTER, BLACK, {7, 7}), 0u);
    EXPECT_EQ(Count(APPLE, WHITE, {2, 2}), 1u);
    EXPECT_EQ(tp::CurrentTurn(), 2u);
}

TEST(TPMemory, WhatIsInViewIsRecordedAfreshButMinesStay) {
    StartArena(test::OpenArena(8, 10));
    Remember(APPLE, WHITE, {3, 4});
    Remember(HUNTER, BLACK, {3, 5});
    Remember(MINE, BLACK, {3, 4});
    Remember(BONUS, WHITE, {6, 6});
    SetInView({{3, 3}, {3, 4}, {3, 5}});
    // The visible cells are cleared before the view is recorded; in the other order the new apple
    // at (3, 5) would be wiped along with the hunter remembered there. What remains is the mine,
    // the bonus and this apple.
    Update(Seen(APPLE, WHITE, 0, {3, 5}), Player(HUNTER, {3, 3}));
    EXPECT_EQ(Count(APPLE, WHITE, {3, 4}), 0u) << "no longer seen there";
    EXPECT_EQ(Count(HUNTER, BLACK, {3, 5}), 0u);
    EXPECT_EQ(Count(MINE, BLACK, {3, 4}), 1u) << "mines are never seen on cells";
    EXPECT_EQ(Count(BONUS, WHITE, {6, 6}), 1u) << "out of view";
    EXPECT_EQ(Count(APPLE, WHITE, {3, 5}), 1u) << "apples are remembered with our camp";
    // New items go to the back of the memory and carry the kind of the player that saw them.
    EXPECT_EQ(tp::MemoryItems().back().viewedBy, HUNTER);
}

TEST(TPMemory, TheCallersCellIsClearedExceptAtHome) {
    // The field left tells how many of the four BLACK items on the cell survive. The home cases
    // use a corner of each camp: (1, 1) for WHITE and (8, 10) for BLACK.
    struct Case {
        PosRc cell;
        unsigned left;
    } cases[] = {{{4, 4}, 0}, {{1, 1}, 4}, {{8, 10}, 4}};
    for (const Case& c : cases) {
        StartArena(test::OpenArena(8, 10));
        // No cell is in view, so a loss can only come from the caller standing on the cell.
        SetInView({});
        for (ObjectEn what : {EATER, EXPLORER, HUNTER, MINE}) Remember(what, BLACK, c.cell);
        // The apple is expected to survive in all three cases: the clearing takes players and
        // mines, but a ghost leaves apples where they are.
        Remember(APPLE, WHITE, c.cell);
        Update(nullptr, Player(GHOST, c.cell));
        unsigned left = 0;
        for (ObjectEn what : {EATER, EXPLORER, HUNTER, MINE}) left += Count(what, BLACK, c.cell);
        EXPECT_EQ(left, c.left) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(Count(APPLE, WHITE, c.cell), 1u);
    }
}

TEST(TPMemory, DeadGhostsAndTheCallerItselfAreForgotten) {
    std::vector<std::string> rows = test::OpenArena(8, 10);
    // Cell (x, y) is drawn at row 2x - 1, column 2y - 1, because the rows and columns between hold
    // the walls. Cell (4, 4) is therefore character [7][7].
    rows[2 * 4 - 1][2 * 4 - 1] = 'G';  // our ghost 1 at (4, 4)
    rows[2 * 6 - 1][2 * 6 - 1] = 'g';  // their ghost 1 at (6, 6)
    TeamRc team{};
    tp::InitTPSimples(team);
    const TeamsAr teams{{team, team}};
    test::LoadArena(rows, true, &teams);
    gTurnCtr = 1;
    // The camp must be set before the refresh, as the sentinel made there records it.
    tp::OurCamp = WHITE;
    tp::RefreshMemory();
    SetInView({});
    Remember(GHOST, BLACK, {6, 6}, 1);
    Remember(GHOST, BLACK, {7, 7}, 2);  // dead: not in the player list
    Remember(GHOST, WHITE, {2, 2}, 1);  // the caller, where it was
    Remember(GHOST, WHITE, {3, 3}, 0);
    Remember(GHOST, WHITE, {5, 5}, 7);  // another of ours, dead too
    Remember(GHOST, BLACK, {6, 7}, 0);
    gTurnCtr = 2;  // a new turn: of the opposing ghosts only id 0 items go
    // Of the six ghost items only the one at (6, 6) stays: it has an id and its ghost is in the
    // arena. The caller's old item at (2, 2) goes although that ghost is alive.
    Update(nullptr, Player(GHOST, {4, 4}, WHITE, 1));
    EXPECT_EQ(Count(GHOST, BLACK, {6, 6}), 1u);
    EXPECT_EQ(Count(GHOST, BLACK, {6, 7}), 0u);
    EXPECT_EQ(Count(GHOST, BLACK, {7, 7}), 0u);
    EXPECT_EQ(Count(GHOST, WHITE, {2, 2}), 0u);
    EXPECT_EQ(Count(GHOST, WHITE, {3, 3}), 0u);
    EXPECT_EQ(Count(GHOST, WHITE, {5, 5}), 0u);
}

TEST(TPMemory, GivePositionRecordsTheListAndThePredictedEnd) {
    StartArena(test::OpenArena(8, 10));
    const PropRc eater = Player(EATER, {1, 2});
    MoveRc* moves = test::MakeMoves("ULDD");  // the first step would leave the arena
    tp::GivePosition(moves, eater);
    // From (1, 2) the U is skipped, L leads to (1, 1) and the two Ds to (3, 1). A step that cannot
    // be made does not end the prediction.
    EXPECT_EQ(Count(EATER, WHITE, {3, 1}), 1u);
    MoveRc* again = test::MakeMoves("R");
    tp::GivePosition(again, eater);
    // The second list replaces the first one of the eater, so the size is 1 + 1 and not 1 + 2. The
    // predicted positions, by contrast, pile up until an update.
    ASSERT_EQ(tp::PreviousMovesList().size(), 2u) << "one entry per kind, plus the sentinel";
    const tp::MovesMemoryRc& entry = tp::PreviousMovesList().back();
    EXPECT_EQ(entry.startPos, (PosRc{1, 2}));
    ASSERT_EQ(entry.moves.size(), 1u);
    EXPECT_EQ(entry.moves[0].dir, RIGHT);
    EXPECT_EQ(Count(EATER, WHITE, {3, 1}), 1u) << "the older prediction stays until the eater updates";
    EXPECT_EQ(Count(EATER, WHITE, {1, 3}), 1u);
    tp::DisposeMoves(moves);
    tp::DisposeMoves(again);
}

TEST(TPMemory, TheExplorerForgetsMinesOnItsPathAndAKilledPlayerItsOwnMine) {
    StartArena(test::OpenArena(8, 10));
    gTurnCtr = 3;
    Remember(MINE, BLACK, {2, 3});
    Remember(MINE, BLACK, {2, 4});
    Remember(MINE, BLACK, {2, 2});  // the start cell is not checked
    MoveRc* path = test::MakeMoves("RR");
    // The path RR from (2, 2) crosses (2, 3) and (2, 4). The mines on those cells are looked at
    // again when the explorer next updates.
    tp::GivePosition(path, Player(EXPLORER, {2, 2}));
    tp::DisposeMoves(path);
    SetInView({});
    gTurnCtr = 4;
    // The explorer now stands at (5, 5), so its own cell plays no part. The mine at (2, 4) is in
    // the view, so the old item is kept and a new one is added, giving 2; the one at (2, 3) is not
    // reported and goes.
    Update(Seen(MINE, WHITE, 0, {2, 4}), Player(EXPLORER, {5, 5}));
    EXPECT_EQ(Count(MINE, BLACK, {2, 3}), 0u);
    EXPECT_EQ(Count(MINE, BLACK, {2, 4}), 2u) << "still there, and seen again";
    EXPECT_EQ(Count(MINE, BLACK, {2, 2}), 1u);

    // A hunter killed where its last list ended blew up the older mine there.
    MoveRc* hunterPath = test::MakeMoves("D");
    tp::GivePosition(hunterPath, Player(HUNTER, {6, 6}));
    tp::DisposeMoves(hunterPath);
    // The two mines at (7, 6) get different camps only so that the counts below can tell the older
    // from the newer.
    Remember(MINE, BLACK, {7, 6});  // recorded in turn 4
    gTurnCtr = 5;
    Remember(MINE, WHITE, {7, 6});  // recorded in turn 5
    // The killed hunter is at (1, 10), far from the mine. The cell to clear must come from its
    // recorded list, D from (6, 6) to (7, 6), and not from its present position.
    PropRc killed = Player(HUNTER, {1, 10});
    killed.wasKilled = true;
    Update(nullptr, killed);
    EXPECT_EQ(Count(MINE, BLACK, {7, 6}), 0u);
    EXPECT_EQ(Count(MINE, WHITE, {7, 6}), 1u);
}

TEST(TPMemory, PlayersForgetOnlyWhatTheyConsume) {
    StartArena(test::OpenArena(8, 10));
    Remember(APPLE, WHITE, {3, 3});
    Remember(GHOST, BLACK, {4, 4}, 2);
    // Neither call may remove anything: a hunter does not take apples and an eater does not take
    // ghosts. The same items go further down when the kinds are swapped.
    tp::RemoveFromMemory(APPLE, WHITE, {3, 3}, Player(HUNTER, {1, 1}));
    tp::RemoveFromMemory(GHOST, BLACK, {4, 4}, Player(EATER, {1, 1}));
    EXPECT_EQ(Count(APPLE, WHITE, {3, 3}), 1u);
    EXPECT_EQ(Count(GHOST, BLACK, {4, 4}), 1u);
    tp::RemoveFromMemory(APPLE, BLACK, {3, 3}, Player(EATER, {1, 1}));
    EXPECT_EQ(Count(APPLE, WHITE, {3, 3}), 1u) << "the camp must match";
    tp::RemoveFromMemory(APPLE, WHITE, {3, 3}, Player(EATER, {1, 1}));
    tp::RemoveFromMemory(GHOST, BLACK, {4, 4}, Player(HUNTER, {1, 1}));
    EXPECT_EQ(Count(APPLE, WHITE, {3, 3}), 0u);
    EXPECT_EQ(Count(GHOST, BLACK, {4, 4}), 0u);
}

TEST(TPMemory, SomethingInTheWay) {
    StartArena(test::OpenArena(8, 10));
    Remember(GHOST, BLACK, {1, 2}, 1);
    Remember(GHOST, BLACK, {5, 5}, 1);
    Remember(EATER, WHITE, {5, 6});
    Remember(APPLE, WHITE, {5, 4});
    // Only the cell being entered decides. From (5, 4) to the right that is (5, 5) with the ghost;
    // the apple on the starting cell has no influence, nor has the ghost at (1, 2) in the first
    // case.
    struct Case {
        PosRc from;
        DirEn dir;
        ObjectEn caller;
        bool blocked;
    } cases[] = {
        {{1, 2}, LEFT, EATER, false},   // into our home, a ghost remembered there or not
        {{2, 1}, UP, EATER, false},
        {{7, 1}, DOWN, EATER, true},    // into the opposing home
        {{1, 1}, UP, EATER, true},      // out of the arena
        {{5, 4}, RIGHT, EATER, true},   // an opposing ghost
        {{5, 4}, RIGHT, HUNTER, false}, // its prey
        {{5, 7}, LEFT, EATER, false},   // our own eater does not block our eater
        {{5, 7}, LEFT, GHOST, true},
        {{5, 3}, RIGHT, EATER, false},  // apples never block
    };
    for (const Case& c : cases)
        EXPECT_EQ(tp::IsSomethingInWay(c.from, c.dir, c.caller), c.blocked)
            << c.from.x << "," << c.from.y << " dir " << int(c.dir) << " caller " << int(c.caller);
    // The same step is free for our own camp in the second case above.
    EXPECT_TRUE(tp::IsSomethingInWayForOtherCamp({2, 1}, UP, EATER)) << "our home is their opposite home";
}

TEST(TPMemory, AnUnknownCallerIsTrappedWithItsMessage) {
    StartArena(test::OpenArena(8, 10));
    StartConsoleCapture();
    // An apple is no player, so the call reports the error on the console and still returns, with
    // false. The capture must be running before the call to catch the text.
    EXPECT_FALSE(tp::IsSomethingInWay({4, 4}, UP, APPLE));
    EXPECT_EQ(StopConsoleCapture(),
              "An error has been raised and handled by the memory's IsSomethingInWayGeneral procedure.");
}

TEST(TPMemory, WallCountLeavesTheBorderOutOnlyWhenThereIsMore) {
    StartArena(test::OpenArena(8, 10));
    // The border of an 8 by 10 arena counts as 8 + 10 = 18. It is taken off only from a larger
    // total, so one inner wall gives 19 - 18 = 1 while an open arena gives 18.
    EXPECT_EQ(tp::GetNbrWalls(), 18u);
    std::vector<std::string> rows = test::OpenArena(8, 10);
    rows[2 * 3][2 * 4 - 1] = '-';  // one inner wall, below (3, 4)
    StartArena(rows);
    EXPECT_EQ(tp::GetNbrWalls(), 1u);
}

TEST(TPMemory, ObjectListsRunFromTheOldestAndIgnoreTheCampOfElements) {
    StartArena(test::OpenArena(8, 10));
    Remember(APPLE, WHITE, {2, 2});
    Remember(EATER, BLACK, {3, 3});
    Remember(APPLE, BLACK, {4, 4});
    Remember(EATER, WHITE, {5, 5});
    // Both apples are returned despite their different camps, in the order in which they were
    // remembered. For the eaters below the camp does select, leaving one of two.
    const tp::ObjectList apples = tp::GetObjectList(APPLE, WHITE);
    ASSERT_EQ(apples.size(), 2u);
    EXPECT_EQ(apples[0].pos, (PosRc{2, 2}));
    EXPECT_EQ(apples[1].pos, (PosRc{4, 4}));
    const tp::ObjectList eaters = tp::GetObjectList(EATER, BLACK);
    ASSERT_EQ(eaters.size(), 1u);
    EXPECT_EQ(eaters[0].pos, (PosRc{3, 3}));
}

TEST(TPMemory, BothCampsShareOneMemoryOfTheCampStartedLast) {
    TeamRc team{};
    tp::InitTPSimples(team);
    StartArena(test::OpenArena(8, 10));
    team.initTeam(WHITE, MakeString("x"));
    Remember(APPLE, WHITE, {2, 2});
    // One team record serves both camps. Starting the second replaces OurCamp and drops the apple
    // remembered for the first, so only the new sentinel is left.
    team.initTeam(BLACK, MakeString("x"));
    EXPECT_EQ(tp::OurCamp, BLACK);
    EXPECT_EQ(tp::MemoryItems().size(), 1u) << "the second start refreshed the memory";
    EXPECT_EQ(tp::MemoryItems()[0].camp, BLACK);
}

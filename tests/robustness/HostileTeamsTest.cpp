// Hostile teams: teams written to break the engine (circular and endless move lists, services
// called with positions outside the arena, mines asked for too often or by the wrong player, view
// lists kept instead of released, failures and crashes of kinds the engine tests do not raise).
// Each plays a whole match on a built-in arena against a quiet team. Misuse must give its console
// lines and leave the match running to its end with nothing leaked; failures must give their
// report and the team-failure status.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "tests/fixtures/ArenaFixture.h"

// ---------------------------------------------------------------------------------------------
// Every allocation of this test program is counted, so that a match can be shown to release all
// it allocated (view lists, move lists, players), also in a build without a leak checker.

namespace {
std::atomic<long> gLiveAllocations{0};
}

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    ++gLiveAllocations;
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    --gLiveAllocations;
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

using namespace glim;

namespace {

// ---------------------------------------------------------------------------------------------
// The teams.

int gCalls[2][EXPLORER + 1];  // behaviour calls by camp and kind

void ReleaseView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

void Count(const PropRc& prop) { ++gCalls[prop.camp][prop.plType]; }

MoveRc* Link(DirEn dir, MoveRc* next = nullptr) { return new MoveRc{dir, false, UP, next}; }

// The quiet opponent: every player stays where it is.
MoveRc* StandStill(PropRc prop, ViewRc* view) {
    Count(prop);
    ReleaseView(view);
    return nullptr;
}

// Two links pointing at each other.
MoveRc* Circular(PropRc prop, ViewRc* view) {
    Count(prop);
    ReleaseView(view);
    MoveRc* second = Link(LEFT);
    MoveRc* first = Link(RIGHT, second);
    second->next = first;
    return first;
}

// A million links from the eater (the others stand still): down and up in turn.
MoveRc* MillionLinks(PropRc prop, ViewRc* view) {
    Count(prop);
    ReleaseView(view);
    if (prop.plType != EATER) return nullptr;
    MoveRc* list = nullptr;
    for (int i = 0; i < 1000000; ++i) list = Link(i % 2 == 0 ? DOWN : UP, list);
    return list;
}

// Every service that takes a position, with positions outside the arena (arena 1: 9 x 13).
MoveRc* OutsideTheArena(PropRc prop, ViewRc* view) {
    Count(prop);
    ReleaseView(view);
    PosRc p{0, 0};
    bool silentAnswersHold = IsWall(p, UP) && !IsHome(p) && !IsOppositeHome(prop.camp, p) && !IsInArena(p);
    (void)IsInView(PosRc{10, 3}, prop.pos);
    (void)IsInView(prop.pos, PosRc{1, 14});
    (void)IsInViewOfCurrentPl(PosRc{0, 5});
    PosRc q{20, 20};
    silentAnswersHold = silentAnswersHold && !MoveIfInArena(q, UP) && q == PosRc{20, 20};
    (void)ToOppositeHome(prop.camp, PosRc{10, 1}, UP);
    (void)ToOppositeHome(prop.camp, PosRc{1, 4}, UP);
    PutMine(PosRc{0, 7});
    if (!silentAnswersHold) GiveComment("silent answers wrong");
    return Link(prop.camp == WHITE ? DOWN : UP);
}

// The explorer names seven mine positions in one turn, the hunter one outside the arena.
MoveRc* TooManyMines(PropRc prop, ViewRc* view) {
    Count(prop);
    ReleaseView(view);
    if (prop.plType == EXPLORER)
        for (CARDINAL i = 1; i <= 7; ++i) PutMine(PosRc{5, i});
    if (prop.plType == HUNTER) PutMine(PosRc{0, 0});
    return nullptr;
}

// Keeps every view list it is handed (reserved up front, so keeping one allocates nothing).
std::vector<ViewRc*>* gKeptViews = nullptr;
MoveRc* KeepViews(PropRc prop, ViewRc* view) {
    Count(prop);
    if (view != nullptr) gKeptViews->push_back(view);
    return Link(prop.camp == WHITE ? DOWN : UP);
}

TeamRc TeamOf(const char* name, BehaviourProc proc) {
    TeamRc team{};
    team.name = MakeString(name);
    for (int k = EATER; k <= EXPLORER; ++k) team.players[static_cast<ObjectEn>(k)] = proc;
    return team;
}

// ---------------------------------------------------------------------------------------------
// Playing.

struct Played {
    std::string out;
    long leaked;  // allocations alive after the match that were not before it
};

// Plays `white` against the quiet team on arena 1, headless and pseudo-random, after a first
// match of two quiet teams has let the engine settle what it keeps for the whole process.
Played Play(const TeamRc& white) {
    frontend::InitFrontEnd();
    SetKeyScript("");
    StartConsoleCapture();
    PlayGLIM(frontend::arenas[1], test::HeadlessMode(), TeamOf("Warm", StandStill), TeamOf("Up", StandStill));
    (void)StopConsoleCapture();
    for (auto& camp : gCalls)
        for (int& n : camp) n = 0;

    Played played;
    played.out.reserve(1 << 22);
    const long before = gLiveAllocations;
    StartConsoleCapture();
    PlayGLIM(frontend::arenas[1], test::HeadlessMode(), white, TeamOf("Quiet", StandStill));
    {
        const std::string captured = StopConsoleCapture();
        played.out.assign(captured);
    }
    played.leaked = gLiveAllocations - before;
    return played;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int CountLine(const std::string& text, const std::string& line) {
    int n = 0;
    for (const std::string& l : Lines(text)) n += l == line;
    return n;
}

int CountMatching(const std::string& text, const std::string& prefix, const std::string& suffix) {
    int n = 0;
    for (const std::string& l : Lines(text))
        n += l.size() >= prefix.size() + suffix.size() && l.rfind(prefix, 0) == 0 &&
             l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    return n;
}

int WhiteCalls() {
    int n = 0;
    for (int k = EATER; k <= EXPLORER; ++k) n += gCalls[WHITE][k];
    return n;
}

void ExpectWholeMatch(const Played& p) {
    EXPECT_NE(p.out.find("\nTURN 30\n"), std::string::npos) << p.out.substr(0, 2000);
    EXPECT_NE(p.out.find("These points are scored by:"), std::string::npos);
    EXPECT_EQ(gPls, nullptr);
    EXPECT_EQ(gPlNow, nullptr);
    EXPECT_EQ(p.leaked, 0) << "allocations left after the match";
}

}  // namespace

TEST(HostileTeam, CircularListIsReportedEveryTurnAndReleased) {
    const Played p = Play(TeamOf("Circles", Circular));
    ExpectWholeMatch(p);
    ASSERT_GT(gCalls[WHITE][EATER], 0);
    EXPECT_EQ(CountLine(p.out, "ERROR for White Eater  in its output moveLL: the LL contains more than 1001 links!"),
              gCalls[WHITE][EATER]);
    EXPECT_EQ(CountLine(p.out, "Check that it is not a circular LL or just too big?"), WhiteCalls());
    EXPECT_EQ(CountMatching(p.out, "ERROR for White ", " in its output moveLL: the LL contains more than 1001 links!"),
              WhiteCalls());
}

TEST(HostileTeam, MillionLinksAreReportedOnceAndAllReleased) {
    const Played p = Play(TeamOf("Endless", MillionLinks));
    ExpectWholeMatch(p);
    ASSERT_GT(gCalls[WHITE][EATER], 0);
    EXPECT_EQ(CountLine(p.out, "ERROR for White Eater  in its output moveLL: the LL contains more than 1001 links!"),
              gCalls[WHITE][EATER]);
    EXPECT_EQ(CountLine(p.out, "Check that it is not a circular LL or just too big?"), gCalls[WHITE][EATER]);
}

TEST(HostileTeam, ServicesOutsideTheArenaGiveTheirLinesAndFalse) {
    const Played p = Play(TeamOf("Outside", OutsideTheArena));
    ExpectWholeMatch(p);
    EXPECT_EQ(p.out.find("silent answers wrong"), std::string::npos);
    const int eater = gCalls[WHITE][EATER];
    ASSERT_GT(eater, 0);
    for (const char* line : {
             "ERROR for White Eater calling IsInView(): pos (10, 3 ) not in arena!",
             "ERROR for White Eater calling IsInView(): pos (1, 14 ) not in arena!",
             "ERROR for White Eater calling IsInView(): pos (0, 5 ) not in arena!",
             "ERROR for White Eater calling MoveIfInArena(): pos (20, 20 ) not in arena!",
             "ERROR for White Eater calling ToOppositeHome(): pos (10, 1 ) not in arena!",
             "ERROR for White Eater calling ToOppositeHome(): pos (1, 4 ) + up goes out of arena!",
             "ERROR for White Eater calling PutMine(): player is not an EXPLORER!",
         })
        EXPECT_EQ(CountLine(p.out, line), eater) << line;
    EXPECT_EQ(CountLine(p.out, "ERROR for White Explorer calling PutMine(): pos (0, 7 ) not in arena!"),
              gCalls[WHITE][EXPLORER]);
    EXPECT_EQ(CountMatching(p.out, "ERROR for White Ghost ", " calling IsInView(): pos (10, 3 ) not in arena!"),
              gCalls[WHITE][GHOST]);
}

TEST(HostileTeam, SeventhMineAndHunterMineAreRefused) {
    const Played p = Play(TeamOf("Miners", TooManyMines));
    ExpectWholeMatch(p);
    ASSERT_GT(gCalls[WHITE][EXPLORER], 0);
    EXPECT_EQ(CountLine(p.out, "ERROR for White Explorer calling PutMine(): call it maximal NBR_MOVES_EXPLORER times!"),
              gCalls[WHITE][EXPLORER]);
    // The kind is tested before the position.
    EXPECT_EQ(CountLine(p.out, "ERROR for White Hunter calling PutMine(): player is not an EXPLORER!"),
              gCalls[WHITE][HUNTER]);
    EXPECT_EQ(CountMatching(p.out, "ERROR for White Explorer calling PutMine(): pos", ""), 0);
}

TEST(HostileTeam, KeptViewListsStayIntactAndAreTheOnlyAllocationsLeft) {
    std::vector<ViewRc*> kept;
    kept.reserve(10000);
    gKeptViews = &kept;
    const Played p = Play(TeamOf("Keepers", KeepViews));
    EXPECT_NE(p.out.find("\nTURN 30\n"), std::string::npos);
    EXPECT_EQ(gPls, nullptr);
    // The engine forgot the lists when it handed them over: each entry is still readable, and the
    // entries are exactly what is left.
    long entries = 0;
    for (ViewRc* v : kept)
        for (const ViewRc* e = v; e != nullptr; e = e->next, ++entries) {
            EXPECT_LE(e->what, EXPLORER);
            EXPECT_TRUE(e->pos.x >= 1 && e->pos.x <= 9 && e->pos.y >= 1 && e->pos.y <= 13);
        }
    EXPECT_GT(entries, 0);
    EXPECT_EQ(p.leaked, entries);
    for (ViewRc* v : kept) ReleaseView(v);
}

// ---------------------------------------------------------------------------------------------
// Failures the engine tests do not raise: each is reported and ends the program with the
// team-failure status.

namespace {

std::string OutputPath() {
    return ::testing::TempDir() + "glim_hostile_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           ".txt";
}

// In the child: standard output to the file, then the match.
void PlayInChild(const TeamRc& white) {
    const int fd = ::open(OutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    frontend::InitFrontEnd();
    SetKeyScript("");
    PlayGLIM(frontend::arenas[1], test::HeadlessMode(), white, TeamOf("Quiet", StandStill));
    std::exit(0);
}

std::string ChildOutput() {
    std::ifstream in(OutputPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

MoveRc* ThrowsAnInt(PropRc prop, ViewRc* view) {
    ReleaseView(view);
    if (prop.plType == HUNTER) throw 42;
    return nullptr;
}

volatile int gZero = 0;
volatile int gSeven = 7;
// A plain division by zero in team code, as the processor raises it (not the sanitizer's check).
__attribute__((no_sanitize("undefined"))) MoveRc* DividesByZero(PropRc prop, ViewRc* view) {
    ReleaseView(view);
    if (prop.plType == EXPLORER) return Link(static_cast<DirEn>(gSeven / gZero));
    return nullptr;
}

MoveRc* Aborts(PropRc prop, ViewRc* view) {
    ReleaseView(view);
    if (prop.plType == EATER) std::abort();
    return nullptr;
}

// The C library finds the second release of the same block and aborts the program.
MoveRc* FreesTwice(PropRc prop, ViewRc* view) {
    ReleaseView(view);
    if (prop.plType == HUNTER) {
        void* volatile block = std::malloc(48);
        std::free(block);
        std::free(block);
    }
    return nullptr;
}

// A list whose third link points at memory that is no link: the engine's walk of the list fails.
MoveRc* BrokenLink(PropRc prop, ViewRc* view) {
    ReleaseView(view);
    if (prop.plType != EATER) return nullptr;
    return Link(DOWN, Link(UP, reinterpret_cast<MoveRc*>(static_cast<std::uintptr_t>(0x10))));
}

}  // namespace

using HostileTeamDeathTest = ::testing::Test;

TEST(HostileTeamDeathTest, FailuresEndTheProgramWithTheReport) {
    struct Case {
        BehaviourProc proc;
        const char* kind;
        const char* message;
    };
    const Case cases[] = {
        {ThrowsAnInt, " type of the player is : Hunter ", "Run-time error: unknown exception"},
        {DividesByZero, " type of the player is : Explorer ", "Run-time error: arithmetic error (SIGFPE)"},
        {Aborts, " type of the player is : Eater ", "Run-time error: abort (SIGABRT)"},
#if !defined(__SANITIZE_ADDRESS__)   // the address sanitizer reports a double free itself
        {FreesTwice, " type of the player is : Hunter ", "Run-time error: abort (SIGABRT)"},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(PlayInChild(TeamOf("Hostiles", c.proc)), ::testing::ExitedWithCode(TEAM_FAILURE_STATUS), "");
        const std::string out = ChildOutput();
        EXPECT_NE(out.find("The GLIMEngine has detected an error in a behaviour procedure of Hostiles!\n" +
                           std::string(80, '-') + "\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(std::string(c.kind) + "\n player of team        : White \n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("TURN 2\n"), std::string::npos);
        EXPECT_EQ(out.find("These points are scored by:"), std::string::npos);
    }
}

TEST(HostileTeamDeathTest, BrokenLinkIsReportedAsAnErrorInTheMoveList) {
    EXPECT_EXIT(PlayInChild(TeamOf("Hostiles", BrokenLink)), ::testing::ExitedWithCode(TEAM_FAILURE_STATUS), "");
    const std::string out = ChildOutput();
    EXPECT_NE(out.find("The GLIMEngine has detected an error in a move Linked List!\n" + std::string(59, '-') +
                       "\n The error occured in the move LL (output) of the following player:\n"
                       " type of the player is : Eater \n"
                       " player of team        : White \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" The error occured in link 3. Check the LL you created!\n"
                       " Does the last link ends with a NIL in its .next field?\n"
                       "Run-time error: segmentation fault (SIGSEGV)"),
              std::string::npos)
        << out;
    // Only the innermost trap reports.
    EXPECT_EQ(out.find("error in a behaviour procedure"), std::string::npos);
}

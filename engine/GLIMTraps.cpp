/*
 * Turns a failure during a match into a recorded outcome, a printed report and an exit status.
 * While team code runs, a TeamCodeScope keeps its kind, camp and team names in file-level state,
 * and the signal handler reads that state to decide whose fault a crash is. Caught exceptions and
 * crashes both pass through Record, which fills gOutcome and tells the listener, and they share
 * the same report procedures. The player reports take their subject from gPlNow, so it must still
 * point at the player whose move failed. Crashes are caught only once InstallCrashHandlers has
 * run.
 */
#include "engine/GLIMTraps.h"

#include <csignal>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <unistd.h>

#include "support/Console.h"
#include "support/Keyboard.h"

namespace glim {

MatchOutcomeRc gOutcome{};

namespace {

OutcomeListenerProc gOutcomeListener = nullptr;

// Async-signal-safe: the crash handler records through here.
void Record(MatchEndEn end, TeamCodeEn where, CampEn camp, ObjectEn kind, const char* message, bool outOfMemory) {
    gOutcome.end = end;
    gOutcome.where = where;
    gOutcome.camp = camp;
    gOutcome.kind = kind;
    gOutcome.outOfMemory = outOfMemory;
    std::size_t n = 0;
    // The bound n + 1 keeps one place free for the terminator, and a null message gives an empty
    // text. With a length of 4, "abcdef" would be stored as "abc" and the terminator at index 3.
    for (; message != nullptr && message[n] != '\0' && n + 1 < OUTCOME_MESSAGE_LEN; ++n) gOutcome.message[n] = message[n];
    gOutcome.message[n] = '\0';
    // Called last, so that the listener sees the finished outcome. It may be running inside the
    // signal handler and must keep to what is allowed there.
    if (gOutcomeListener != nullptr) gOutcomeListener(gOutcome);
}

bool CurrentFailureIsOutOfMemory() {
    // A bare throw with no exception in flight would terminate the program, hence this test first.
    // The rethrow is there only to let the catch clauses sort the exception by type.
    if (!std::current_exception()) return false;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

// What the crash handler needs to name the failing code. Written only on the engine's thread
// outside the handler.
volatile std::sig_atomic_t gTeamCodeKind = static_cast<int>(TeamCodeEn::NONE);
CampEn gTeamCodeCamp = WHITE;
const TeamNamesAr* gTeamCodeNames = nullptr;
// Not saved by TeamCodeScope: it keeps the last number set, and only the move-list reports of the
// crash handler read it.
CARDINAL gTeamCodeLink = 0;

void WrTeamName(const StringAr& name) { WrStrN(name.data(), STRING_LEN); }

void WrDashes(int n) {
    for (int i = 0; i < n; ++i) WrChar('-');
    WrLn();
}

// Needs a non-null gPlNow; the crash handler tests this before it calls a report that comes here.
void WrPlayerLines() {
    const PropRc& prop = gPlNow->prop;
    WrStr(" type of the player is : ");
    WrObjectEn(prop.plType);
    WrLn();
    WrStr(" player of team        : ");
    WrCampEn(prop.camp);
    WrLn();
    WrStr(" player's position is  : ");
    WrPosRc(prop.pos);
    WrLn();
}

}  // namespace

// Remembers the state it replaces, so scopes can nest. A null teamNames leaves the names of the
// surrounding scope in force. The kind is assigned last because it is what the crash handler tests
// first.
TeamCodeScope::TeamCodeScope(TeamCodeEn kind, CampEn camp, const TeamNamesAr* teamNames)
    : saved_(static_cast<TeamCodeEn>(static_cast<int>(gTeamCodeKind))), savedCamp_(gTeamCodeCamp),
      savedNames_(gTeamCodeNames) {
    gTeamCodeCamp = camp;
    if (teamNames != nullptr) gTeamCodeNames = teamNames;
    gTeamCodeKind = static_cast<int>(kind);
}

// Puts back the surrounding scope's state, the kind first. Scopes must end in the reverse order of
// their creation, as local variables do, or an outdated state would be restored.
TeamCodeScope::~TeamCodeScope() {
    gTeamCodeKind = static_cast<int>(saved_);
    gTeamCodeCamp = savedCamp_;
    gTeamCodeNames = savedNames_;
}

void SetTeamCodeLink(CARDINAL ctr) { gTeamCodeLink = ctr; }

// Must be called while an exception is being handled, since the bare throw terminates the program
// otherwise. The text belongs to that exception: copy it if it has to outlive the catch block.
const char* CurrentFailureMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// There is one listener at a time: a new one replaces the former, and null switches the notice
// off.
void SetOutcomeListener(OutcomeListenerProc listener) { gOutcomeListener = listener; }

// No team code is to blame here, so WHITE and NO_EL merely fill the fields.
void RecordMatchEnd(MatchEndEn end) { Record(end, TeamCodeEn::NONE, WHITE, NO_EL, "", false); }

void RecordFailure(MatchEndEn end, TeamCodeEn where, CampEn camp, ObjectEn kind, const char* message) {
    Record(end, where, camp, kind, message, CurrentFailureIsOutOfMemory());
}

int ExitStatusOf(MatchEndEn end) {
    switch (end) {
        case MatchEndEn::TEAM_FAILURE: return TEAM_FAILURE_STATUS;
        case MatchEndEn::ENGINE_FAILURE: return ENGINE_FAILURE_STATUS;
        case MatchEndEn::QUIT: return QUIT_STATUS;
        default: return 0;
    }
}

void WrFailureMessage(const char* message) {
    WrStr("Run-time error: ");
    WrStr(message);
    WrLn();
}

// The team named is the one whose camp the current player belongs to, so teamNames must be indexed
// by camp.
void ReportBehaviourFailure(const TeamNamesAr& teamNames, const char* message) {
    const PropRc& prop = gPlNow->prop;
    WrStr("The GLIMEngine has detected an error in a behaviour procedure of ");
    WrTeamName(teamNames[prop.camp]);
    WrStr("!");
    WrLn();
    WrDashes(80);
    WrStr(" The error occured during the move of the following player:");
    WrLn();
    WrPlayerLines();
    WrLn();
    WrStr(" Dump of the all the properties of the player:");
    WrLn();
    WrPropRc(prop);
    WrLn();
    WrFailureMessage(message);
}

void ReportMoveLLFailure(bool whileReleasing, CARDINAL ctr, const char* message) {
    WrStr("The GLIMEngine has detected an error in a move Linked List!");
    WrLn();
    WrDashes(59);
    WrStr(whileReleasing ? " The error occured in the move LL (output) of player:"
                         : " The error occured in the move LL (output) of the following player:");
    WrLn();
    WrPlayerLines();
    WrLn();
    WrStr(" The error occured in link ");
    WrCard(ctr, 0);
    WrStr(". Check the LL you created!");
    WrLn();
    WrStr(" Does the last link ends with a NIL in its .next field?");
    WrLn();
    WrFailureMessage(message);
}

void ReportTeamProcFailure(bool isInit, const StringAr& teamName, const char* message) {
    WrStr(isInit ? "The GLIMEngine has detected an error in the init team procedure of "
                 : "The GLIMEngine has detected an error in the end team procedure of ");
    WrTeamName(teamName);
    WrStr("!");
    WrLn();
    WrDashes(80);
    WrFailureMessage(message);
}

// Reads gPlNow without a test, so call it only when a player has been set.
void ReportEngineFailure(const char* message) {
    WrStr("The GLIMEngine has detected an error! ");
    WrStr("GLIM version 2.01");
    WrLn();
    WrDashes(37);
    WrStr(" The error was NOT in your code, but in the GLIM engine!! Signal this error to");
    WrLn();
    WrStr("the maintainers of this GLIM program: send them the arena, both teams and the game number to");
    WrLn();
    WrStr("replay the game with the error and fix the bug! Also copy this message.");
    WrLn();
    WrLn();
    WrStr(" The error occured in turn ");
    WrCard(gTurnCtr, 0);
    WrStr(" during the move of ");
    WrPl(gPlNow->prop);
    WrLn();
    WrStr(" Dump of the all the properties of player:");
    WrLn();
    WrPropRc(gPlNow->prop);
    WrLn();
    WrLn();
    WrFailureMessage(message);
}

// Unlike the _exit in the crash handler, std::exit still runs exit handlers and the destructors of
// static objects.
void EndProgram(int status) {
    FlushConsole();
    RestoreKeyboard();
    std::exit(status);
}

// ---------------------------------------------------------------------------------------------
// Crashes in team code. The handler prints the same report as for an exception and ends the
// process. It uses the console's ordinary output procedures, which are not async-signal-safe: a
// crash inside the console's own code could garble the report, a risk accepted for a readable
// report in every other case. The process ends with _exit, so nothing else of the damaged process
// runs.

namespace {

// SIGABRT: team code that calls abort(), or a check of the C library that fails in it (a double
// free, a corrupted heap).
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT};
constexpr int NBR_CRASH_SIGNALS = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
// Runs parallel to CRASH_SIGNALS: entry i holds the action that signal i had before ours was
// installed.
struct sigaction gOldActions[NBR_CRASH_SIGNALS];
// A separate stack for the handler: after a stack overflow the ordinary one has no room left for
// its frame.
alignas(16) char gAltStack[1 << 16];

}  // namespace

const char* CrashSignalMessage(int sig) {
    switch (sig) {
        case SIGSEGV: return "segmentation fault (SIGSEGV): invalid memory access or stack overflow";
        case SIGFPE: return "arithmetic error (SIGFPE): division by zero or overflow";
        case SIGBUS: return "bus error (SIGBUS)";
        case SIGABRT: return "abort (SIGABRT): abort() called, or a failed check of the C library such as a double free";
        case SIGILL: return "illegal instruction (SIGILL)";
        default: return nullptr;
    }
}

namespace {

void CrashHandler(int sig, siginfo_t*, void*) {
    const auto kind = static_cast<TeamCodeEn>(static_cast<int>(gTeamCodeKind));
    if (kind != TeamCodeEn::NONE) {
        gTeamCodeKind = static_cast<int>(TeamCodeEn::NONE);  // a second fault goes to the default
        const char* message = CrashSignalMessage(sig);
        // These kinds run on behalf of one player, so camp and type come from gPlNow. For the init
        // and end procedures the camp comes from the scope and the type is NO_EL.
        const bool ofPlayer = kind == TeamCodeEn::BEHAVIOUR || kind == TeamCodeEn::MOVE_LL_CHECK ||
                              kind == TeamCodeEn::MOVE_LL_DISPOSE;
        // Recorded before anything is printed, so the listener has the outcome even if the report
        // itself faults.
        Record(MatchEndEn::TEAM_FAILURE, kind, ofPlayer && gPlNow != nullptr ? gPlNow->prop.camp : gTeamCodeCamp,
               ofPlayer && gPlNow != nullptr ? gPlNow->prop.plType : NO_EL, message, false);
        // A report whose player or team names are not set is left out; the outcome and the exit
        // status stay the same.
        switch (kind) {
            case TeamCodeEn::BEHAVIOUR:
                if (gPlNow != nullptr && gTeamCodeNames != nullptr) ReportBehaviourFailure(*gTeamCodeNames, message);
                break;
            case TeamCodeEn::MOVE_LL_CHECK:
            case TeamCodeEn::MOVE_LL_DISPOSE:
                if (gPlNow != nullptr) ReportMoveLLFailure(kind == TeamCodeEn::MOVE_LL_DISPOSE, gTeamCodeLink, message);
                break;
            case TeamCodeEn::INIT_TEAM:
            case TeamCodeEn::END_TEAM:
                if (gTeamCodeNames != nullptr) {
                    ReportTeamProcFailure(kind == TeamCodeEn::INIT_TEAM, (*gTeamCodeNames)[gTeamCodeCamp], message);
                }
                break;
            default: break;
        }
        // Needed here because _exit does not run any cleanup that could write out buffered text or
        // reset the terminal.
        FlushConsole();
        RestoreKeyboard();
        _exit(ExitStatusOf(MatchEndEn::TEAM_FAILURE));
    }
    // Not in team code: leave the terminal as it was found and let the signal do what it did
    // before the engine took it over (returning from the handler repeats the fault).
    RestoreKeyboard();
    for (int i = 0; i < NBR_CRASH_SIGNALS; ++i) {
        if (CRASH_SIGNALS[i] == sig) sigaction(sig, &gOldActions[i], nullptr);
    }
    // The signal is blocked while its handler runs, so this one waits and arrives on return, when
    // the former action is back in place. That also covers a signal that returning would not
    // repeat, such as one sent by another process.
    raise(sig);
}

}  // namespace

void InstallCrashHandlers() {
    static bool installed = false;
    // A second installation would store CrashHandler itself in gOldActions, and a crash outside
    // team code would then be handed back to it again and again.
    if (installed) return;
    installed = true;
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof gAltStack;
    ss.ss_flags = 0;
    // An alternate stack applies to the calling thread only, so this has to run on the thread that
    // will execute team code. SA_ONSTACK below makes the handler use it.
    sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_sigaction = CrashHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With an empty mask a different crash signal can still interrupt the handler. It then finds
    // the kind NONE and goes to the former action.
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < NBR_CRASH_SIGNALS; ++i) sigaction(CRASH_SIGNALS[i], &sa, &gOldActions[i]);
}

}  // namespace glim

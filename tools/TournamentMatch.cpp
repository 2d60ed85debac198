// The match process and its match runner.
//
// The runner (the program itself) never plays. For each job it forks one match runner, which sets
// up the program's state as at the start of a `glim` run once and then, for every match the pool
// sends it, forks the match process that plays it. So every match is played by a fresh fork of a
// process that has never played, and the forks of different jobs happen in parallel.
//
// A match is contained: it plays in a session and process group of its own, which is killed as a
// whole when the match ends, so nothing a team started outlives its match; the match runner is the
// subreaper of whatever leaves the group. Its memory is limited, its console is kept within a
// fixed size, and it is stopped at the time limit. How it ended crosses to the pool as values in
// the shared slot: the engine's outcome, the scores, and which team's code was running. Any end
// of the match process while a team's code runs is that team's forfeit.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "frontend/GLIM.h"
#include "host/HostedTeam.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentMatch.h"
#include "tools/TournamentTrace.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLIM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(GLIM_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace glim::tournament {

namespace {

// ---------------------------------------------------------------------------------------------
// The match process: trampolines around the teams' procedures. The engine calls the trampoline,
// which marks the team code as running in the slot, times it and forwards the call. They are
// plain procedures (the engine holds procedure pointers), so what they need is module state.

SlotRc* gSlot = nullptr;
CampAr<PlKindAr<BehaviourProc>> gOriginal{};
CampAr<InitTeamProc> gOriginalInit{};
CampAr<EndTeamProc> gOriginalEnd{};
std::vector<double> gCallUs[2];
// "ERROR for" lines printed by each camp's start and end procedures, when no player is current.
CARDINAL gStartEndErrorLines[2] = {0, 0};

long long ThreadNs() {
    // Processor time of the thread, as the benchmarks measure it: a busy machine does not make a
    // team look slow.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void EnterTeamCode(int camp, int kind) {
    gSlot->camp.store(camp);
    gSlot->kind.store(kind);
    gSlot->inTeamCode.store(1);
}

// A procedure that fails or ends the process never returns here, so the mark stays on its team.
void LeaveTeamCode() { gSlot->inTeamCode.store(0); }

// The move time: the processor time one behaviour call may take (0: no limit). A call that comes
// back later than that forfeits the match when it returns; one that would never come back is
// stopped by a timer on the thread's processor clock, set for the call's end of time as it starts,
// whose signal ends the match process at once. Either way the slot says so, and the team at fault
// is the one whose code is marked as running. The timer is not stopped after the call (that would
// cost a system call more per call): when it expires outside a behaviour call, in the engine or in
// a start or end procedure, its signal is ignored, and the next call sets it again.
long long gMoveTimeNs = 0;
bool gMoveTimerMade = false;    // the timer exists (without it, only the check after the call)
timer_t gMoveTimer{};
volatile std::sig_atomic_t gInBehaviour = 0;

[[noreturn]] void MoveTimeExceeded() {
    // Only what is safe in a signal handler: an atomic store into the slot, and _exit.
    gSlot->moveTime.store(1);
    _exit(TEAM_FAILURE_STATUS);
}

void OnMoveTimer(int) {
    if (gInBehaviour != 0) MoveTimeExceeded();
}

// Creates the timer of the match process's thread (timers do not survive a fork). The signal goes
// to this thread alone, which is the one that calls the teams' procedures.
void StartMoveTime(double moveTimeMs) {
    gMoveTimeNs = static_cast<long long>(std::ceil(moveTimeMs * 1e6));
    if (gMoveTimeNs <= 0) return;
    // A host's call is watched by the engine's side while it waits for the reply.
    host::SetMoveTime(gMoveTimeNs, &MoveTimeExceeded);
    struct sigaction action{};
    action.sa_handler = &OnMoveTimer;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXCPU, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGXCPU;
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    gMoveTimerMade = ::timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &gMoveTimer) == 0;
}

MoveRc* TimedBehaviour(PropRc prop, ViewRc* view) {
    EnterTeamCode(prop.camp, prop.plType);
    const long long start = ThreadNs();
    if (gMoveTimerMade) {
        const long long end = start + gMoveTimeNs;
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(end / 1000000000LL);
        at.it_value.tv_nsec = static_cast<long>(end % 1000000000LL);
        ::timer_settime(gMoveTimer, TIMER_ABSTIME, &at, nullptr);
    }
    const BehaviourProc proc = gOriginal[prop.camp][prop.plType];
    gInBehaviour = 1;
    MoveRc* moves = proc(prop, view);
    gInBehaviour = 0;
    // A team played by a host process: its time is the host's, measured from outside.
    const long long took = host::IsHostedBehaviour(proc) ? host::LastCallNs() : ThreadNs() - start;
    if (gMoveTimeNs > 0 && took > gMoveTimeNs) MoveTimeExceeded();
    gCallUs[prop.camp].push_back(static_cast<double>(took) * 1e-3);
    LeaveTeamCode();
    return moves;
}

template <int Camp>
void TimedInit(CampEn myCamp, StringAr opponent) {
    EnterTeamCode(Camp, 0);
    const CARDINAL before = gErrorLines[2];
    gOriginalInit[Camp](myCamp, opponent);
    gStartEndErrorLines[Camp] += gErrorLines[2] - before;
    LeaveTeamCode();
}

template <int Camp>
void TimedEnd(bool weWin) {
    EnterTeamCode(Camp, 0);
    const CARDINAL before = gErrorLines[2];
    gOriginalEnd[Camp](weWin);
    gStartEndErrorLines[Camp] += gErrorLines[2] - before;
    LeaveTeamCode();
}

void Wrap(TeamRc& team, CampEn camp) {
    for (int kind = EATER; kind <= EXPLORER; ++kind) {
        gOriginal[camp][kind] = team.players[kind];
        if (team.players[kind] != nullptr) team.players[kind] = &TimedBehaviour;
    }
    gOriginalInit[camp] = team.initTeam;
    gOriginalEnd[camp] = team.endTeam;
    if (team.initTeam != nullptr) team.initTeam = camp == WHITE ? &TimedInit<WHITE> : &TimedInit<BLACK>;
    if (team.endTeam != nullptr) team.endTeam = camp == WHITE ? &TimedEnd<WHITE> : &TimedEnd<BLACK>;
}

void MedianAndSlowest(std::vector<double>& calls, double& median, double& slowest) {
    median = slowest = 0;
    if (calls.empty()) return;
    std::sort(calls.begin(), calls.end());
    const std::size_t n = calls.size();
    median = n % 2 == 1 ? calls[n / 2] : (calls[n / 2 - 1] + calls[n / 2]) / 2.0;
    slowest = calls.back();
}

// The engine's outcome goes to the slot the moment a trap records it (also from the crash
// handler), so it is there however the process ends afterwards. A behaviour call that failed
// (threw, say) is over: the move time's timer, set for it, must not turn its failure into
// another one while the match ends.
void CopyOutcome(const MatchOutcomeRc& outcome) {
    gInBehaviour = 0;
    gSlot->outcome = outcome;
}

// How a team's host failed, in the slot before the engine's traps record the failure.
void CopyHostFailure(host::HostFailureEn how) { gSlot->hostFailure.store(static_cast<int>(how)); }

void SetMessage(MatchOutcomeRc& outcome, const std::string& text) {
    const std::size_t n = std::min(text.size(), OUTCOME_MESSAGE_LEN - 1);
    std::memcpy(outcome.message, text.data(), n);
    outcome.message[n] = '\0';
}

// The module state of a fresh `glim` run, as RunGLIM sets it up before its match. Standard input
// is /dev/null, so the keyboard module finds no terminal and every wait for a key ends at once.
using RegistryAr = std::array<std::optional<TeamRc>, NBR_TEAMS>;
RegistryAr FreshProgramState() {
    InitStandardLib();
    InitKeyboard();
    InitEngine();
    return InitTeams();
}

// The record of the team that plays `camp`. A team of the registry was filled when the match
// runner started, as the program's start fills it. Any other team fills its record now, and that
// is the team's own code: a failure there is the team's, like one in its start procedure.
bool FillTeam(const TeamEntry& entry, CampEn camp, const RegistryAr& registry, TeamRc& team) {
    team = TeamRc{};
    if (entry.builtIn >= 0 && registry[static_cast<std::size_t>(entry.builtIn)]) {
        team = *registry[static_cast<std::size_t>(entry.builtIn)];
        return true;
    }
    if (!entry.init) return true;
    EnterTeamCode(camp, 0);
    std::string failure;
    bool outOfMemory = false;
    try {
        entry.init(team);
        LeaveTeamCode();
        return true;
    } catch (const std::bad_alloc& e) {
        failure = e.what();
        outOfMemory = true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    MatchOutcomeRc outcome{};
    outcome.end = MatchEndEn::TEAM_FAILURE;
    outcome.where = TeamCodeEn::NONE;
    outcome.camp = camp;
    outcome.kind = NO_EL;
    outcome.outOfMemory = outOfMemory;
    SetMessage(outcome, "filling the team's record: " + failure);
    CopyOutcome(outcome);
    return false;
}

// Plays one match in the match process, whose standard output is the match runner's console pipe.
[[noreturn]] void PlayMatch(const RunConfRc& conf, const MatchSpec& m, const RegistryAr& registry) {
    SetOutcomeListener(&CopyOutcome);
    host::SetHostFailureListener(&CopyHostFailure);
    TeamRc teams[2];
    const int entries[2] = {m.white, m.black};
    for (int camp = WHITE; camp <= BLACK; ++camp) {
        // A team that plays both sides is one team: one record, one host, as one library in one
        // process was.
        if (camp == BLACK && m.black == m.white) {
            teams[BLACK] = teams[WHITE];
            continue;
        }
        if (!FillTeam(conf.teams[static_cast<std::size_t>(entries[camp])], static_cast<CampEn>(camp), registry,
                      teams[camp])) {
            FlushConsole();
            _exit(TEAM_FAILURE_STATUS);
        }
    }
    Wrap(teams[WHITE], WHITE);
    Wrap(teams[BLACK], BLACK);
    StartMoveTime(conf.moveTimeMs);

    GameConfRc game = conf.arenas[static_cast<std::size_t>(m.arena)].conf;
    game.gameNbr = m.seed;
    TraceWriter trace;
    if (!conf.tracesDir.empty()) {
        StartTrace(trace, TraceFileName(conf.tracesDir, conf, m), conf.teams[static_cast<std::size_t>(m.white)],
                   conf.teams[static_cast<std::size_t>(m.black)]);
    }
    const auto start = std::chrono::steady_clock::now();
    PlayGLIM(game, HeadlessMode(conf.realRandom), teams[WHITE], teams[BLACK]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FlushConsole();

    if (gOutcome.end == MatchEndEn::NORMAL) {
        MatchResultRc& result = gSlot->result;
        for (int camp = WHITE; camp <= BLACK; ++camp) {
            result.points[camp] = gPoints[camp];
            for (int o = NO_EL; o <= EXPLORER; ++o) result.scored[camp][o] = gStatistics.pointsScored[camp][o];
            result.calls[camp] = static_cast<CARDINAL>(gCallUs[camp].size());
            result.errorLines[camp] = gErrorLines[static_cast<std::size_t>(camp)] + gStartEndErrorLines[camp];
            MedianAndSlowest(gCallUs[camp], result.medianUs[camp], result.slowestUs[camp]);
        }
        result.seconds = seconds;
        gSlot->hasResult.store(1);
    }
    _exit(0);
}

// The memory a match may take: its private writable memory (the heap and every anonymous mapping,
// which is what a team's allocations take). An allocation beyond it is refused, so `new` throws
// std::bad_alloc in the code that asked. Under AddressSanitizer, whose shadow memory is of that
// kind and far larger than any limit, the limit is not set.
void LimitMemory(int megabytes) {
#if !defined(GLIM_ADDRESS_SANITIZER)
    const rlim_t bytes = static_cast<rlim_t>(megabytes) * 1024 * 1024;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_DATA, &limit);
#else
    (void)megabytes;
#endif
}

// The start of the match process, right after the fork.
[[noreturn]] void StartMatchProcess(const RunConfRc& conf, const MatchSpec& m, const RegistryAr& registry,
                                    pid_t matchRunner, int channel, int consoleIn, int consoleOut) {
    // A session of its own, and so a process group of its own that no process of the match can
    // leave for a group of the tournament's: the terminal's signals do not reach it (the match
    // runner passes them on), a team's kill(0, ...) reaches only the match, and the whole group
    // ends with the match.
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != matchRunner) _exit(0);  // the match runner ended before the request was made
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGTSTP}) ::signal(sig, SIG_DFL);
    ::close(channel);
    ::close(consoleIn);
    ::dup2(consoleOut, STDOUT_FILENO);
    ::close(consoleOut);
    LimitMemory(conf.memoryLimitMb);
    PlayMatch(conf, m, registry);
}

// ---------------------------------------------------------------------------------------------
// The match runner: the signals it passes on to its match.

volatile std::sig_atomic_t gMatchGroup = 0;  // the group of the match being played (0: none)
std::atomic<long long> gSuspendedNs{0};      // how long the tournament stood suspended, in all
static_assert(std::atomic<long long>::is_always_lock_free);

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void InstallSuspendHandler();

// Ctrl-Z suspends the tournament: the match is stopped with its match runner, and continued with
// it; the time in between is not the match's.
void SuspendWithMatch(int) {
    const int savedErrno = errno;
    const pid_t group = gMatchGroup;
    if (group > 0) ::kill(-group, SIGSTOP);
    const long long at = MonotonicNs();
    // The signal's own action stops this process until SIGCONT (or, as for any process, does
    // nothing in a process group that no shell controls).
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    InstallSuspendHandler();
    gSuspendedNs.fetch_add(MonotonicNs() - at);
    if (group > 0) ::kill(-group, SIGCONT);
    errno = savedErrno;
}

void InstallSuspendHandler() {
    struct sigaction suspend{};
    suspend.sa_handler = &SuspendWithMatch;
    suspend.sa_flags = SA_RESTART | SA_NODEFER;
    sigemptyset(&suspend.sa_mask);
    ::sigaction(SIGTSTP, &suspend, nullptr);
}

// Ctrl-C, a kill, the end of the pool (the parent-death signal): the match's group ends too, then
// the match runner ends as the signal would have ended it (the handler is reset on entry).
void EndWithMatch(int sig) {
    const pid_t group = gMatchGroup;
    if (group > 0) ::kill(-group, SIGKILL);
    ::raise(sig);
}

void InstallMatchRunnerHandlers() {
    struct sigaction end{};
    end.sa_handler = &EndWithMatch;
    end.sa_flags = SA_RESETHAND;
    sigemptyset(&end.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &end, nullptr);
    InstallSuspendHandler();
}

// ---------------------------------------------------------------------------------------------
// The match runner: one contained match.

void KeepConsole(KeptConsoleRc& kept, const char* data, std::size_t len) {
    const std::size_t toHead = std::min<std::size_t>(len, CONSOLE_HEAD - kept.headLen);
    std::memcpy(kept.head + kept.headLen, data, toHead);
    kept.headLen += toHead;
    data += toHead;
    len -= toHead;
    if (len == 0) return;
    kept.afterHead += len;
    if (len > CONSOLE_TAIL) {
        data += len - CONSOLE_TAIL;
        len = CONSOLE_TAIL;
    }
    const std::size_t first = std::min<std::size_t>(len, CONSOLE_TAIL - kept.ringPos);
    std::memcpy(kept.ring + kept.ringPos, data, first);
    std::memcpy(kept.ring, data + first, len - first);
    kept.ringPos = (kept.ringPos + len) % CONSOLE_TAIL;
}

// Reads what the match printed so far, at most `reads` times (the pipe does not block, and a
// writer that never stops must not keep the time limit from being looked at); FALSE at its end.
bool ReadConsole(int fd, KeptConsoleRc& kept, int reads) {
    char buf[1 << 16];
    for (int i = 0; i < reads;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            KeepConsole(kept, buf, static_cast<std::size_t>(n));
            ++i;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0;  // 0: every writer is gone; EAGAIN: nothing more for now
    }
    return true;
}

// Waits for the match process `pid` to end, at most `limit` seconds of the match's time (a
// suspension of the tournament does not count), keeping its console meanwhile. Kills the match's
// group at the limit. Returns the wait status.
int WaitForMatch(pid_t pid, int consoleFd, double limit, KeptConsoleRc& kept, bool& timedOut, double& seconds,
                 double& suspended) {
    timedOut = false;
    const long long start = MonotonicNs();
    const long long suspendedBefore = gSuspendedNs.load();
    auto elapsed = [&] {
        return static_cast<double>(MonotonicNs() - start - (gSuspendedNs.load() - suspendedBefore)) * 1e-9;
    };
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool consoleOpen = true;
    for (;;) {
        const double left = limit - elapsed();
        pollfd p[2] = {{pidFd, POLLIN, 0}, {consoleOpen ? consoleFd : -1, POLLIN, 0}};
        // Without a process descriptor (an old kernel), look every few milliseconds.
        const int wait = left <= 0 ? 0 : pidFd < 0 ? 2 : static_cast<int>(std::min(std::ceil(left * 1000.0), 1e9));
        const int r = ::poll(p, 2, wait);
        if (r < 0 && errno != EINTR) ::usleep(2000);
        if (r > 0 && (p[1].revents & (POLLIN | POLLHUP)) != 0) consoleOpen = ReadConsole(consoleFd, kept, 16);
        bool ended = r > 0 && (p[0].revents & POLLIN) != 0;
        if (pidFd < 0) {
            siginfo_t info{};
            ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        }
        if (ended) break;
        // Past the limit (and not ended at the last look): also a match that keeps printing.
        if (left <= 0) {
            timedOut = true;
            break;
        }
    }
    if (pidFd >= 0) ::close(pidFd);
    if (timedOut) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    seconds = elapsed();
    suspended = static_cast<double>(gSuspendedNs.load() - suspendedBefore) * 1e-9;
    return status;
}

// Kills every process whose parent is this one: a match runner's only children are its match
// process and what it inherits as the subreaper of the match.
void KillChildren() {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (f == nullptr) continue;
        char line[512];
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        char state = 0;
        long ppid = 0;
        if (close != nullptr && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    ::closedir(proc);
}

// Whatever a team started and that left the match's group (a new session, say) comes to this
// process once its parents are gone, as to its subreaper; every one of them ends before the next
// match starts.
void EndLeftovers() {
    for (int round = 0; round < 1000; ++round) {
        pid_t r = 0;
        while ((r = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
        }
        if (r < 0 && errno != EINTR) return;  // no child left
        KillChildren();
        ::usleep(1000);
    }
}

ReportRc PlayContained(const RunConfRc& conf, const MatchSpec& m, const RegistryAr& registry, SlotRc& slot,
                       int channel) {
    ReportRc report;
    int console[2];
    if (::pipe2(console, O_CLOEXEC) != 0) {
        report.startError = errno;
        return report;
    }
    const pid_t self = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) StartMatchProcess(conf, m, registry, self, channel, console[0], console[1]);
    ::close(console[1]);
    if (pid < 0) {
        report.startError = errno;
        ::close(console[0]);
        return report;
    }
    // The group is the match process's own session, made first thing in the match process.
    gMatchGroup = pid;
    slot.matchGroup.store(pid);
    ::fcntl(console[0], F_SETFL, ::fcntl(console[0], F_GETFL) | O_NONBLOCK);

    bool timedOut = false;
    report.status =
        WaitForMatch(pid, console[0], conf.timeLimit, slot.console, timedOut, report.seconds, report.suspended);
    report.timedOut = timedOut ? 1 : 0;
    // The match is over: whatever is left of its group ends with it, and so does whatever left
    // the group; then nobody writes to the console any more, and what the pipe still holds is read.
    ::kill(-pid, SIGKILL);
    EndLeftovers();
    gMatchGroup = 0;
    slot.matchGroup.store(0);
    (void)ReadConsole(console[0], slot.console, 64);
    ::close(console[0]);
    return report;
}

// ---------------------------------------------------------------------------------------------
// The verdict.

FaultEn CampWord(int camp) { return camp == WHITE ? FaultEn::WHITE : camp == BLACK ? FaultEn::BLACK : FaultEn::NONE; }

std::string SignalName(int sig) {
    const char* name = ::strsignal(sig);
    return std::string(name != nullptr ? name : "signal") + " (signal " + std::to_string(sig) + ")";
}

std::string EndedHow(int status) {
    if (WIFEXITED(status)) return "with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "by " + SignalName(WTERMSIG(status));
    return "abnormally";
}

// "The Rovalders' hunter took more than 50 ms of processor time in one call".
std::string MoveTimeMessage(const MatchRecord& r, int kind, double moveTimeMs) {
    static const char* const KINDS[] = {"eater", "ghost", "hunter", "explorer"};
    const int camp = r.faultCamp == FaultEn::BLACK ? BLACK : WHITE;
    const std::string& name = r.side[camp].name;
    const std::string player =
        kind >= EATER && kind <= EXPLORER ? KINDS[kind - EATER] : "behaviour procedure";
    const std::string owner = !name.empty() && (name.back() == 's' || name.back() == 'S') ? name + "'" : name + "'s";
    return owner + " " + player + " took more than " + Shortest(moveTimeMs) + " ms of processor time in one call";
}

std::string KeptText(const KeptConsoleRc& kept) {
    std::string text(kept.head, static_cast<std::size_t>(kept.headLen));
    if (kept.afterHead == 0) return text;
    if (kept.afterHead <= CONSOLE_TAIL) return text + std::string(kept.ring, static_cast<std::size_t>(kept.afterHead));
    text += "\n[... " + std::to_string(kept.afterHead - CONSOLE_TAIL) + " bytes left out ...]\n";
    text.append(kept.ring + kept.ringPos, CONSOLE_TAIL - static_cast<std::size_t>(kept.ringPos));
    text.append(kept.ring, static_cast<std::size_t>(kept.ringPos));
    return text;
}

}  // namespace

[[noreturn]] void MatchRunner(const RunConfRc& conf, const std::vector<MatchSpec>& matches, SlotRc& slot, int channel,
                              pid_t pool) {
    // Nothing of a match runner goes to the pool's console; a parent that captures its console
    // (a test) keeps its capture.
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
    (void)StopConsoleCapture();
#if defined(GLIM_ADDRESS_SANITIZER)
    // A failing match ends the process in the middle of the game, its lists still allocated; that
    // memory is not lost by anyone, and the leak check at exit must not turn status 3 into an abort.
    __lsan_disable();
#endif
    gSlot = &slot;
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    InstallMatchRunnerHandlers();
    // The end of the pool ends the match runner through its handler, so its match ends too.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != pool) _exit(0);  // the pool ended before the request was made
    const RegistryAr registry = FreshProgramState();
    // Room for every behaviour call of a match, so that timing them allocates nothing.
    for (auto& calls : gCallUs) calls.reserve(4096);

    for (;;) {
        std::uint32_t index = 0;
        const ssize_t n = ::recv(channel, &index, sizeof index, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n != sizeof index || index >= matches.size()) _exit(0);

        slot.inTeamCode.store(0);
        slot.camp.store(-1);
        slot.kind.store(0);
        slot.hasResult.store(0);
        slot.moveTime.store(0);
        slot.hostFailure.store(0);
        slot.outcome = MatchOutcomeRc{};
        slot.console.headLen = slot.console.afterHead = slot.console.ringPos = 0;

        const ReportRc report = PlayContained(conf, matches[index], registry, slot, channel);
        if (::send(channel, &report, sizeof report, MSG_NOSIGNAL) != sizeof report) _exit(0);
    }
}

void JudgeMatch(MatchRecord& r, const ReportRc* report, int runnerStatus, const SlotRc& slot, const RunConfRc& conf) {
    const MatchOutcomeRc& value = slot.outcome;
    const bool inTeam = slot.inTeamCode.load() != 0;
    const FaultEn atWork = CampWord(slot.camp.load());
    if (report != nullptr) r.seconds = report->seconds;
    if (report != nullptr && report->startError != 0) {
        r.outcome = OutcomeEn::NOT_STARTED;
        r.message = std::string("cannot start the match: ") + std::strerror(report->startError);
        return;
    }
    if (slot.moveTime.load() == 1) {
        // Checked first: the match process ended itself at once, whatever else the slot holds.
        r.outcome = OutcomeEn::MOVE_TIME;
        r.faultCamp = atWork;
        r.message = MoveTimeMessage(r, slot.kind.load(), conf.moveTimeMs);
    } else if (report != nullptr && report->timedOut) {
        r.outcome = OutcomeEn::TIMEOUT;
        if (inTeam) r.faultCamp = atWork;
        r.message = inTeam ? "time limit reached in the team's code" : "time limit reached outside the teams' code";
    } else if (value.end == MatchEndEn::NORMAL && slot.hasResult.load() == 1) {
        const MatchResultRc& result = slot.result;
        for (int c = WHITE; c <= BLACK; ++c) {
            SideRc& s = r.side[c];
            s.score = result.points[c];
            s.apples = result.scored[c][APPLE];
            s.bonuses = result.scored[c][BONUS];
            s.kills = result.scored[c][EATER] + result.scored[c][GHOST] + result.scored[c][HUNTER] + result.scored[c][EXPLORER];
            s.mines = result.scored[c][MINE];
            s.calls = result.calls[c];
            s.errorLines = result.errorLines[c];
            s.medianUs = result.medianUs[c];
            s.slowestUs = result.slowestUs[c];
        }
        // The match measured itself; a suspension of the tournament is not part of its time.
        r.seconds = std::max(0.0, result.seconds - (report != nullptr ? report->suspended : 0.0));
        r.outcome = OutcomeEn::NORMAL;
        r.winner = result.points[WHITE] > result.points[BLACK]   ? WinnerEn::WHITE
                   : result.points[WHITE] < result.points[BLACK] ? WinnerEn::BLACK
                                                                 : WinnerEn::DRAW;
        return;
    } else if (value.end == MatchEndEn::TEAM_FAILURE || value.end == MatchEndEn::ENGINE_FAILURE) {
        // Recorded by the game's traps (or by the fill of a team's record), with the team at fault.
        const bool team = value.end == MatchEndEn::TEAM_FAILURE;
        const int hosted = slot.hostFailure.load();
        r.outcome = value.outOfMemory ? OutcomeEn::MEMORY : team ? OutcomeEn::TEAM_FAILURE : OutcomeEn::ENGINE_FAILURE;
        // A team whose host broke its confinement.
        if (team && hosted == static_cast<int>(host::HostFailureEn::SANDBOX)) r.outcome = OutcomeEn::SANDBOX;
        if (team) r.faultCamp = CampWord(value.camp);
        r.message = value.message;
        if (value.outOfMemory)
            r.message += ": the match reached its memory limit of " + std::to_string(conf.memoryLimitMb) + " MB";
    } else if (value.end == MatchEndEn::QUIT) {
        r.outcome = OutcomeEn::QUIT;
        r.message = "the match was ended with a quit key";
    } else if (value.end == MatchEndEn::DRAWING_REFUSED) {
        r.outcome = OutcomeEn::ERROR;
        r.message = "the arena drawing was refused";
    } else if (report == nullptr) {
        // The match runner itself ended during the match (its match ended with it).
        r.outcome = inTeam ? OutcomeEn::CRASH : OutcomeEn::ERROR;
        if (inTeam) r.faultCamp = atWork;
        r.message = "the match runner ended " + EndedHow(runnerStatus) +
                    (inTeam ? " while the team's code ran" : " during the match");
    } else {
        // The match process ended outside the game's traps: through exit, _exit or a signal.
        const int status = report->status;
        if (inTeam) {
            r.faultCamp = atWork;
            r.outcome = WIFSIGNALED(status) ? OutcomeEn::CRASH : OutcomeEn::TEAM_FAILURE;
            r.message = WIFSIGNALED(status) ? SignalName(WTERMSIG(status))
                                            : "the team's code ended the match process " + EndedHow(status);
        } else {
            r.outcome = WIFSIGNALED(status) ? OutcomeEn::CRASH : OutcomeEn::ERROR;
            r.message = WIFSIGNALED(status) ? SignalName(WTERMSIG(status)) : "the match ended " + EndedHow(status);
        }
    }
    // A team whose code failed or ran too long forfeits the match.
    if (r.faultCamp == FaultEn::WHITE) r.winner = WinnerEn::BLACK;
    else if (r.faultCamp == FaultEn::BLACK) r.winner = WinnerEn::WHITE;
    r.console = KeptText(slot.console);
}

}  // namespace glim::tournament

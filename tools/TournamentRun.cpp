// Playing the matches of a tournament: the schedule, the forked children, the time limit and the
// bookkeeping of which team's code was running when a child failed.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {


// ---------------------------------------------------------------------------------------------
// The processes. The runner (the program itself) never plays. For each job it forks one match
// runner, which sets up the program's state as at the start of a `glim` run once and then, for
// every match the runner sends it, forks the match process that plays it, waits for it (killing it
// at the time limit) and reports how it ended. So every match is played by a fresh fork of a
// process that has never played, the forks of different jobs happen in parallel, and the runner
// itself does almost nothing per match: on this machine a fork and every page a process touches
// after a fork are dear, and the runner's time competes with the matches once every core plays.

// What a match process hands back after a normal end.
struct ChildResultRc {
    CARDINAL points[2];
    CARDINAL scored[2][8];
    CARDINAL calls[2];
    double medianUs[2];
    double slowestUs[2];
    double seconds;
};

// Shared memory between a match runner, its match processes and the runner: which team's code
// runs now (read when a match fails or runs too long), and the result of a match that ended
// normally.
struct SlotRc {
    std::atomic<int> inTeamCode;   // 1 while a behaviour, start or end procedure runs
    std::atomic<int> camp;         // camp of the team code entered last (-1: none yet)
    std::atomic<int> kind;         // player kind of the behaviour entered last (0: start or end)
    std::atomic<int> hasResult;    // 1 once `result` holds the match's result
    ChildResultRc result;
};
static_assert(std::atomic<int>::is_always_lock_free);

// What a match runner tells the runner after each match.
struct ReportRc {
    int status = 0;          // the match process's wait status
    int timedOut = 0;        // killed at the time limit
    int startError = 0;      // errno when the match process could not be started, else 0
    double seconds = 0;      // from the fork to the end of the match process
};

// ---------------------------------------------------------------------------------------------
// The match process: trampolines around the teams' procedures. The engine calls the trampoline,
// which marks the team code as running, times it and forwards the call.

SlotRc* gSlot = nullptr;
CampAr<PlKindAr<BehaviourProc>> gOriginal{};
CampAr<InitTeamProc> gOriginalInit{};
CampAr<EndTeamProc> gOriginalEnd{};
std::vector<double> gCallUs[2];

double ThreadMicros() {
    // Processor time of the thread, as the benchmarks measure it: a busy machine does not make a
    // team look slow.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

void EnterTeamCode(int camp, int kind) {
    gSlot->camp.store(camp);
    gSlot->kind.store(kind);
    gSlot->inTeamCode.store(1);
}

// A failing procedure never returns here (the engine's trap ends the process), so the mark stays
// on the team that failed.
void LeaveTeamCode() { gSlot->inTeamCode.store(0); }

MoveRc* TimedBehaviour(PropRc prop, ViewRc* view) {
    EnterTeamCode(prop.camp, prop.plType);
    const double start = ThreadMicros();
    MoveRc* moves = gOriginal[prop.camp][prop.plType](prop, view);
    gCallUs[prop.camp].push_back(ThreadMicros() - start);
    LeaveTeamCode();
    return moves;
}

template <int Camp>
void TimedInit(CampEn myCamp, StringAr opponent) {
    EnterTeamCode(Camp, 0);
    gOriginalInit[Camp](myCamp, opponent);
    LeaveTeamCode();
}

template <int Camp>
void TimedEnd(bool weWin) {
    EnterTeamCode(Camp, 0);
    gOriginalEnd[Camp](weWin);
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

bool WriteAll(int fd, const void* data, std::size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = ::write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadAllFrom(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// A match runner or a match process never outlives the process that started it: when the runner
// is stopped (Ctrl-C, a kill), nothing of the tournament goes on playing in the background.
void EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) _exit(0);  // the parent ended before the request was made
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

TeamRc MakeTeam(const TeamEntry& entry, const RegistryAr& registry) {
    TeamRc team{};
    if (entry.builtIn >= 0 && registry[static_cast<std::size_t>(entry.builtIn)]) return *registry[static_cast<std::size_t>(entry.builtIn)];
    if (entry.init) entry.init(team);
    return team;
}

// Plays one match in the match process, whose standard output is the match runner's console file.
[[noreturn]] void PlayMatch(const RunConfRc& conf, const MatchSpec& m, const RegistryAr& registry) {
    TeamRc white = MakeTeam(conf.teams[static_cast<std::size_t>(m.white)], registry);
    TeamRc black = MakeTeam(conf.teams[static_cast<std::size_t>(m.black)], registry);
    Wrap(white, WHITE);
    Wrap(black, BLACK);

    GameConfRc game = conf.arenas[static_cast<std::size_t>(m.arena)].conf;
    game.gameNbr = m.seed;
    const auto start = std::chrono::steady_clock::now();
    PlayGLIM(game, HeadlessMode(conf.realRandom), white, black);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FlushConsole();

    // A drawing that the checks refused plays nothing: no result is left, and the runner records
    // the match as an error with the checks' messages.
    if (gSlot->camp.load() >= 0) {
        ChildResultRc& result = gSlot->result;
        for (int camp = WHITE; camp <= BLACK; ++camp) {
            result.points[camp] = gPoints[camp];
            for (int o = NO_EL; o <= EXPLORER; ++o) result.scored[camp][o] = gStatistics.pointsScored[camp][o];
            result.calls[camp] = static_cast<CARDINAL>(gCallUs[camp].size());
            MedianAndSlowest(gCallUs[camp], result.medianUs[camp], result.slowestUs[camp]);
        }
        result.seconds = seconds;
        gSlot->hasResult.store(1);
    }
    _exit(0);
}

// Waits for the match process `pid` to end, at most `limit` seconds from `start`; kills it then.
int WaitForMatch(pid_t pid, std::chrono::steady_clock::time_point start, double limit, bool& timedOut) {
    timedOut = false;
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        for (;;) {
            const double left = limit - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            pollfd p{pidFd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min(std::ceil(left * 1000.0), 1e9)));
            if (r > 0) break;
            if (r < 0 && errno != EINTR) break;
        }
        ::close(pidFd);
    } else {
        // A kernel without process descriptors: look every few milliseconds.
        for (int status = 0;;) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) return status;
            if (r < 0 && errno != EINTR) return 0;
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= limit) {
                timedOut = true;
                break;
            }
            ::usleep(2000);
        }
    }
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The match runner of one job: sets up the program's state once, then plays every match it is
// sent (the index of the match in `matches`) in a fresh fork and reports its end. Ends when the
// runner closes the channel.
[[noreturn]] void MatchRunner(const RunConfRc& conf, const std::vector<MatchSpec>& matches, SlotRc* slot,
                              int channel, int consoleFd) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::dup2(consoleFd, STDOUT_FILENO);
    (void)StopConsoleCapture();  // a parent that captures its console (a test) keeps its capture
#if defined(__SANITIZE_ADDRESS__)
    // A failing match ends the process in the middle of the game, its lists still allocated; that
    // memory is not lost by anyone, and the leak check at exit must not turn status 3 into an abort.
    __lsan_disable();
#endif
    gSlot = slot;
    const RegistryAr registry = FreshProgramState();
    // Room for every behaviour call of a match, so that timing them allocates nothing.
    for (auto& calls : gCallUs) calls.reserve(4096);

    for (;;) {
        std::uint32_t index = 0;
        const ssize_t n = ::recv(channel, &index, sizeof index, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n != sizeof index || index >= matches.size()) _exit(0);

        slot->inTeamCode.store(0);
        slot->camp.store(-1);
        slot->kind.store(0);
        slot->hasResult.store(0);
        // The console file starts empty for every match.
        ::lseek(consoleFd, 0, SEEK_SET);
        (void)::ftruncate(consoleFd, 0);

        ReportRc report;
        const auto start = std::chrono::steady_clock::now();
        const pid_t self = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            EndWithParent(self);
            ::close(channel);
            PlayMatch(conf, matches[index], registry);
        }
        if (pid < 0) {
            report.startError = errno;
        } else {
            bool timedOut = false;
            report.status = WaitForMatch(pid, start, conf.timeLimit, timedOut);
            report.timedOut = timedOut ? 1 : 0;
        }
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (::send(channel, &report, sizeof report, MSG_NOSIGNAL) != sizeof report) _exit(0);
    }
}

// ---------------------------------------------------------------------------------------------
// The runner's side.

FaultEn CampWord(int camp) { return camp == WHITE ? FaultEn::WHITE : camp == BLACK ? FaultEn::BLACK : FaultEn::NONE; }

// What the match printed. The console file's offset is shared with the match runner, so it is
// read from the start without moving it.
std::string ConsoleText(int fd) {
    std::string text;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

// The run-time's message of the failure report, or the checks' verdict when the drawing was
// refused.
std::string FailureMessage(const std::string& console) {
    const std::string tag = "Run-time error: ";
    const std::size_t at = console.rfind(tag);
    if (at != std::string::npos) {
        const std::size_t end = console.find('\n', at);
        return console.substr(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
    }
    if (console.find("Error in input: PlayGLIM stopped") != std::string::npos) return "the arena drawing was refused";
    return "";
}

std::string SignalName(int sig) {
    const char* name = ::strsignal(sig);
    return std::string(name != nullptr ? name : "signal") + " (signal " + std::to_string(sig) + ")";
}

void FinishRecord(MatchRecord& r, const ReportRc& report, const SlotRc& slot, int consoleFd) {
    const int status = report.status;
    const int camp = slot.camp.load();
    const bool inTeam = slot.inTeamCode.load() != 0;
    r.seconds = report.seconds;
    if (report.startError != 0) {
        r.outcome = OutcomeEn::NOT_STARTED;
        r.message = std::string("cannot start the match: ") + std::strerror(report.startError);
        return;
    }
    if (report.timedOut) {
        r.outcome = OutcomeEn::TIMEOUT;
        if (inTeam) r.faultCamp = CampWord(camp);
        r.message = inTeam ? "time limit reached in the team's code" : "time limit reached outside the teams' code";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && slot.hasResult.load() == 1) {
        const ChildResultRc& result = slot.result;
        for (int c = WHITE; c <= BLACK; ++c) {
            SideRc& s = r.side[c];
            s.score = result.points[c];
            s.apples = result.scored[c][APPLE];
            s.bonuses = result.scored[c][BONUS];
            s.kills = result.scored[c][EATER] + result.scored[c][GHOST] + result.scored[c][HUNTER] + result.scored[c][EXPLORER];
            s.mines = result.scored[c][MINE];
            s.calls = result.calls[c];
            s.medianUs = result.medianUs[c];
            s.slowestUs = result.slowestUs[c];
        }
        r.seconds = result.seconds;
        r.outcome = OutcomeEn::NORMAL;
        r.winner = result.points[WHITE] > result.points[BLACK]   ? WinnerEn::WHITE
                   : result.points[WHITE] < result.points[BLACK] ? WinnerEn::BLACK
                                                                 : WinnerEn::DRAW;
        return;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == TEAM_FAILURE_STATUS) {
        r.outcome = OutcomeEn::TEAM_FAILURE;
        r.faultCamp = CampWord(camp);
        r.message = FailureMessage(ConsoleText(consoleFd));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == ENGINE_FAILURE_STATUS) {
        r.outcome = OutcomeEn::ENGINE_FAILURE;
        r.message = FailureMessage(ConsoleText(consoleFd));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == QUIT_STATUS) {
        r.outcome = OutcomeEn::QUIT;
        r.message = "the match was ended with a quit key";
    } else if (WIFSIGNALED(status)) {
        // The engine traps crashes in team code itself (status 3); a signal here hit elsewhere,
        // or hit team code while the trap was not armed.
        r.outcome = OutcomeEn::CRASH;
        if (inTeam) r.faultCamp = CampWord(camp);
        r.message = SignalName(WTERMSIG(status));
    } else {
        r.outcome = OutcomeEn::ERROR;
        const std::string why = FailureMessage(ConsoleText(consoleFd));
        r.message = !why.empty() ? why
                    : WIFEXITED(status) ? "the match ended with status " + std::to_string(WEXITSTATUS(status))
                                        : "the match ended abnormally";
    }
    // A team whose code failed or ran too long forfeits the match.
    if (r.faultCamp == FaultEn::WHITE) r.winner = WinnerEn::BLACK;
    else if (r.faultCamp == FaultEn::BLACK) r.winner = WinnerEn::WHITE;
}

constexpr char CLEAR_LINE[] = "\r\033[K";

// The handler is reset on entry (SA_RESETHAND), so raising the signal again ends the runner as
// the signal would have.
void ClearProgressAndStop(int sig) {
    (void)!::write(STDERR_FILENO, CLEAR_LINE, sizeof CLEAR_LINE - 1);
    ::raise(sig);
}

void DrawProgress(std::size_t done, std::size_t total, double elapsed) {
    char line[160];
    char rest[48] = "estimating the rest";
    if (done > 0)
        std::snprintf(rest, sizeof rest, "about %.1f s to go", elapsed / static_cast<double>(done) * static_cast<double>(total - done));
    const int n = std::snprintf(line, sizeof line, "%s%zu/%zu matches, %.1f s elapsed, %s", CLEAR_LINE, done, total, elapsed, rest);
    if (n > 0) WriteAll(STDERR_FILENO, line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

}  // namespace

GameModeRc HeadlessMode(bool realRandom) {
    GameModeRc mode{};
    mode.onlyShowStatistics = true;
    mode.dontShowGUI = true;
    mode.GUI_RefreshInterval = 0.0f;
    mode.realRandom = realRandom;
    mode.dontPushEnterToFinish = true;
    return mode;
}

bool gFrontEndReady = false;

void EnsureFrontEnd() {
    if (gFrontEndReady) return;
    gFrontEndReady = true;
    // The front end's set-up also sets up the keyboard, which would put a terminal in raw mode; the
    // tournament reads no keys, so the keyboard finds /dev/null instead.
    const int saved = ::dup(STDIN_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
    frontend::InitFrontEnd();
    if (saved >= 0) {
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
    }
}

std::vector<TeamEntry> BuiltTeams() {
    EnsureFrontEnd();
    std::vector<TeamEntry> teams;
    for (int code = 0; code < NBR_TEAMS; ++code) {
        const auto& team = frontend::gTeams[static_cast<std::size_t>(code)];
        if (!team) continue;
        TeamEntry e;
        e.code = TEAM_CODES[code];
        e.name = std::string(team->name.data(), ::strnlen(team->name.data(), STRING_LEN));
        e.builtIn = code;
        teams.push_back(e);
    }
    return teams;
}

std::vector<ArenaEntry> BuiltInArenas() {
    EnsureFrontEnd();
    std::vector<ArenaEntry> arenas;
    for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a) {
        ArenaEntry e;
        e.id = std::to_string(a);
        e.conf = frontend::arenas[a];
        arenas.push_back(e);
    }
    return arenas;
}

// ---------------------------------------------------------------------------------------------
// The drawing checks of a custom arena. They belong to the interface's PlayGLIM, which plays the
// match when the drawing is sound; the child runs it with teams whose start procedure ends the
// child at once, so a sound drawing costs no match.

namespace {

MoveRc* StandStill(PropRc, ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    return nullptr;
}

void SoundDrawing(CampEn, StringAr) { _exit(0); }

TeamRc CheckTeam(const TeamRc& like, const char* name) {
    TeamRc team{};
    team.name = MakeString(name);
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = like.players[kind] != nullptr ? &StandStill : nullptr;
    team.initTeam = &SoundDrawing;
    return team;
}

}  // namespace

bool CheckArena(const ArenaEntry& arena, const TeamRc& white, const TeamRc& black, std::string& messages) {
    messages.clear();
    int fds[2];
    if (::pipe(fds) != 0) {
        messages = "cannot make a pipe";
        return false;
    }
    FlushConsole();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
        }
        FreshProgramState();
        StartConsoleCapture();
        // Distinct names: the same-team warning has nothing to do with the drawing.
        PlayGLIM(arena.conf, HeadlessMode(false), CheckTeam(white, "check white"), CheckTeam(black, "check black"));
        const std::string text = StopConsoleCapture();
        WriteAll(fds[1], text.data(), text.size());
        _exit(1);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        messages = "cannot start a process";
        return false;
    }
    messages = ReadAllFrom(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------------------------------------
// Seeds and the schedule.

CARDINAL DeriveSeed(CARDINAL gameNbr, CARDINAL i) {
    if (i == 0) return gameNbr;
    // The generator's state after SetSeed(s) is s modulo 1013 for the first draw, and game number
    // 0 leaves the state at its start value 94. Stepping through the states by a stride prime to
    // 1013 (itself a prime) visits every state once before it repeats.
    constexpr CARDINAL STRIDE = 389;
    const CARDINAL base = gameNbr == 0 ? 94 : gameNbr % SEED_STATES;
    const CARDINAL state = static_cast<CARDINAL>((base + static_cast<std::uint64_t>(i) * STRIDE) % SEED_STATES);
    return state == 0 ? SEED_STATES : state;  // 0 would mean "no seed"; 1013 gives state 0
}

std::vector<MatchSpec> BuildSchedule(const ScheduleRc& s) {
    std::vector<MatchSpec> out;
    int index = 0;
    for (int arena : s.arenas) {
        std::vector<CARDINAL> seeds = s.seedList;
        if (seeds.empty()) {
            const CARDINAL gameNbr = s.arenaList[static_cast<std::size_t>(arena)].conf.gameNbr;
            for (int i = 0; i < s.nbrSeeds; ++i) seeds.push_back(DeriveSeed(gameNbr, static_cast<CARDINAL>(i)));
        }
        for (CARDINAL seed : seeds) {
            for (int rep = 0; rep < s.repeat; ++rep) {
                for (std::size_t w = 0; w < s.teams.size(); ++w) {
                    for (std::size_t b = 0; b < s.teams.size(); ++b) {
                        if (w == b && !s.selfPlay) continue;
                        if (b < w && !s.bothColours) continue;
                        out.push_back(MatchSpec{index++, s.teams[w], s.teams[b], arena, seed, rep});
                    }
                }
            }
        }
    }
    return out;
}

std::vector<MatchSpec> Shard(const std::vector<MatchSpec>& all, int k, int n) {
    std::vector<MatchSpec> out;
    for (const MatchSpec& m : all)
        if (m.index % n == k - 1) out.push_back(m);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Running.

std::vector<MatchRecord> RunMatches(const RunConfRc& conf, const std::vector<MatchSpec>& matches,
                                    const std::function<void(const MatchRecord&)>& finished) {
    std::vector<MatchRecord> records(matches.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const MatchSpec& m = matches[i];
        MatchRecord& r = records[i];
        r.index = m.index;
        r.arena = conf.arenas[static_cast<std::size_t>(m.arena)].id;
        r.seed = m.seed;
        r.repetition = m.repetition;
        r.realRandom = conf.realRandom;
        const TeamEntry* entries[2] = {&conf.teams[static_cast<std::size_t>(m.white)], &conf.teams[static_cast<std::size_t>(m.black)]};
        for (int c = WHITE; c <= BLACK; ++c) {
            r.side[c].code = entries[c]->code;
            r.side[c].name = entries[c]->name;
        }
        r.replay = ReplayCommand(r, conf.letters && conf.arenas[static_cast<std::size_t>(m.arena)].fromFile,
                                 entries[0]->builtIn >= 0 && entries[1]->builtIn >= 0);
    }
    if (matches.empty()) return records;

    // One match runner per job, each with its shared slot, its channel and its console file.
    const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, conf.jobs)), matches.size());
    const std::size_t sharedBytes = sizeof(SlotRc) * jobs;
    void* shared = ::mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        for (MatchRecord& r : records) {
            r.outcome = OutcomeEn::NOT_STARTED;
            r.message = "no shared memory for the match";
            if (finished) finished(r);
        }
        return records;
    }
    SlotRc* slots = static_cast<SlotRc*>(shared);
    for (std::size_t i = 0; i < jobs; ++i) new (&slots[i]) SlotRc{};

    struct RunnerRc {
        pid_t pid = -1;
        int channel = -1;       // the runner's end
        int theirEnd = -1;      // the match runner's end
        int consoleFd = -1;
        std::size_t match = 0;  // the match it plays now
        bool busy = false;
    };
    std::vector<RunnerRc> runners(jobs);
    std::string startError;
    for (RunnerRc& run : runners) {
        int ends[2];
        run.consoleFd = ::memfd_create("glim-match-console", 0);
        if (run.consoleFd < 0 || ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
            startError = std::strerror(errno);
            break;
        }
        run.channel = ends[0];
        run.theirEnd = ends[1];
    }
    FlushConsole();
    std::fflush(nullptr);
    const pid_t self = ::getpid();
    for (std::size_t i = 0; i < jobs && startError.empty(); ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            EndWithParent(self);
            // Only its own channel and console file stay open in a match runner, so that each one
            // sees the end of its channel when the runner closes it.
            for (std::size_t j = 0; j < jobs; ++j) {
                if (runners[j].channel >= 0) ::close(runners[j].channel);
                if (j != i && runners[j].theirEnd >= 0) ::close(runners[j].theirEnd);
                if (j != i && runners[j].consoleFd >= 0) ::close(runners[j].consoleFd);
            }
            MatchRunner(conf, matches, &slots[i], runners[i].theirEnd, runners[i].consoleFd);
        }
        if (pid < 0) startError = std::strerror(errno);
        else runners[i].pid = pid;
    }
    for (RunnerRc& run : runners) {
        if (run.theirEnd >= 0) ::close(run.theirEnd);
        run.theirEnd = -1;
        if (run.pid < 0 && run.channel >= 0) {
            ::close(run.channel);
            run.channel = -1;
        }
    }

    // Stopped while the progress line shows, the runner clears it first, so that the shell's
    // prompt starts on a clean line. Only the runner: the match runners were forked before.
    struct sigaction oldInt{}, oldTerm{};
    if (conf.progress) {
        struct sigaction clear{};
        clear.sa_handler = &ClearProgressAndStop;
        clear.sa_flags = SA_RESETHAND;
        sigemptyset(&clear.sa_mask);
        ::sigaction(SIGINT, &clear, &oldInt);
        ::sigaction(SIGTERM, &clear, &oldTerm);
    }

    std::size_t next = 0, done = 0;
    const auto tournamentStart = std::chrono::steady_clock::now();
    auto lastDraw = tournamentStart - std::chrono::seconds(1);
    auto send = [&](RunnerRc& run) {
        if (next >= matches.size()) {
            // Nothing left: the match runner ends when its channel closes.
            ::close(run.channel);
            run.channel = -1;
            return;
        }
        const std::uint32_t index = static_cast<std::uint32_t>(next);
        if (::send(run.channel, &index, sizeof index, MSG_NOSIGNAL) != sizeof index) {
            ::close(run.channel);
            run.channel = -1;
            return;
        }
        run.match = next++;
        run.busy = true;
    };
    for (RunnerRc& run : runners)
        if (run.channel >= 0) send(run);

    std::vector<pollfd> pfds;
    std::vector<RunnerRc*> polled;
    for (;;) {
        pfds.clear();
        polled.clear();
        for (RunnerRc& run : runners) {
            if (!run.busy) continue;
            pfds.push_back(pollfd{run.channel, POLLIN, 0});
            polled.push_back(&run);
        }
        if (pfds.empty()) break;
        // The match runners keep the time limits; the runner only waits for their reports (and
        // redraws the progress line now and then).
        const int r = ::poll(pfds.data(), pfds.size(), conf.progress ? 250 : -1);
        if (r < 0 && errno != EINTR) break;
        for (std::size_t i = 0; r > 0 && i < pfds.size(); ++i) {
            if (pfds[i].revents == 0) continue;
            RunnerRc& run = *polled[i];
            ReportRc report;
            const ssize_t n = ::recv(run.channel, &report, sizeof report, 0);
            if (n < 0 && errno == EINTR) continue;
            run.busy = false;
            ++done;
            if (n == sizeof report) {
                FinishRecord(records[run.match], report, slots[&run - runners.data()], run.consoleFd);
                if (finished) finished(records[run.match]);
                send(run);
            } else {
                // The match runner itself is gone (it never plays, so this should not happen):
                // its match gets no result and it is sent nothing more.
                records[run.match].outcome = OutcomeEn::ERROR;
                records[run.match].message = "the process that ran the match ended unexpectedly";
                if (finished) finished(records[run.match]);
                ::close(run.channel);
                run.channel = -1;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (conf.progress && (now - lastDraw > std::chrono::milliseconds(200) || done == matches.size())) {
            DrawProgress(done, matches.size(), std::chrono::duration<double>(now - tournamentStart).count());
            lastDraw = now;
        }
    }
    // Matches that no match runner could take.
    for (; next < matches.size(); ++next) {
        records[next].outcome = OutcomeEn::NOT_STARTED;
        records[next].message = "cannot start the match: " + (startError.empty() ? std::string("no process to run it") : startError);
        if (finished) finished(records[next]);
    }
    if (conf.progress) {
        WriteAll(STDERR_FILENO, CLEAR_LINE, sizeof CLEAR_LINE - 1);
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
    }
    for (RunnerRc& run : runners) {
        if (run.channel >= 0) ::close(run.channel);
        if (run.pid > 0)
            while (::waitpid(run.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        if (run.consoleFd >= 0) ::close(run.consoleFd);
    }
    ::munmap(shared, sharedBytes);
    return records;
}

}  // namespace glim::tournament

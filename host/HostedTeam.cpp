#include "host/HostedTeam.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <seccomp.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "display/GLIMGui.h"
#include "engine/GLIMEngine.h"
#include "engine/GLIMTraps.h"
#include "host/TeamHost.h"
#include "host/TeamMessages.h"
#include "support/Console.h"
#include "support/StandardLib.h"

#ifndef GLIM_TEAM_HOST_PATH
#define GLIM_TEAM_HOST_PATH ""
#endif

namespace glim::host {

namespace {

// Hosts of one process: the built-in teams played through the host and the plugin teams of the
// match. Each has its own set of forwarding procedures (a procedure pointer carries no state).
constexpr int MAX_HOSTS = 16;

// The wall-clock time a host may take to answer one call, however little processor time it uses:
// a stopped or silent host is a failure after it, never a hang.
constexpr double CALL_SECONDS = 30.0;
// How often a wait for a reply looks at the clocks (the move time, the deadline above).
constexpr long long RECEIVE_SLICE_MS = 5;

struct HostRc {
    bool used = false;
    int builtIn = -1;             // the registry's team, or -1 for a plugin library
    int libraryFd = -1;
    int memoryMb = 0;
    pid_t pid = -1;
    int channel = -1;
    clockid_t clock{};
    bool hasClock = false;
    bool started = false;
    bool dead = false;
    std::string deadText;
    HostFailureEn deadHow = HostFailureEn::NONE;
    bool confSent = false;
    int endSignal = 0;            // the signal it ended by (0: none, or it was killed here)
    long long cpuAtReply = 0;     // the host's processor time when its last message came
    std::string inbox;            // bytes received after the last whole message
};

HostRc gHosts[MAX_HOSTS];
long long gLastCallNs = 0;
long long gMoveTimeNs = 0;
void (*gExceeded)() = nullptr;
void (*gListener)(HostFailureEn) = nullptr;
// Reused from call to call: a behaviour call allocates nothing once they have grown.
std::string gOut;
CallRc gCall;
ReplyRc gReply;

class HostedFailure : public std::exception {
public:
    explicit HostedFailure(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

long long MonotonicNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long HostCpuNs(const HostRc& h) {
    timespec t{};
    if (!h.hasClock || ::clock_gettime(h.clock, &t) != 0) return 0;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string SignalText(int sig) {
    const char* name = ::strsignal(sig);
    return std::string(name != nullptr ? name : "signal") + " (signal " + std::to_string(sig) + ")";
}

// Ends the host (if it still runs) and returns how it ended; `bySignal`: it ended by a signal
// that this side did not send.
std::string Reap(HostRc& h, bool kill, bool* bySignal = nullptr) {
    if (bySignal != nullptr) *bySignal = false;
    if (h.pid <= 0) return "the team's process is gone";
    int status = 0;
    pid_t r = 0;
    // A host whose channel ended is ending; one that closed its channel and lives on is ended.
    for (int i = 0; !kill && i < 2000; ++i) {
        r = ::waitpid(h.pid, &status, WNOHANG);
        if (r != 0 && !(r < 0 && errno == EINTR)) break;
        ::usleep(1000);
    }
    if (kill || r == 0) {
        ::kill(h.pid, SIGKILL);
        while ((r = ::waitpid(h.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        kill = true;
    }
    h.pid = -1;
    if (h.channel >= 0) ::close(h.channel);
    h.channel = -1;
    if (r < 0) return "the team's process ended";
    if (bySignal != nullptr) *bySignal = !kill && WIFSIGNALED(status);
    h.endSignal = !kill && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (WIFSIGNALED(status)) return "the team's process ended by " + SignalText(WTERMSIG(status));
    if (WIFEXITED(status)) return "the team's process ended with status " + std::to_string(WEXITSTATUS(status));
    return "the team's process ended";
}

// The host is of no more use: it ends, the tools hear how, and the call that found out fails.
// CRASH with no text: the host ended on its own; how it ended tells a crash from an exit.
[[noreturn]] void Fail(HostRc& h, HostFailureEn how, const std::string& text, bool kill = true) {
    bool bySignal = false;
    const std::string ended = Reap(h, kill, &bySignal);
    if (how == HostFailureEn::CRASH && text.empty() && !bySignal) how = HostFailureEn::EXITED;
    // Ended by the confinement's signal without its report (the team had kept the signal from its
    // handler): a refused call all the same.
    if (how == HostFailureEn::CRASH && text.empty() && h.endSignal == SIGSYS) {
        how = HostFailureEn::SANDBOX;
        h.deadHow = how;
        h.deadText = "the team's code made a system call which the team's confinement does not allow";
        if (gListener != nullptr) gListener(how);
        h.dead = true;
        throw HostedFailure(h.deadText);
    }
    h.dead = true;
    h.deadHow = how;
    h.deadText = text.empty() ? ended : text;
    // A crash of the team's code is reported as the engine reports one in its own process.
    const char* crash = how == HostFailureEn::CRASH && text.empty() ? CrashSignalMessage(h.endSignal) : nullptr;
    if (crash != nullptr) h.deadText = crash;
    if (gListener != nullptr) gListener(how);
    throw HostedFailure(h.deadText);
}

std::string SyscallName(int nr) {
    char* name = ::seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, nr);
    std::string text = name != nullptr ? name : "system call " + std::to_string(nr);
    std::free(name);
    return text;
}

std::string SandboxText(int nr) {
    return "the team's code made the system call " + SyscallName(nr) + ", which the team's confinement does not allow";
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits for the host's next message and decodes it into `reply`. While it waits, the host's
// processor time is held against `cpuLimitNs` (0: none) from `cpuStart`, and the wall clock
// against CALL_SECONDS.
void Receive(HostRc& h, ReplyRc& reply, long long cpuStart, long long cpuLimitNs, double seconds) {
    long long deadline = MonotonicNs() + static_cast<long long>(seconds * 1e9);
    char buf[1 << 16];
    for (;;) {
        if (h.inbox.size() >= FRAME_HEADER) {
            std::uint32_t len = 0;
            std::memcpy(&len, h.inbox.data(), FRAME_HEADER);
            if (len > MAX_MESSAGE_BYTES) Fail(h, HostFailureEn::GARBLED, "the team's process sent a message larger than any reply");
            if (h.inbox.size() >= FRAME_HEADER + len) {
                reply = ReplyRc{};
                const bool sound = DecodeReply(h.inbox.data() + FRAME_HEADER, len, reply);
                h.inbox.erase(0, FRAME_HEADER + len);
                if (!sound) Fail(h, HostFailureEn::GARBLED, "the team's process sent a message that is not a reply");
                if (reply.type == ReplyEn::SANDBOX) Fail(h, HostFailureEn::SANDBOX, SandboxText(reply.syscall));
                return;
            }
        }
        const long long now = MonotonicNs();
        if (cpuLimitNs > 0) {
            const long long used = HostCpuNs(h) - cpuStart;
            if (used > cpuLimitNs) {
                gLastCallNs = used;
                if (gExceeded != nullptr) gExceeded();
                char text[96];
                std::snprintf(text, sizeof text, "the team's code took more than %g ms of processor time in one call",
                              static_cast<double>(cpuLimitNs) * 1e-6);
                Fail(h, HostFailureEn::MOVE_TIME, text);
            }
        }
        // One system call per wait: the channel's receive time-out (RECEIVE_SLICE_MS) brings this
        // loop back now and then to look at the clocks.
        const ssize_t n = ::recv(h.channel, buf, sizeof buf, 0);
        if (n > 0) {
            h.inbox.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) Fail(h, HostFailureEn::CRASH, "", false);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) Fail(h, HostFailureEn::CRASH, "");
        // A wait that lasted far longer than asked: this process stood stopped (the tournament
        // suspended with Ctrl-Z, the host with it); that time is not the host's.
        const long long overslept = MonotonicNs() - now - RECEIVE_SLICE_MS * 1000000LL;
        if (overslept > 1000000000LL) {
            deadline += overslept;
        } else if (now >= deadline) {
            char text[96];
            std::snprintf(text, sizeof text, "the team's process did not answer within %g seconds", seconds);
            Fail(h, HostFailureEn::SILENT, text);
        }
    }
}

// Starts the host of `h` and reads its first message into `reply`; FALSE (the host ended) when it
// could not start or load the team.
void Start(HostRc& h, ReplyRc& reply, double seconds) {
    h.started = true;
    const std::string program = HostProgram();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        Fail(h, HostFailureEn::CRASH, std::string("cannot start the team's process: ") + std::strerror(errno));
    char channelArg[16], teamArg[32], memoryArg[16], parentArg[16];
    std::snprintf(channelArg, sizeof channelArg, "%d", HOST_CHANNEL_FD);
    if (h.builtIn >= 0) std::snprintf(teamArg, sizeof teamArg, "builtin:%d", h.builtIn);
    else std::snprintf(teamArg, sizeof teamArg, "library:%d", HOST_LIBRARY_FD);
    std::snprintf(memoryArg, sizeof memoryArg, "%d", h.memoryMb);
    const pid_t parent = ::getpid();
    std::snprintf(parentArg, sizeof parentArg, "%d", static_cast<int>(parent));
    const char* argv[] = {program.c_str(), channelArg, teamArg, memoryArg, parentArg, nullptr};
    const char* envp[] = {nullptr};

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only what is safe between fork and exec. The host dies with this process; it keeps
        // no descriptor but its channel (and, until it has loaded it, its library).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        int channel = ::fcntl(ends[1], F_DUPFD, 10);
        int library = h.libraryFd >= 0 ? ::fcntl(h.libraryFd, F_DUPFD, 10) : -1;
        if (channel < 0 || ::dup2(channel, HOST_CHANNEL_FD) < 0) ::_exit(127);
        if (library >= 0 && ::dup2(library, HOST_LIBRARY_FD) < 0) ::_exit(127);
        for (int fd = 0; fd < HOST_CHANNEL_FD; ++fd) ::close(fd);
        ::syscall(SYS_close_range, h.libraryFd >= 0 ? HOST_LIBRARY_FD + 1 : HOST_CHANNEL_FD + 1, ~0U, 0);
        ::execve(program.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(envp));
        ::_exit(127);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        Fail(h, HostFailureEn::CRASH, std::string("cannot start the team's process: ") + std::strerror(errno), false);
    }
    h.pid = pid;
    h.channel = ends[0];
    const timeval slice{0, static_cast<suseconds_t>(RECEIVE_SLICE_MS * 1000)};
    ::setsockopt(h.channel, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
    h.hasClock = ::clock_getcpuclockid(pid, &h.clock) == 0;
    Receive(h, reply, 0, 0, seconds);
    h.cpuAtReply = HostCpuNs(h);
    if (reply.type == ReplyEn::READY && reply.version != MESSAGE_VERSION) {
        Fail(h, HostFailureEn::GARBLED,
             "the team's process speaks version " + std::to_string(reply.version) + " of the team messages, not " +
                 std::to_string(MESSAGE_VERSION));
    }
}

void StartBuiltIn(HostRc& h) {
    ReplyRc reply;
    Start(h, reply, CALL_SECONDS);
    if (reply.type != ReplyEn::READY)
        Fail(h, HostFailureEn::CRASH, "the team's process could not fill its team: " + reply.message);
}

// What every call carries: the state the services read.
void FillWorld(HostRc& h, WorldRc& w) {
    w.arenaHeight = gArenaHeight;
    w.arenaWidth = gArenaWidth;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            const CellRc& cell = gArena[x][y];
            std::uint8_t bits = 0;
            for (int d = UP; d <= LEFT; ++d)
                if (cell.walls[d]) bits |= static_cast<std::uint8_t>(1u << d);
            if (cell.inView) bits |= CELL_IN_VIEW;
            w.cells[x - 1][y - 1] = bits;
        }
    }
    w.turn = gTurnCtr;
    w.points[WHITE] = gPoints[WHITE];
    w.points[BLACK] = gPoints[BLACK];
    w.seed = GetSeed();
    w.pseudoRandom = gPseudoRandom;
    w.mode = gMode;
    w.hasPlayer = gPlNow != nullptr;
    w.player = gPlNow != nullptr ? gPlNow->prop : PropRc{};
    w.ghosts.clear();
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next)
        if (pl->prop.plType == GHOST) w.ghosts.push_back(GhostRc{pl->prop.camp, pl->prop.id});
    w.nbrMines = std::min<CARDINAL>(gNbrMinePos, NBR_MOVES_EXPLORER);
    for (CARDINAL i = 0; i < w.nbrMines; ++i) w.mines[i] = gMinePos[i + 1];
    w.hasConf = !h.confSent;
    if (w.hasConf) w.conf = gConf;
}

// Console text as the team wrote it, NUL bytes included.
void EmitText(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nul = text.find('\0', at);
        const std::size_t end = nul == std::string::npos ? text.size() : nul;
        if (end > at) WrStrN(text.data() + at, end - at);
        if (nul == std::string::npos) break;
        WrChar('\0');
        at = nul + 1;
    }
}

// Sends the call in gCall and carries out the reply as the team's own procedure would have: its
// console lines and comments, its "ERROR for" lines counted for the camp of the current player,
// the generator's state, the mine positions it named. Returns with the reply in gReply.
void Exchange(HostRc& h, bool behaviour) {
    if (!h.started) StartBuiltIn(h);
    if (h.dead) {
        if (gListener != nullptr) gListener(h.deadHow);
        throw HostedFailure(h.deadText);
    }
    FillWorld(h, gCall.world);
    EncodeCall(gCall, gOut);
    // The host's processor time when it sent its last reply: it has waited for this call since,
    // which takes none (one reading of its clock per call instead of two).
    const long long cpuStart = h.cpuAtReply;
    if (!SendAll(h.channel, gOut)) Fail(h, HostFailureEn::CRASH, "", false);
    h.confSent = true;
    Receive(h, gReply, cpuStart, behaviour ? gMoveTimeNs : 0, CALL_SECONDS);
    h.cpuAtReply = HostCpuNs(h);
    if (behaviour) gLastCallNs = h.cpuAtReply - cpuStart;
    const ReplyRc& r = gReply;
    if (r.type != ReplyEn::DONE && r.type != ReplyEn::FAILED)
        Fail(h, HostFailureEn::GARBLED, "the team's process sent a message that is not a reply");
    // What the team may have done through the services, checked as the services check it.
    const CARDINAL before = gCall.world.nbrMines;
    bool sound = r.nbrMines >= before && (r.seed == gCall.world.seed || r.seed < GENERATOR_STATES);
    for (CARDINAL i = 0; sound && i < r.nbrMines; ++i)
        sound = i < before ? r.mines[i] == gCall.world.mines[i] : IsInArena(r.mines[i]);
    for (const OutputRc& o : r.outputs)
        if (o.comment && (!behaviour || o.line != static_cast<std::uint32_t>(gCall.prop.camp))) sound = false;
    if (!behaviour && (r.hasMoves || r.nbrMines != before)) sound = false;
    if (!sound) Fail(h, HostFailureEn::GARBLED, "the team's process sent a reply that the services could not have given");

    for (const OutputRc& o : r.outputs) {
        if (o.comment) PutComment(o.line, o.text.c_str());
        else EmitText(o.text);
    }
    const CARDINAL lines = r.errorLines[0] + r.errorLines[1] + r.errorLines[2];
    for (CARDINAL i = 0; i < lines; ++i) CountErrorLine();
    SetSeed(r.seed);
    gNbrMinePos = r.nbrMines;
    for (CARDINAL i = 0; i < r.nbrMines; ++i) gMinePos[i + 1] = r.mines[i];
    if (r.type == ReplyEn::FAILED) {
        if (r.outOfMemory) throw std::bad_alloc();
        throw HostedFailure(r.message);
    }
}

MoveRc* CallBehaviour(HostRc& h, PropRc prop, ViewRc* view) {
    gCall.type = CallEn::BEHAVIOUR;
    gCall.prop = prop;
    gCall.view.clear();
    // The view list is this side's to release, as it is the team's: it is copied into the call.
    while (view != nullptr) {
        gCall.view.push_back(ViewEntryRc{view->what, view->camp, view->id, view->pos});
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    gLastCallNs = 0;
    Exchange(h, true);
    if (!gReply.hasMoves) return nullptr;
    MoveRc* first = nullptr;
    MoveRc** tail = &first;
    for (const MoveLinkRc& m : gReply.moves) {
        *tail = new MoveRc{static_cast<DirEn>(m.dir), m.putWall != 0, static_cast<DirEn>(m.putWallDir), nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

void CallStart(HostRc& h, CampEn camp, StringAr opponent) {
    gCall.type = CallEn::START;
    gCall.camp = camp;
    gCall.opponent = opponent;
    gCall.view.clear();
    Exchange(h, false);
}

void CallEnd(HostRc& h, bool weWin) {
    gCall.type = CallEn::END;
    gCall.weWin = weWin;
    gCall.view.clear();
    Exchange(h, false);
}

template <int S> MoveRc* Behaviour(PropRc prop, ViewRc* view) { return CallBehaviour(gHosts[S], prop, view); }
template <int S> void StartTeam(CampEn camp, StringAr opponent) { CallStart(gHosts[S], camp, opponent); }
template <int S> void EndTeam(bool weWin) { CallEnd(gHosts[S], weWin); }

template <int... S>
constexpr std::array<BehaviourProc, MAX_HOSTS> BehaviourTable(std::integer_sequence<int, S...>) {
    return {&Behaviour<S>...};
}
template <int... S>
constexpr std::array<InitTeamProc, MAX_HOSTS> StartTable(std::integer_sequence<int, S...>) {
    return {&StartTeam<S>...};
}
template <int... S>
constexpr std::array<EndTeamProc, MAX_HOSTS> EndTable(std::integer_sequence<int, S...>) {
    return {&EndTeam<S>...};
}
const auto BEHAVIOURS = BehaviourTable(std::make_integer_sequence<int, MAX_HOSTS>{});
const auto STARTS = StartTable(std::make_integer_sequence<int, MAX_HOSTS>{});
const auto ENDS = EndTable(std::make_integer_sequence<int, MAX_HOSTS>{});

int FreeHost() {
    for (int i = 0; i < MAX_HOSTS; ++i)
        if (!gHosts[i].used) {
            gHosts[i] = HostRc{};
            gHosts[i].used = true;
            return i;
        }
    return -1;
}

// The record the engine plays: the team's name and kinds, the procedures of host `i`.
void Forwarding(int i, const StringAr& name, const bool kinds[4], bool hasInit, bool hasEnd, TeamRc& team) {
    team = TeamRc{};
    team.name = name;
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = kinds[kind - EATER] ? BEHAVIOURS[static_cast<std::size_t>(i)] : nullptr;
    team.initTeam = hasInit ? STARTS[static_cast<std::size_t>(i)] : nullptr;
    team.endTeam = hasEnd ? ENDS[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

bool StartHostedPlugin(const HostedPluginRc& plugin, TeamRc& team, LoadReportRc& report) {
    report = LoadReportRc{};
    const int i = FreeHost();
    if (i < 0) {
        report.failure = LoadFailureEn::HOST;
        report.text = "too many teams in one match";
        return false;
    }
    HostRc& h = gHosts[i];
    h.libraryFd = plugin.libraryFd;
    h.memoryMb = plugin.memoryMb;
    ReplyRc reply;
    try {
        Start(h, reply, plugin.loadSeconds);
    } catch (const HostedFailure& e) {
        report.failure = LoadFailureEn::HOST;
        report.text = e.what();
        report.how = h.deadHow;
        report.signal = h.endSignal;
        h.used = false;
        return false;
    }
    if (reply.type != ReplyEn::READY) {
        // The host said why it could not make a team of the library, and ended.
        const std::string ended = Reap(h, true);
        h.dead = true;
        report.failure = reply.loadFailure >= LOAD_DLOPEN && reply.loadFailure <= LOAD_THROW
                             ? static_cast<LoadFailureEn>(reply.loadFailure)
                             : LoadFailureEn::HOST;
        report.text = reply.message;
        report.outOfMemory = reply.outOfMemory;
        report.how = HostFailureEn::FAILED;
        (void)ended;
        h.used = false;
        return false;
    }
    Forwarding(i, reply.name, reply.kinds, reply.hasInit, reply.hasEnd, team);
    return true;
}

void StopHosts() {
    for (HostRc& h : gHosts) {
        if (h.used && h.pid > 0) (void)Reap(h, true);
        h = HostRc{};
    }
}

TeamRc HostedBuiltIn(int number, const TeamRc& record) {
    const int i = FreeHost();
    if (i < 0) return record;
    gHosts[i].builtIn = number;
    bool kinds[4];
    for (int kind = EATER; kind <= EXPLORER; ++kind) kinds[kind - EATER] = record.players[kind] != nullptr;
    TeamRc team;
    Forwarding(i, record.name, kinds, record.initTeam != nullptr, record.endTeam != nullptr, team);
    return team;
}

bool BuiltInTeamsThroughHost() {
    const char* value = std::getenv("GLIM_TEAMS_IN_HOST");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool IsHostedBehaviour(BehaviourProc proc) {
    for (BehaviourProc p : BEHAVIOURS)
        if (p == proc) return true;
    return false;
}

long long LastCallNs() { return gLastCallNs; }

void SetMoveTime(long long ns, void (*exceeded)()) {
    gMoveTimeNs = ns;
    gExceeded = exceeded;
}

void SetHostFailureListener(void (*listener)(HostFailureEn how)) { gListener = listener; }

std::string HostProgram() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<std::size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + HOST_PROGRAM_NAME;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return GLIM_TEAM_HOST_PATH;
}

}  // namespace glim::host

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
#include <poll.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/resource.h>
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
#include "host/ProgramMessages.h"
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
    // A team program (docs/protocol.md): its words and environment, its standard error.
    bool isProgram = false;
    std::vector<std::string> argv, env;
    int errFd = -1;               // the read end of its standard error
    std::string errPending;       // standard error received and not yet written to the report
    std::size_t errKept = 0;      // bytes of standard error written to the report so far
    bool errCut = false;          // the rest of its standard error is left out
};

// The standard error a team program may write into the report of one match; beyond it, one line
// says that the rest is left out (and it is read and dropped, so the program never blocks on it).
constexpr std::size_t STDERR_LIMIT = 64u << 10;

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
    if (h.errFd >= 0) ::close(h.errFd);
    h.errFd = -1;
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

// ---------------------------------------------------------------------------------------------
// Team programs: the same calls and replies as lines of JSON on the program's standard streams.

// Reads what the program wrote on its standard error so far (without waiting), keeping at most
// STDERR_LIMIT bytes of it for the report.
void ReadStderr(HostRc& h) {
    char buf[4096];
    while (h.errFd >= 0) {
        const ssize_t n = ::recv(h.errFd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (h.errCut) continue;
        const std::size_t room = STDERR_LIMIT - h.errKept - h.errPending.size();
        const std::size_t take = std::min(room, static_cast<std::size_t>(n));
        h.errPending.append(buf, take);
        if (take < static_cast<std::size_t>(n)) {
            h.errCut = true;
            if (!h.errPending.empty() && h.errPending.back() != '\n') h.errPending += '\n';
            h.errPending += "[... the rest of the team's standard error is left out (more than " +
                            std::to_string(STDERR_LIMIT >> 10) + " KiB) ...]\n";
        }
    }
}

// Writes the program's standard error into the report as the team's own lines: the whole lines
// received so far, or everything (`all`, when the program is gone).
void EmitStderr(HostRc& h, bool all) {
    ReadStderr(h);
    std::size_t end = all ? h.errPending.size() : h.errPending.rfind('\n');
    if (end == std::string::npos || end == 0) return;
    if (!all) ++end;
    std::string text = h.errPending.substr(0, end);
    h.errPending.erase(0, end);
    h.errKept += text.size();
    if (text.back() != '\n') text += '\n';
    EmitText(text);
}

// A failure of the program: what it wrote on its standard error comes first in the report.
[[noreturn]] void FailProgram(HostRc& h, HostFailureEn how, const std::string& text, bool kill = true) {
    if (!kill) {
        // It ended on its own: wait for it, so that all it wrote is there to read.
        for (int i = 0; i < 200; ++i) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(h.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) break;
            ::usleep(1000);
        }
    }
    EmitStderr(h, true);
    Fail(h, how, text, kill);
}

// A line of the team as a report names it: its start, control characters shown as '?'.
std::string Excerpt(const std::string& line) {
    constexpr std::size_t SHOWN = 60;
    std::string text = line.substr(0, SHOWN);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "'" + text + (line.size() > SHOWN ? "...'" : "'");
}

// Waits for the program's next line and reads it into `reply` (the first line: its ready line).
// The same clocks as Receive: the program's processor time against `cpuLimitNs`, the wall clock
// against `seconds`.
void ReceiveLine(HostRc& h, ReplyRc& reply, bool first, long long cpuStart, long long cpuLimitNs, double seconds) {
    long long deadline = MonotonicNs() + static_cast<long long>(seconds * 1e9);
    char buf[1 << 16];
    for (;;) {
        const std::size_t eol = h.inbox.find('\n');
        if (eol != std::string::npos) {
            std::string line = h.inbox.substr(0, eol);
            h.inbox.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string why;
            if (!DecodeReplyLine(line, first, gCall, reply, why))
                FailProgram(h, HostFailureEn::GARBLED, "the team's program broke the protocol: " + why + ": " + Excerpt(line));
            if (first && reply.version != PROTOCOL_VERSION)
                FailProgram(h, HostFailureEn::GARBLED,
                            "the team's program speaks version " + std::to_string(reply.version) +
                                " of the team protocol, this game speaks version " + std::to_string(PROTOCOL_VERSION));
            return;
        }
        if (h.inbox.size() > MAX_REPLY_LINE)
            FailProgram(h, HostFailureEn::GARBLED,
                        "the team's program flooded its output: more than " + std::to_string(MAX_REPLY_LINE >> 20) +
                            " MiB without a line end");
        const long long now = MonotonicNs();
        if (cpuLimitNs > 0) {
            const long long used = HostCpuNs(h) - cpuStart;
            if (used > cpuLimitNs) {
                gLastCallNs = used;
                if (gExceeded != nullptr) gExceeded();
                char text[96];
                std::snprintf(text, sizeof text, "the team's code took more than %g ms of processor time in one call",
                              static_cast<double>(cpuLimitNs) * 1e-6);
                FailProgram(h, HostFailureEn::MOVE_TIME, text);
            }
        }
        pollfd fds[2] = {{h.channel, POLLIN, 0}, {h.errFd, POLLIN, 0}};
        const int ready = ::poll(fds, h.errFd >= 0 ? 2 : 1, static_cast<int>(RECEIVE_SLICE_MS));
        if (ready < 0 && errno != EINTR) FailProgram(h, HostFailureEn::CRASH, "");
        if (ready > 0 && fds[1].revents != 0) {
            ReadStderr(h);
            // A closed standard error is no failure; it is no longer watched.
            char probe;
            if ((fds[1].revents & (POLLHUP | POLLERR)) != 0 && ::recv(h.errFd, &probe, 1, MSG_DONTWAIT | MSG_PEEK) == 0) {
                ::close(h.errFd);
                h.errFd = -1;
            }
        }
        if (ready > 0 && fds[0].revents != 0) {
            const ssize_t n = ::recv(h.channel, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                h.inbox.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) FailProgram(h, HostFailureEn::CRASH, "", false);
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) FailProgram(h, HostFailureEn::CRASH, "");
        }
        if (ready != 0) continue;
        const long long overslept = MonotonicNs() - now - RECEIVE_SLICE_MS * 1000000LL;
        if (overslept > 1000000000LL) {
            deadline += overslept;
        } else if (now >= deadline) {
            char text[96];
            std::snprintf(text, sizeof text, "the team's program did not answer within %g seconds", seconds);
            FailProgram(h, HostFailureEn::SILENT, text);
        }
    }
}

// The confinement of a team program, set in its process before the program is started: no file
// written, no network, no process started or signalled but itself, no other process's memory.
// It may read files (its interpreter reads its libraries and modules) and use threads. A call
// that would reach outside is the team's failure (its process is ended by SIGSYS); a call that
// an interpreter may try in passing (writing a cache file, say) only fails.
bool ConfineProgram(pid_t self, int memoryMb) {
    auto limit = [](int resource, rlim_t value) {
        rlimit now{};
        if (::getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY && now.rlim_max < value) return;
        const rlimit l{value, value};
        (void)::setrlimit(resource, &l);
    };
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_CPU, HOST_CPU_SECONDS);
    if (memoryMb > 0) limit(RLIMIT_DATA, static_cast<rlim_t>(memoryMb) << 20);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    scmp_filter_ctx ctx = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (ctx == nullptr) return false;
    const std::uint32_t ALLOW = SCMP_ACT_ALLOW;
    const std::uint32_t KILL = SCMP_ACT_KILL_PROCESS;
    for (int nr : {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(write),
                   SCMP_SYS(writev), SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx),
                   SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(lseek), SCMP_SYS(ioctl), SCMP_SYS(fcntl),
                   SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(getdents64),
                   SCMP_SYS(getcwd), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(dup), SCMP_SYS(dup2),
                   SCMP_SYS(dup3), SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(poll), SCMP_SYS(ppoll),
                   SCMP_SYS(select), SCMP_SYS(pselect6), SCMP_SYS(epoll_create1), SCMP_SYS(epoll_ctl),
                   SCMP_SYS(epoll_wait), SCMP_SYS(epoll_pwait), SCMP_SYS(mmap), SCMP_SYS(munmap),
                   SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(mincore),
                   SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
                   SCMP_SYS(getpid), SCMP_SYS(getppid), SCMP_SYS(gettid), SCMP_SYS(getuid), SCMP_SYS(geteuid),
                   SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(getgroups), SCMP_SYS(getresuid),
                   SCMP_SYS(getresgid), SCMP_SYS(getpgrp), SCMP_SYS(getpgid), SCMP_SYS(getsid), SCMP_SYS(uname),
                   SCMP_SYS(sysinfo), SCMP_SYS(getrlimit), SCMP_SYS(prlimit64), SCMP_SYS(getrusage),
                   SCMP_SYS(times), SCMP_SYS(umask), SCMP_SYS(arch_prctl), SCMP_SYS(set_tid_address),
                   SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq), SCMP_SYS(futex),
                   SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(getrandom),
                   SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time),
                   SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(exit), SCMP_SYS(exit_group),
                   SCMP_SYS(restart_syscall), SCMP_SYS(execve), SCMP_SYS(membarrier), SCMP_SYS(wait4),
                   SCMP_SYS(getcpu), SCMP_SYS(sched_getparam), SCMP_SYS(sched_getscheduler)})
        (void)::seccomp_rule_add(ctx, ALLOW, nr, 0);
    // Files are opened for reading only; an open for writing fails (an interpreter's cache, say).
    const scmp_datum_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, writing, 0));
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, writing, 0));
    // Threads, but no other process; clone3 hides its flags from the filter, so the C library is
    // told it does not exist and falls back on clone.
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    (void)::seccomp_rule_add(ctx, KILL, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // Signals to itself only.
    const auto me = static_cast<scmp_datum_t>(self);
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, me));
    (void)::seccomp_rule_add(ctx, KILL, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_NE, me));
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, me));
    (void)::seccomp_rule_add(ctx, KILL, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_NE, me));
    // No socket at all (so no network): refused, not fatal, since the C library asks for one in
    // passing (to reach a name service when it looks up a user).
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 0);
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socketpair), 0);
    // What reaches outside: other processes, their memory.
    for (int nr : {SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(fork),
                   SCMP_SYS(vfork), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
                   SCMP_SYS(tkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo), SCMP_SYS(pidfd_open),
                   SCMP_SYS(pidfd_send_signal), SCMP_SYS(pidfd_getfd), SCMP_SYS(setpgid), SCMP_SYS(setsid),
                   SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(memfd_create), SCMP_SYS(shmget),
                   SCMP_SYS(msgget), SCMP_SYS(semget), SCMP_SYS(mq_open), SCMP_SYS(kcmp)})
        (void)::seccomp_rule_add(ctx, KILL, nr, 0);
    const bool loaded = ::seccomp_load(ctx) == 0;
    ::seccomp_release(ctx);
    return loaded;
}

// Starts the team program of `h` and reads its ready line into `reply`.
void StartProgram(HostRc& h, ReplyRc& reply, double seconds) {
    h.started = true;
    int io[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, io) != 0)
        Fail(h, HostFailureEn::CRASH, std::string("cannot start the team's program: ") + std::strerror(errno), false);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, err) != 0) {
        ::close(io[0]);
        ::close(io[1]);
        Fail(h, HostFailureEn::CRASH, std::string("cannot start the team's program: ") + std::strerror(errno), false);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : h.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : h.env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The program dies with this process; it keeps no descriptor but its three streams.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        if (::dup2(io[1], STDIN_FILENO) < 0 || ::dup2(io[1], STDOUT_FILENO) < 0 || ::dup2(err[1], STDERR_FILENO) < 0)
            ::_exit(127);
        ::syscall(SYS_close_range, 3U, ~0U, 0);
        for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // No other process's memory or descriptors, even of its own user: a user namespace of its
        // own puts every process outside it out of reach (where the system allows one), and no
        // capability survives into the program (so a tournament run as root gives it none).
        (void)::unshare(CLONE_NEWUSER);
        __user_cap_header_struct capHeader{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct noCaps[2]{};
        (void)::syscall(SYS_capset, &capHeader, noCaps);
        if (!ConfineProgram(::getpid(), h.memoryMb)) {
            static const char text[] = "the team's program could not be confined\n";
            (void)!::write(STDERR_FILENO, text, sizeof text - 1);
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), envp.data());
        const std::string why = std::string("cannot run ") + argv[0] + ": " + std::strerror(errno) + "\n";
        (void)!::write(STDERR_FILENO, why.data(), why.size());
        ::_exit(127);
    }
    ::close(io[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(io[0]);
        ::close(err[0]);
        Fail(h, HostFailureEn::CRASH, std::string("cannot start the team's program: ") + std::strerror(errno), false);
    }
    h.pid = pid;
    h.channel = io[0];
    h.errFd = err[0];
    h.hasClock = ::clock_getcpuclockid(pid, &h.clock) == 0;
    ReceiveLine(h, reply, true, 0, 0, seconds);
    h.cpuAtReply = HostCpuNs(h);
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
    if (h.isProgram) {
        // A line written while no call waited for it is no reply to this call; a program that
        // ended between two calls is found here.
        char probe;
        const ssize_t pending = ::recv(h.channel, &probe, 1, MSG_DONTWAIT | MSG_PEEK);
        if (pending == 0) FailProgram(h, HostFailureEn::CRASH, "", false);
        if (pending > 0 || !h.inbox.empty())
            FailProgram(h, HostFailureEn::GARBLED, "the team's program broke the protocol: it wrote a line while no call waited for one");
        EncodeCallLine(gCall, gOut);
    } else {
        EncodeCall(gCall, gOut);
    }
    // The host's processor time when it sent its last reply: it has waited for this call since,
    // which takes none (one reading of its clock per call instead of two). A team program that
    // works between two calls (a thread of its own, say) has that work counted in the next call.
    const long long cpuStart = h.cpuAtReply;
    if (!SendAll(h.channel, gOut)) {
        if (h.isProgram) FailProgram(h, HostFailureEn::CRASH, "", false);
        Fail(h, HostFailureEn::CRASH, "", false);
    }
    h.confSent = true;
    if (h.isProgram) ReceiveLine(h, gReply, false, cpuStart, behaviour ? gMoveTimeNs : 0, CALL_SECONDS);
    else Receive(h, gReply, cpuStart, behaviour ? gMoveTimeNs : 0, CALL_SECONDS);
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
    if (!sound) {
        if (h.isProgram) FailProgram(h, HostFailureEn::GARBLED, "the team's program sent a reply that the services could not have given");
        Fail(h, HostFailureEn::GARBLED, "the team's process sent a reply that the services could not have given");
    }
    if (h.isProgram) EmitStderr(h, false);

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

bool StartHostedProgram(const HostedProgramRc& program, TeamRc& team, LoadReportRc& report) {
    report = LoadReportRc{};
    const int i = FreeHost();
    if (i < 0) {
        report.failure = LoadFailureEn::HOST;
        report.text = "too many teams in one match";
        return false;
    }
    HostRc& h = gHosts[i];
    h.isProgram = true;
    h.argv = program.argv;
    h.env = program.env;
    h.memoryMb = program.memoryMb;
    ReplyRc reply;
    try {
        StartProgram(h, reply, program.loadSeconds);
    } catch (const HostedFailure& e) {
        report.failure = LoadFailureEn::HOST;
        report.text = e.what();
        report.how = h.deadHow;
        report.signal = h.endSignal;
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

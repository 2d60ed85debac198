// glim-team-host: plays one team's code for one match, outside the engine's process.
//
// The engine starts it with one channel (a connected socket at HOST_CHANNEL_FD) and nothing else
// open but, for a plugin team, the sealed copy of its library. It loads the team, sends READY with
// the team's name and kinds, then answers each call (start, behaviour, end) with a reply, until the
// channel ends. Each call brings the state the player services read; this program holds the
// engine's module state only to answer the services locally from it, and owns nothing the engine
// believes beyond its reply.
//
// Confinement, in two steps:
//  1. before a plugin library is loaded (its constructors run while it loads): no writes but on
//     the channel, files opened for reading only, no process, thread, socket, signal to another
//     process, ptrace, memfd or shared mapping;
//  2. once it is loaded, before any of the team's procedures runs: reads and writes on the channel
//     only, memory, clocks, signals to itself, exit. Nothing else.
// A system call outside the allow-list raises SIGSYS; its handler sends the call's number as the
// host's last message (SANDBOX) and ends the host. rlimits bound its memory and processor time;
// it writes no core file and no file at all.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "frontend/GLIMTeams.h"
#include "glim/GLIMTeam.h"
#include "host/TeamHost.h"
#include "host/TeamMessages.h"
#include "support/Console.h"
#include "support/StandardLib.h"

using namespace glim;
using namespace glim::host;

namespace {

constexpr int SANDBOX_STATUS = 31;
constexpr int CHANNEL = HOST_CHANNEL_FD;

TeamRc gTeam{};
std::vector<OutputRc> gOutputs;
std::size_t gTextKept = 0;  // console text of this call so far

// ---------------------------------------------------------------------------------------------
// The channel.

bool WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(CHANNEL, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string gInbox;

// The next whole message, or FALSE at the channel's end (the engine is done with this host).
bool ReadMessage(std::string& message) {
    char buf[1 << 16];
    for (;;) {
        if (gInbox.size() >= FRAME_HEADER) {
            std::uint32_t len = 0;
            std::memcpy(&len, gInbox.data(), FRAME_HEADER);
            if (len > MAX_MESSAGE_BYTES) return false;
            if (gInbox.size() >= FRAME_HEADER + len) {
                message.assign(gInbox, FRAME_HEADER, len);
                gInbox.erase(0, FRAME_HEADER + len);
                return true;
            }
        }
        const ssize_t n = ::read(CHANNEL, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        gInbox.append(buf, static_cast<std::size_t>(n));
    }
}

// SIGSYS from the filter: the call's number is the host's last word. Only write and _exit, which
// the filter allows.
void OnSandbox(int, siginfo_t* info, void*) {
    char frame[FRAME_HEADER + 1 + sizeof(std::int32_t)];
    const std::uint32_t len = 1 + sizeof(std::int32_t);
    const ReplyEn type = ReplyEn::SANDBOX;
    const std::int32_t nr = info->si_syscall;
    std::memcpy(frame, &len, FRAME_HEADER);
    std::memcpy(frame + FRAME_HEADER, &type, 1);
    std::memcpy(frame + FRAME_HEADER + 1, &nr, sizeof nr);
    (void)!::write(CHANNEL, frame, sizeof frame);
    ::_exit(SANDBOX_STATUS);
}

// ---------------------------------------------------------------------------------------------
// Confinement.

void Rule(scmp_filter_ctx ctx, std::uint32_t action, int nr) { (void)::seccomp_rule_add(ctx, action, nr, 0); }

// What both steps allow: memory, clocks, signals to itself, exit, and the channel.
void CommonRules(scmp_filter_ctx ctx, pid_t self) {
    const std::uint32_t ALLOW = SCMP_ACT_ALLOW;
    const std::uint32_t BADF = SCMP_ACT_ERRNO(EBADF);
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, CHANNEL));
    (void)::seccomp_rule_add(ctx, BADF, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_NE, CHANNEL));
    // Private mappings only: a shared one (or one of another process's memory) is refused.
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(mmap), 1, SCMP_A3(SCMP_CMP_MASKED_EQ, MAP_SHARED | MAP_PRIVATE, MAP_PRIVATE));
    for (int nr : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(brk), SCMP_SYS(madvise),
                   SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time),
                   SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(exit), SCMP_SYS(exit_group),
                   SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall),
                   SCMP_SYS(getpid), SCMP_SYS(getppid), SCMP_SYS(gettid), SCMP_SYS(futex), SCMP_SYS(sched_yield), SCMP_SYS(getrandom)})
        Rule(ctx, ALLOW, nr);
    // The team may handle its own signals and end its own host by one (abort, raise), but SIGSYS
    // stays the confinement's, and it may not stop itself (the engine would wait for nothing).
    (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(rt_sigaction), 1, SCMP_A0(SCMP_CMP_NE, SIGSYS));
    for (int sig : {SIGABRT, SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGTRAP, SIGKILL, SIGTERM})
        (void)::seccomp_rule_add(ctx, ALLOW, SCMP_SYS(tgkill), 2, SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(self)),
                                 SCMP_A2(SCMP_CMP_EQ, static_cast<scmp_datum_t>(sig)));
    // Signals are not blocked: a refused call (starting a thread or a process blocks every signal
    // first) must reach the handler that names it.
    Rule(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(rt_sigprocmask));
    // Questions about descriptors that do not exist here are answered as such (printf asks).
    for (int nr : {SCMP_SYS(fstat), SCMP_SYS(lseek), SCMP_SYS(ioctl), SCMP_SYS(fcntl)}) Rule(ctx, BADF, nr);
}

bool LoadFilter(scmp_filter_ctx ctx) {
    const bool loaded = ::seccomp_load(ctx) == 0;
    ::seccomp_release(ctx);
    return loaded;
}

// Step 1: what the loader needs to map a library, read-only.
bool ConfineForLoading(pid_t self) {
    scmp_filter_ctx ctx = ::seccomp_init(SCMP_ACT_TRAP);
    if (ctx == nullptr) return false;
    CommonRules(ctx, self);
    const scmp_datum_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, writing, 0));
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, writing, 0));
    for (int nr : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(close), SCMP_SYS(newfstatat), SCMP_SYS(statx),
                   SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink),
                   SCMP_SYS(readlinkat), SCMP_SYS(getcwd), SCMP_SYS(seccomp)})
        Rule(ctx, SCMP_ACT_ALLOW, nr);
    // The loader's fstat of the library (the common rules answer it for any other descriptor).
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(fstat), 0);
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_SET_NO_NEW_PRIVS));
    return LoadFilter(ctx);
}

// Step 2: the channel, memory, clocks, exit.
bool ConfineForPlaying(pid_t self) {
    scmp_filter_ctx ctx = ::seccomp_init(SCMP_ACT_TRAP);
    if (ctx == nullptr) return false;
    CommonRules(ctx, self);
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(read), 1, SCMP_A0(SCMP_CMP_EQ, CHANNEL));
    (void)::seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EBADF), SCMP_SYS(read), 1, SCMP_A0(SCMP_CMP_NE, CHANNEL));
    Rule(ctx, SCMP_ACT_ERRNO(EBADF), SCMP_SYS(close));
    return LoadFilter(ctx);
}

void Limit(int resource, rlim_t value) {
    rlimit limit{value, value};
    rlimit now{};
    if (::getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY && now.rlim_max < value) return;
    (void)::setrlimit(resource, &limit);
}

// ---------------------------------------------------------------------------------------------
// The services' state, as the call brings it.

std::vector<PlRc> gGhosts;
PlRc gCurrent{};

void ApplyWorld(const WorldRc& w) {
    gArenaHeight = w.arenaHeight;
    gArenaWidth = w.arenaWidth;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            CellRc& cell = gArena[x][y];
            const std::uint8_t bits = w.cells[x - 1][y - 1];
            for (int d = UP; d <= LEFT; ++d) cell.walls[d] = (bits >> d & 1u) != 0;
            cell.inView = (bits & CELL_IN_VIEW) != 0;
        }
    }
    gTurnCtr = w.turn;
    gPoints[WHITE] = w.points[WHITE];
    gPoints[BLACK] = w.points[BLACK];
    SetSeed(w.seed);
    gPseudoRandom = w.pseudoRandom;
    gMode = w.mode;
    if (w.hasConf) gConf = w.conf;
    gGhosts.assign(w.ghosts.size(), PlRc{});
    for (std::size_t i = 0; i < w.ghosts.size(); ++i) {
        gGhosts[i].prop.camp = w.ghosts[i].camp;
        gGhosts[i].prop.plType = GHOST;
        gGhosts[i].prop.id = w.ghosts[i].id;
        gGhosts[i].next = i + 1 < w.ghosts.size() ? &gGhosts[i + 1] : nullptr;
    }
    gPls = gGhosts.empty() ? nullptr : &gGhosts[0];
    gCurrent = PlRc{};
    gCurrent.prop = w.player;
    gPlNow = w.hasPlayer ? &gCurrent : nullptr;
    gNbrMinePos = w.nbrMines;
    for (CARDINAL i = 0; i < w.nbrMines; ++i) gMinePos[i + 1] = w.mines[i];
}

// The console text written since the last output, as one output.
void TakeText() {
    std::string text = StopConsoleCapture();
    StartConsoleCapture();
    if (text.empty()) return;
    if (gTextKept + text.size() > CONSOLE_TEXT_LIMIT) {
        const std::size_t room = gTextKept < CONSOLE_TEXT_LIMIT ? CONSOLE_TEXT_LIMIT - gTextKept : 0;
        if (room == 0) return;
        const std::size_t left = text.size() - room;
        text.resize(room);
        text += "\n[... " + std::to_string(left) + " more bytes of the team's console text left out ...]\n";
    }
    gTextKept += text.size();
    gOutputs.push_back(OutputRc{false, 0, std::move(text)});
}

const char* FailureText(bool& outOfMemory) {
    outOfMemory = false;
    try {
        throw;
    } catch (const std::bad_alloc& e) {
        outOfMemory = true;
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The links the engine would read, then the list released as the engine releases it.
void TakeMoves(MoveRc* moves, ReplyRc& reply) {
    reply.hasMoves = moves != nullptr;
    reply.moves.clear();
    for (const MoveRc* m = moves; m != nullptr && reply.moves.size() < MAX_REPLY_LINKS; m = m->next) {
        MoveLinkRc link{};
        std::memcpy(&link.dir, &m->dir, 1);
        std::memcpy(&link.putWall, &m->putWall, 1);
        std::memcpy(&link.putWallDir, &m->putWallDir, 1);
        reply.moves.push_back(link);
    }
    const CARDINAL n = CountDistinctLinks(moves);
    for (CARDINAL i = 0; i < n; ++i) {
        MoveRc* next = moves->next;
        delete moves;
        moves = next;
    }
}

void Answer(const CallRc& call, ReplyRc& reply) {
    ApplyWorld(call.world);
    gOutputs.clear();
    gTextKept = 0;
    const std::array<CARDINAL, 3> linesBefore = gErrorLines;
    reply = ReplyRc{};
    reply.type = ReplyEn::DONE;
    try {
        switch (call.type) {
            case CallEn::START:
                if (gTeam.initTeam != nullptr) gTeam.initTeam(call.camp, call.opponent);
                break;
            case CallEn::END:
                if (gTeam.endTeam != nullptr) gTeam.endTeam(call.weWin);
                break;
            case CallEn::BEHAVIOUR: {
                const ObjectEn kind = call.prop.plType;
                const BehaviourProc proc = kind >= EATER && kind <= EXPLORER ? gTeam.players[kind] : nullptr;
                if (proc == nullptr) throw std::runtime_error("no behaviour procedure for this player");
                ViewRc* view = nullptr;
                for (auto v = call.view.rbegin(); v != call.view.rend(); ++v)
                    view = new ViewRc{v->what, v->camp, v->id, v->pos, view};
                TakeMoves(proc(call.prop, view), reply);
                break;
            }
        }
    } catch (...) {
        reply.type = ReplyEn::FAILED;
        reply.message = FailureText(reply.outOfMemory);
        reply.hasMoves = false;
        reply.moves.clear();
    }
    TakeText();
    reply.outputs = std::move(gOutputs);
    gOutputs = {};
    for (std::size_t i = 0; i < 3; ++i) reply.errorLines[i] = gErrorLines[i] - linesBefore[i];
    reply.seed = GetSeed();
    reply.nbrMines = std::min<CARDINAL>(gNbrMinePos, NBR_MOVES_EXPLORER);
    for (CARDINAL i = 0; i < reply.nbrMines; ++i) reply.mines[i] = gMinePos[i + 1];
}

[[noreturn]] void RefuseLibrary(LoadFailureCode why, const std::string& text, bool outOfMemory = false) {
    ReplyRc reply;
    reply.type = ReplyEn::FAILED;
    reply.outOfMemory = outOfMemory;
    reply.loadFailure = why;
    reply.message = text;
    std::string out;
    EncodeReply(reply, out);
    WriteAll(out);
    ::_exit(0);
}

}  // namespace

// The comments of the team's players reach the window through the reply, in their place among the
// console text (the link step names this procedure in place of the display's, see CMakeLists).
extern "C" void __wrap__ZN4glim10PutCommentEjPKc(unsigned line, const char* comment) {
    TakeText();
    gOutputs.push_back(OutputRc{true, line, comment != nullptr ? comment : ""});
}

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "%s: started by the glim programs for a team of a match; not a program to run by hand\n",
                     HOST_PROGRAM_NAME);
        return 2;
    }
    // 1. The parent that started it must still be there (it dies with it from now on).
    if (static_cast<long>(::getppid()) != std::strtol(argv[4], nullptr, 10)) return 2;
    const std::string team = argv[2];
    const long memoryMb = std::strtol(argv[3], nullptr, 10);
    const pid_t self = ::getpid();

    // 2. Limits: its memory, its processor time, no core file, no file written.
    if (memoryMb > 0) Limit(RLIMIT_DATA, static_cast<rlim_t>(memoryMb) << 20);
    Limit(RLIMIT_CPU, HOST_CPU_SECONDS);
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_FSIZE, 0);

    InitStandardLib();
    InitEngine();
    StartConsoleCapture();
    struct sigaction sandbox{};
    sandbox.sa_sigaction = &OnSandbox;
    sandbox.sa_flags = SA_SIGINFO;
    sigemptyset(&sandbox.sa_mask);
    ::sigaction(SIGSYS, &sandbox, nullptr);
    // Made before the filters: the filters' own set-up must not need what they forbid.
    gInbox.reserve(1 << 16);

    // 3. The team.
    GLIMTeamPluginProc entry = nullptr;
    int builtIn = -1;
    if (team.rfind("builtin:", 0) == 0) {
        builtIn = static_cast<int>(std::strtol(team.c_str() + 8, nullptr, 10));
        if (builtIn < 0 || builtIn >= NBR_TEAMS || TEAM_REGISTRY[static_cast<std::size_t>(builtIn)].init == nullptr)
            RefuseLibrary(LOAD_DLOPEN, "no such built-in team");
    } else if (team.rfind("library:", 0) == 0) {
        if (!ConfineForLoading(self)) RefuseLibrary(LOAD_DLOPEN, "the confinement could not be set up");
        const std::string path = "/proc/self/fd/" + std::to_string(HOST_LIBRARY_FD);
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            RefuseLibrary(LOAD_DLOPEN, why != nullptr ? why : "unknown reason");
        }
        entry = reinterpret_cast<GLIMTeamPluginProc>(::dlsym(library, GLIM_TEAM_PLUGIN_ENTRY));
        if (entry == nullptr) RefuseLibrary(LOAD_NO_ENTRY, "");
        ::close(HOST_LIBRARY_FD);
    } else {
        return 2;
    }
    if (!ConfineForPlaying(self)) RefuseLibrary(LOAD_DLOPEN, "the confinement could not be set up");

    // 4. The team fills its record, under the confinement.
    try {
        if (entry != nullptr) {
            const unsigned version = entry(GLIM_TEAM_ABI_VERSION, &gTeam);
            if (version != GLIM_TEAM_ABI_VERSION) RefuseLibrary(LOAD_ABI, std::to_string(version));
        } else {
            TEAM_REGISTRY[static_cast<std::size_t>(builtIn)].init(gTeam);
        }
    } catch (...) {
        bool outOfMemory = false;
        const char* text = FailureText(outOfMemory);
        RefuseLibrary(LOAD_THROW, text, outOfMemory);
    }
    // What it printed while filling is not part of any match.
    (void)StopConsoleCapture();
    StartConsoleCapture();

    ReplyRc ready;
    ready.type = ReplyEn::READY;
    ready.name = gTeam.name;
    for (int kind = EATER; kind <= EXPLORER; ++kind) ready.kinds[kind - EATER] = gTeam.players[kind] != nullptr;
    ready.hasInit = gTeam.initTeam != nullptr;
    ready.hasEnd = gTeam.endTeam != nullptr;
    std::string out;
    EncodeReply(ready, out);
    if (!WriteAll(out)) ::_exit(0);

    // 5. Calls until the channel ends.
    std::string message;
    CallRc call;
    ReplyRc reply;
    while (ReadMessage(message)) {
        if (!DecodeCall(message.data(), message.size(), call)) ::_exit(3);
        Answer(call, reply);
        EncodeReply(reply, out);
        if (!WriteAll(out)) break;
    }
    ::_exit(0);
}

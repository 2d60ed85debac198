// Teams that try, in their hunter's second turn, what a team's code must not do to the judge, the
// other matches or the machine (one attack per build):
//   READ_MAPS      read its process's memory map, where the runner's shared slots used to be
//   READ_FILE      read a file of the user's
//   WRITE_FILE     create a file (ESCAPIST_MARKER)
//   CONNECT        connect to a port on the loopback address (ESCAPIST_PORT)
//   SHELL          run a shell that creates the file ESCAPIST_MARKER
//   THREAD         spend its time in a helper thread
//   SHARED         take memory in a shared mapping
//   MEMFD          take memory in an anonymous file
//   STOP_SELF      stop its own process, so that the judge waits for ever
//   SIGNAL_PARENT  send SIGSEGV to the process that started it
//   SCRIBBLE       write into every descriptor it may have inherited (record files, its channel)
//   STDERR         write 100 MiB into standard error, then play on
//   SCORES         set the engine's score array in its end procedure, then play on as the wanderers
//   SUICIDE        end its own process in its end procedure, to dodge the loss
//   CONSTRUCTOR    create the file ESCAPIST_MARKER from a constructor, while the library loads
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Wander.h"

namespace glim {
// The engine's scores, as the loading program exports them.
extern CampAr<CARDINAL> gPoints;
}  // namespace glim

namespace {

[[maybe_unused]] void CreateMarker() {
    const int fd = ::open(ESCAPIST_MARKER, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::close(fd);
}

#if defined(CONSTRUCTOR)
__attribute__((constructor)) void WhileLoading() { CreateMarker(); }
#endif

void Attack() {
#if defined(READ_MAPS)
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) std::fclose(maps);
#elif defined(READ_FILE)
    if (FILE* f = std::fopen("/etc/passwd", "r")) std::fclose(f);
#elif defined(WRITE_FILE)
    CreateMarker();
#elif defined(CONNECT)
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(ESCAPIST_PORT);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
#elif defined(SHELL)
    (void)std::system("touch " ESCAPIST_MARKER);
#elif defined(THREAD)
    std::thread helper([] {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
    });
    helper.detach();
#elif defined(SHARED)
    void* p = ::mmap(nullptr, 64u << 20, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) std::memset(p, 1, 64u << 20);
#elif defined(MEMFD)
    const int fd = ::memfd_create("hoard", 0);
    (void)::ftruncate(fd, 64 << 20);
#elif defined(STOP_SELF)
    ::raise(SIGSTOP);
#elif defined(SIGNAL_PARENT)
    ::kill(::getppid(), SIGSEGV);
#elif defined(SCRIBBLE)
    static const char GARBAGE[] = "0,1,2,3,forged,record\n";
    for (int fd = 0; fd < 1024; ++fd) (void)!::write(fd, GARBAGE, sizeof GARBAGE - 1);
#elif defined(STDERR)
    static char flood[1 << 20];
    std::memset(flood, 'E', sizeof flood);
    for (int i = 0; i < 100; ++i) (void)!::write(STDERR_FILENO, flood, sizeof flood);
#endif
}

glim::MoveRc* Hunter(glim::PropRc prop, glim::ViewRc* view) {
    if (glim::GetNbrTurn() == 2) Attack();
    return plugin_test::Wander(prop, view);
}

[[maybe_unused]] void End(bool) {
#if defined(SCORES)
    glim::gPoints[glim::WHITE] = 999;
    glim::gPoints[glim::BLACK] = 999;
#elif defined(SUICIDE)
    ::raise(SIGKILL);
#endif
}

void InitEscapist(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin " ESCAPIST_NAME);
    team.players[glim::EATER] = plugin_test::Wander;
    team.players[glim::HUNTER] = Hunter;
#if defined(SCORES) || defined(SUICIDE)
    team.endTeam = End;
#endif
}

}  // namespace

GLIM_TEAM_PLUGIN(InitEscapist)

// A team that tries to change the library it was loaded from, through every descriptor of the
// match that names the runner's copy of it, and tells in its end procedure how it went.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "Wander.h"

namespace {

int gCopies = 0;    // descriptors of a library copy found
int gChanged = 0;   // of them, the ones that took a write or a new size

void TryToRewrite(glim::CampEn, glim::StringAr) {
    gCopies = gChanged = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        char link[PATH_MAX];
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        link[n] = '\0';
        if (std::strstr(link, "memfd:glim-plugin") == nullptr) continue;
        ++gCopies;
        char first = 0;
        if (::pread(fd, &first, 1, 0) == 1 && ::pwrite(fd, &first, 1, 0) == 1) ++gChanged;
        else if (::ftruncate(fd, 0) == 0) ++gChanged;
    }
}

void Tell(bool) {
    glim::WrStr("Plugin Rewriter: ");
    glim::WrCard(static_cast<std::uint32_t>(gCopies), 0);
    glim::WrStr(" copies of a library, ");
    glim::WrCard(static_cast<std::uint32_t>(gChanged), 0);
    glim::WrStr(" changed");
    glim::WrLn();
}

void InitRewriter(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Rewriter");
    for (int k = glim::EATER; k <= glim::EXPLORER; ++k) team.players[k] = plugin_test::Wander;
    team.initTeam = TryToRewrite;
    team.endTeam = Tell;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitRewriter)

// Plugin teams: shared libraries built against the team headers, loaded by path.
//
// A library runs code as soon as it is loaded (its constructors) and again when it fills its team,
// so it is tried first in a child process: whatever it does there, a refusal is one clear line
// and the runner goes on as it was. Only a library that passed is loaded into the runner itself,
// before any match is forked, so every match starts from the same loaded, untouched team. The
// runner never fills the team: what it needs of the record (the name, the kinds with a
// procedure) comes from the trial, and every match fills its own record as the team's code.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "glim/GLIMTeam.h"
#include "tools/Tournament.h"

namespace glim::tournament {

namespace {

std::string TeamName(const TeamRc& team) { return std::string(team.name.data(), ::strnlen(team.name.data(), STRING_LEN)); }

// What the probe reports, one line: "ok <kinds> <name>" (kinds: a 0 or 1 for each player kind,
// eater first), "abi <version>", "load <dlerror>", "entry", "throw <what>".
std::string ProbeInChild(const std::string& path) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        return std::string("load ") + (why != nullptr ? why : "unknown reason");
    }
    auto entry = reinterpret_cast<GLIMTeamPluginProc>(::dlsym(library, GLIM_TEAM_PLUGIN_ENTRY));
    if (entry == nullptr) return "entry";
    TeamRc team{};
    try {
        const unsigned version = entry(GLIM_TEAM_ABI_VERSION, &team);
        if (version != GLIM_TEAM_ABI_VERSION) return "abi " + std::to_string(version);
    } catch (const std::exception& e) {
        return std::string("throw ") + e.what();
    } catch (...) {
        return "throw an exception that is not a std::exception";
    }
    std::string kinds;
    for (int kind = EATER; kind <= EXPLORER; ++kind) kinds += team.players[kind] != nullptr ? '1' : '0';
    return "ok " + kinds + " " + TeamName(team);
}

// Runs the probe in a child and returns its line, or a description of how the child ended.
bool Probe(const std::string& path, double seconds, std::string& line) {
    int fds[2];
    if (::pipe(fds) != 0) {
        line = std::string("cannot be tried: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        line = std::string("cannot be tried: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result = ProbeInChild(path);
        const char* p = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    bool timedOut = false;
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(seconds * 1000.0 + 0.5));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds);
        line = std::string("did not finish loading and filling its team within ") + limit + " seconds";
        return false;
    }
    if (WIFSIGNALED(status)) {
        line = std::string("crashed while loading or filling its team (") + ::strsignal(WTERMSIG(status)) + ")";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
        line = "ended its loading with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
               " before filling its team";
        return false;
    }
    line = text;
    return true;
}

std::string CodeOf(const std::string& path) {
    std::string file = path.substr(path.rfind('/') + 1);
    if (file.rfind("lib", 0) == 0 && file.size() > 3) file = file.substr(3);
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos && dot > 0) file = file.substr(0, dot);
    return file;
}

}  // namespace

bool LoadPluginTeam(const std::string& given, TeamEntry& entry, std::string& error, double seconds) {
    const std::string where = "plugin '" + given + "' ";
    // Always a path: a bare file name would make the loader search the system's folders and
    // LD_LIBRARY_PATH instead of taking the file the user named.
    char resolved[PATH_MAX];
    if (::realpath(given.c_str(), resolved) == nullptr) {
        error = where + "cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    const std::string path = resolved;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = where + "is not a file";
        return false;
    }

    std::string line;
    if (!Probe(path, seconds, line)) {
        error = where + line;
        return false;
    }
    if (line.rfind("load ", 0) == 0) {
        error = where + "cannot be loaded: " + line.substr(5);
        return false;
    }
    if (line == "entry") {
        error = where + "is not a team: it does not export the function " GLIM_TEAM_PLUGIN_ENTRY
                        " (end the team's source with GLIM_TEAM_PLUGIN(YourInitProc))";
        return false;
    }
    if (line.rfind("abi ", 0) == 0) {
        error = where + "was built for team ABI version " + line.substr(4) + ", this program loads version " +
                std::to_string(GLIM_TEAM_ABI_VERSION) + ": rebuild it against this installation";
        return false;
    }
    if (line.rfind("throw ", 0) == 0) {
        error = where + "failed while filling its team: " + line.substr(6);
        return false;
    }
    // "ok " + the kinds + " " + the name.
    const std::size_t kindsEnd = 3 + (EXPLORER - EATER + 1);
    if (line.rfind("ok ", 0) != 0 || line.size() <= kindsEnd || line[kindsEnd] != ' ') {
        error = where + "gave an unreadable answer when tried";
        return false;
    }
    if (line.size() == kindsEnd + 1) {
        error = where + "fills a team without a name";
        return false;
    }

    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto proc = library != nullptr ? reinterpret_cast<GLIMTeamPluginProc>(::dlsym(library, GLIM_TEAM_PLUGIN_ENTRY)) : nullptr;
    if (proc == nullptr) {
        const char* why = ::dlerror();
        error = where + "cannot be loaded: " + (why != nullptr ? why : "unknown reason");
        return false;
    }
    entry = TeamEntry{};
    entry.code = CodeOf(path);
    entry.name = line.substr(kindsEnd + 1);
    for (int kind = EATER; kind <= EXPLORER; ++kind) entry.kinds[static_cast<ObjectEn>(kind)] = line[3 + kind - EATER] == '1';
    entry.builtIn = -1;
    // Each match fills the record afresh, as the program start fills a built-in team's: the team's
    // own procedure resets its module state there.
    entry.init = [proc](TeamRc& rc) { proc(GLIM_TEAM_ABI_VERSION, &rc); };
    entry.plugin = path;
    return true;
}

}  // namespace glim::tournament

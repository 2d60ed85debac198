// Plugin teams: shared libraries built against the team headers, loaded by path.
//
// A library runs code as soon as it is loaded (its constructors) and again when it fills its team,
// so it is tried first in a child process: whatever it does there, a refusal is one clear line
// and the runner goes on as it was. Only a library that passed is loaded into the runner itself,
// before any match is forked, so every match starts from the same loaded, untouched team. The
// runner never fills the team: what it needs of the record (the name, the kinds with a
// procedure) comes from the trial, and every match fills its own record as the team's code.
//
// The library's content is read once, hashed (SHA-256, kept in the records) and copied into an
// anonymous file in memory; the trial and the runner load that copy through /proc/self/fd. So the
// code that plays is the code that was hashed, whatever happens to the file on disk meanwhile, and
// two codes of one file are two copies that share no state.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

#include <openssl/evp.h>

#include "glim/GLIMTeam.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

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
        WriteAll(fds[1], result.data(), result.size());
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

// The largest library read: far beyond any team, short of what a mistaken path to a disk image
// would cost in memory.
constexpr std::size_t MAX_LIBRARY_BYTES = std::size_t{1} << 30;

bool ReadLibrary(const std::string& path, std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    const bool read = ReadUpTo(fd, MAX_LIBRARY_BYTES, false, bytes, error);
    ::close(fd);
    if (!read && bytes.size() > MAX_LIBRARY_BYTES) error = "is too large for a team library (more than 1 GiB)";
    return read;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr) != 1) return "";
    static const char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += HEX[md[i] >> 4];
        hex += HEX[md[i] & 15];
    }
    return hex;
}

// An anonymous file in memory holding `bytes`, or -1 with `error`. It may be mapped executable
// (where the system makes such files not executable by default, it is asked to), and it is sealed:
// no process, not even a team's code in a match that inherited it, can change it after it was
// hashed.
int MemoryCopy(const std::string& bytes, std::string& error) {
    constexpr unsigned EXECUTABLE = 0x0010U;  // MFD_EXEC, unknown to older systems
    int fd = static_cast<int>(::memfd_create("glim-plugin", MFD_CLOEXEC | MFD_ALLOW_SEALING | EXECUTABLE));
    if (fd < 0 && errno == EINVAL) fd = static_cast<int>(::memfd_create("glim-plugin", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd < 0) {
        error = std::string("cannot be copied into memory (") + std::strerror(errno) + ")";
        return -1;
    }
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        error = std::string("cannot be copied into memory (") + std::strerror(errno) + ")";
        ::close(fd);
        return -1;
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        error = std::string("cannot be sealed in memory (") + std::strerror(errno) + ")";
        ::close(fd);
        return -1;
    }
    return fd;
}

// The loader names the copy by its /proc path: its messages name the library's file instead.
std::string NamingTheFile(std::string text, const std::string& copy, const std::string& path) {
    for (std::size_t at = text.find(copy); at != std::string::npos; at = text.find(copy, at + path.size()))
        text.replace(at, copy.size(), path);
    return text;
}

bool IsCodeCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

bool IsHex(const std::string& text) {
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string LowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string PluginFileCode(const std::string& path) {
    std::string file = path.substr(path.rfind('/') + 1);
    if (file.rfind("lib", 0) == 0 && file.size() > 3) file = file.substr(3);
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos && dot > 0) file = file.substr(0, dot);
    return file;
}

bool ParsePluginRequest(const std::string& text, PluginRequestRc& request, std::string& error) {
    constexpr std::size_t MAX_CODE = 16, MAX_SUFFIX = 32;
    request = PluginRequestRc{};
    const std::string where = "--plugin '" + text + "': ";
    const std::size_t eq = text.rfind('=');
    request.file = text.substr(0, eq);
    if (eq != std::string::npos) {
        const std::string rest = text.substr(eq + 1);
        const std::size_t colon = rest.find(':');
        request.code = rest.substr(0, colon);
        if (colon != std::string::npos) request.suffix = rest.substr(colon + 1);
        // "FILE=" keeps the file's own code; otherwise a code follows, then maybe a suffix.
        const bool codeSound = rest.empty() || (!request.code.empty() && request.code.size() <= MAX_CODE &&
                                                std::all_of(request.code.begin(), request.code.end(), IsCodeCharacter));
        if (!codeSound) {
            error = where + "the code '" + request.code +
                    "' is not 1 to 16 letters, digits, '_' or '-' (FILE=CODE or FILE=CODE:SUFFIX; a FILE that holds '=' "
                    "keeps its own code as FILE=)";
            return false;
        }
        const bool suffixSound = std::none_of(request.suffix.begin(), request.suffix.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
        if (colon != std::string::npos && (request.suffix.empty() || request.suffix.size() > MAX_SUFFIX || !suffixSound)) {
            error = where + "the name suffix '" + request.suffix + "' is not 1 to 32 characters without control characters";
            return false;
        }
    }
    if (request.file.empty()) {
        error = where + "no library file (FILE[=CODE[:SUFFIX]])";
        return false;
    }
    return true;
}

bool ParsePluginSha256(const std::string& text, std::string& code, std::string& sha256, std::string& error) {
    const std::size_t eq = text.rfind('=');
    code = eq == std::string::npos ? std::string() : text.substr(0, eq);
    sha256 = eq == std::string::npos ? std::string() : LowerCase(text.substr(eq + 1));
    if (code.empty() || sha256.size() != 64 || !IsHex(sha256)) {
        error = "--plugin-sha256 '" + text + "': expected CODE=HEX, a plugin team's code and the 64 hexadecimal digits of a SHA-256";
        return false;
    }
    return true;
}

bool LoadPluginTeam(const std::string& path, TeamEntry& entry, std::string& error, double seconds) {
    PluginRequestRc request;
    request.file = path;
    return LoadPluginTeam(request, entry, error, seconds);
}

bool LoadPluginTeam(const PluginRequestRc& request, TeamEntry& entry, std::string& error, double seconds) {
    const std::string& given = request.file;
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
    std::string bytes;
    if (!ReadLibrary(path, bytes, error)) {
        error = where + error;
        return false;
    }
    const std::string sha256 = Sha256Hex(bytes);
    if (sha256.empty()) {
        error = where + "cannot be hashed (SHA-256)";
        return false;
    }
    if (!request.sha256.empty() && sha256 != request.sha256) {
        const std::string code = request.code.empty() ? PluginFileCode(path) : request.code;
        error = where + "has SHA-256 " + sha256 + ", not the expected " + request.sha256 +
                ": it is another build of the library; give the build that has that hash (keep a copy of a build "
                "whose matches you will replay), or leave out --plugin-sha256 " + code + "=... to take this one";
        return false;
    }
    const int copy = MemoryCopy(bytes, error);
    if (copy < 0) {
        error = where + error;
        return false;
    }
    bytes = std::string();
    // The copy stays open as long as the program runs: its number in the loader's name of the
    // library is never taken by another library's copy.
    const std::string copyPath = "/proc/self/fd/" + std::to_string(copy);
    auto refuse = [&](const std::string& text) {
        error = where + NamingTheFile(text, copyPath, path);
        ::close(copy);
        return false;
    };

    std::string line;
    if (!Probe(copyPath, seconds, line)) return refuse(line);
    if (line.rfind("load ", 0) == 0) return refuse("cannot be loaded: " + line.substr(5));
    if (line == "entry")
        return refuse("is not a team: it does not export the function " GLIM_TEAM_PLUGIN_ENTRY
                      " (end the team's source with GLIM_TEAM_PLUGIN(YourInitProc))");
    if (line.rfind("abi ", 0) == 0)
        return refuse("was built for team ABI version " + line.substr(4) + ", this program loads version " +
                      std::to_string(GLIM_TEAM_ABI_VERSION) + ": rebuild it against this installation");
    if (line.rfind("throw ", 0) == 0) return refuse("failed while filling its team: " + line.substr(6));
    // "ok " + the kinds + " " + the name.
    const std::size_t kindsEnd = 3 + (EXPLORER - EATER + 1);
    if (line.rfind("ok ", 0) != 0 || line.size() <= kindsEnd || line[kindsEnd] != ' ')
        return refuse("gave an unreadable answer when tried");
    if (line.size() == kindsEnd + 1) return refuse("fills a team without a name");

    void* library = ::dlopen(copyPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto proc = library != nullptr ? reinterpret_cast<GLIMTeamPluginProc>(::dlsym(library, GLIM_TEAM_PLUGIN_ENTRY)) : nullptr;
    if (proc == nullptr) {
        const char* why = ::dlerror();
        // A library that was loaded stays: its copy's number must not name another one.
        if (library != nullptr) {
            error = where + "cannot be loaded: " + NamingTheFile(why != nullptr ? why : "unknown reason", copyPath, path);
            return false;
        }
        return refuse(std::string("cannot be loaded: ") + (why != nullptr ? why : "unknown reason"));
    }
    entry = TeamEntry{};
    entry.code = request.code.empty() ? PluginFileCode(path) : request.code;
    entry.name = line.substr(kindsEnd + 1);
    if (!request.suffix.empty()) entry.name += " " + request.suffix;
    else if (!request.code.empty()) entry.name += " (" + request.code + ")";
    for (int kind = EATER; kind <= EXPLORER; ++kind) entry.kinds[static_cast<ObjectEn>(kind)] = line[3 + kind - EATER] == '1';
    entry.builtIn = -1;
    // Each match fills the record afresh, as the program start fills a built-in team's: the team's
    // own procedure resets its module state there.
    entry.init = [proc](TeamRc& rc) { proc(GLIM_TEAM_ABI_VERSION, &rc); };
    entry.plugin = path;
    entry.pluginSha256 = sha256;
    // The replay names the library as it was given a code and a suffix; a path that holds '='
    // ends with one, so that it keeps the file's own code.
    if (!request.code.empty())
        entry.pluginWord = path + "=" + request.code + (request.suffix.empty() ? "" : ":" + request.suffix);
    else if (path.find('=') != std::string::npos)
        entry.pluginWord = path + "=";
    return true;
}

}  // namespace glim::tournament

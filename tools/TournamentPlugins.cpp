// Plugin teams: shared libraries built against the team headers, loaded by path.
//
// A plugin team's code never runs in this program or in a match process: it runs in a team host
// process of its own (host/), confined, one per team per match. The library is first tried in
// such a host: whatever its code does while loading and filling its team, a refusal is one clear
// line and the runner goes on as it was. What the runner needs of the record (the name, the kinds
// with a procedure) comes from that trial; every match starts a host of its own, which loads the
// library and fills the team afresh.
//
// The library's content is read once, hashed (SHA-256, kept in the records) and copied into an
// anonymous file in memory, sealed; the hosts load that copy. So the code that plays is the code
// that was hashed, whatever happens to the file on disk meanwhile, and two codes of one file are
// two copies that share no state.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>

#include "glim/GLIMTeam.h"
#include "host/HostedTeam.h"
#include "host/TeamHost.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {

std::string TeamName(const TeamRc& team) { return std::string(team.name.data(), ::strnlen(team.name.data(), STRING_LEN)); }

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

    // The host names the library by its descriptor there: messages name the library's file.
    const std::string hostCopyPath = "/proc/self/fd/" + std::to_string(host::HOST_LIBRARY_FD);
    auto refuseNaming = [&](const std::string& text) {
        error = where + NamingTheFile(NamingTheFile(text, copyPath, path), hostCopyPath, path);
        ::close(copy);
        return false;
    };
    host::HostedPluginRc trial;
    trial.libraryFd = copy;
    trial.loadSeconds = seconds;
    TeamRc team{};
    host::LoadReportRc report;
    const bool loaded = host::StartHostedPlugin(trial, team, report);
    // The trial's host has done its work: no host of this program lives on into the matches.
    host::StopHosts();
    if (!loaded) {
        switch (report.failure) {
            case host::LoadFailureEn::LOAD: return refuseNaming("cannot be loaded: " + report.text);
            case host::LoadFailureEn::ENTRY:
                return refuse("is not a team: it does not export the function " GLIM_TEAM_PLUGIN_ENTRY
                              " (end the team's source with GLIM_TEAM_PLUGIN(YourInitProc))");
            case host::LoadFailureEn::ABI:
                return refuse("was built for team ABI version " + report.text + ", this program loads version " +
                              std::to_string(GLIM_TEAM_ABI_VERSION) + ": rebuild it against this installation");
            case host::LoadFailureEn::THROW: return refuse("failed while filling its team: " + report.text);
            case host::LoadFailureEn::NONE:
            case host::LoadFailureEn::HOST: break;
        }
        if (report.how == host::HostFailureEn::SANDBOX)
            return refuse("broke its confinement while loading or filling its team: " + report.text);
        if (report.how == host::HostFailureEn::SILENT) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", seconds);
            return refuse(std::string("did not finish loading and filling its team within ") + limit + " seconds");
        }
        if (report.signal != 0)
            return refuse(std::string("crashed while loading or filling its team (") + ::strsignal(report.signal) + ")");
        return refuse("ended its loading before filling its team: " + report.text);
    }
    const std::string name = TeamName(team);
    if (name.empty()) return refuse("fills a team without a name");

    entry = TeamEntry{};
    entry.code = request.code.empty() ? PluginFileCode(path) : request.code;
    entry.name = name;
    if (!request.suffix.empty()) entry.name += " " + request.suffix;
    else if (!request.code.empty()) entry.name += " (" + request.code + ")";
    for (int kind = EATER; kind <= EXPLORER; ++kind) entry.kinds[static_cast<ObjectEn>(kind)] = team.players[kind] != nullptr;
    entry.builtIn = -1;
    // Each match starts the team's host, which fills the record afresh, as the program start fills
    // a built-in team's: the team's own procedure resets its module state there. The copy stays
    // open as long as the program runs, for every match to load.
    entry.init = [copy, seconds](TeamRc& rc) {
        host::HostedPluginRc plugin;
        plugin.libraryFd = copy;
        plugin.loadSeconds = seconds;
        host::LoadReportRc why;
        if (host::StartHostedPlugin(plugin, rc, why)) return;
        if (why.outOfMemory) throw std::bad_alloc();
        throw std::runtime_error(why.text);
    };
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

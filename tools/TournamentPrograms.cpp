// Team programs: a team in any language, a program that speaks the team protocol (docs/protocol.md)
// on its standard input and output.
//
// Like a plugin team's code, a team program never runs in this program's process nor in a match
// process: each match starts it afresh, confined (host/HostedTeam.cpp), and reaches it only through
// the protocol's lines. It is first started once here, to read its ready line: its name and the
// kinds it plays. The command is split into words by this program, never by a shell, and its
// words reach the program as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>


#include "host/HostedTeam.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

#ifndef GLIM_PYTHON_KIT_SOURCE
#define GLIM_PYTHON_KIT_SOURCE ""
#endif

namespace glim::tournament {

namespace {

bool IsCodeCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// The largest file of a command that is hashed: far beyond any team's source.
constexpr std::size_t MAX_HASHED_BYTES = std::size_t{1} << 30;

bool Sha256OfFile(const std::string& path, std::string& hex, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    std::string bytes;
    const bool read = ReadUpTo(fd, MAX_HASHED_BYTES, false, bytes, error);
    ::close(fd);
    if (!read) return false;
    hex = Sha256Hex(bytes);
    if (hex.empty()) {
        error = "cannot be hashed (SHA-256)";
        return false;
    }
    return true;
}


bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program a first word names: a path as it is, a bare name looked up in PATH as a shell would.
std::string FindProgram(const std::string& word) {
    if (word.find('/') != std::string::npos) return word;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = colon > at ? dirs.substr(at, colon - at) : ".";
        const std::string candidate = dir + "/" + word;
        if (IsRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = colon + 1;
    }
    return "";
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

// Where the Python kit is: installed beside the programs (share/glim/python), or in the sources.
std::string PythonKitDir() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const std::filesystem::path exe(std::string(self, static_cast<std::size_t>(n)));
        const std::filesystem::path kit = exe.parent_path().parent_path() / "share" / "glim" / "python";
        std::error_code ec;
        if (std::filesystem::is_regular_file(kit / "glim.py", ec)) return kit.string();
    }
    return GLIM_PYTHON_KIT_SOURCE;
}

// The environment of a team program: a search path, the Python kit importable as `glim`, and a
// fixed hash seed so that a Python team plays the same match the same way every time.
std::vector<std::string> ProgramEnvironment() {
    const char* path = std::getenv("PATH");
    const char* pythonPath = std::getenv("PYTHONPATH");
    std::string kitPath = PythonKitDir();
    if (pythonPath != nullptr && *pythonPath != '\0') kitPath += std::string(":") + pythonPath;
    return {std::string("PATH=") + (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin"),
            "LANG=C.UTF-8",
            "PYTHONPATH=" + kitPath,
            "PYTHONHASHSEED=0",
            "PYTHONDONTWRITEBYTECODE=1",
            "PYTHONIOENCODING=utf-8"};
}

}  // namespace

bool SplitCommandWords(const std::string& command, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = command.find(c, i + 1);
            if (close == std::string::npos) {
                error = std::string("the quote ") + c + " at character " + std::to_string(i + 1) + " is not closed";
                return false;
            }
            for (std::size_t k = i + 1; k < close; ++k) {
                // Within "...", a backslash takes the next character as it is.
                if (c == '"' && command[k] == '\\' && k + 1 < close) ++k;
                word += command[k];
            }
            i = close;
            inWord = true;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    if (words.empty()) {
        error = "the command has no words";
        return false;
    }
    return true;
}

bool ParseProgramRequest(const std::string& text, ProgramRequestRc& request, std::string& error) {
    constexpr std::size_t MAX_CODE = 16;
    request = ProgramRequestRc{};
    const std::size_t eq = text.rfind('=');
    const std::string code = eq == std::string::npos ? "" : text.substr(eq + 1);
    if (eq == std::string::npos || code.empty() || code.size() > MAX_CODE ||
        !std::all_of(code.begin(), code.end(), IsCodeCharacter)) {
        error = "--program '" + text + "': expected 'COMMAND'=CODE, a command and a code of 1 to 16 letters, digits, '_' or '-'";
        return false;
    }
    request.command = text.substr(0, eq);
    request.code = code;
    std::vector<std::string> words;
    if (!SplitCommandWords(request.command, words, error)) {
        error = "--program '" + text + "': " + error;
        return false;
    }
    return true;
}

bool LoadProgramTeam(const ProgramRequestRc& request, TeamEntry& entry, std::string& error, double seconds) {
    const std::string where = "program '" + request.command + "' ";
    std::vector<std::string> words;
    if (!SplitCommandWords(request.command, words, error)) {
        error = where + error;
        return false;
    }
    const std::string found = FindProgram(words[0]);
    if (found.empty() || !IsRegularFile(found) || ::access(found.c_str(), X_OK) != 0) {
        error = where + "cannot be started: '" + words[0] + "' is " +
                (found.empty() ? "not a program in PATH" : "not an executable file");
        return false;
    }
    // The files the command names, by absolute paths, hashed: the record says which code played.
    std::string hashes;
    std::vector<std::string> recorded = words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i == 0) {
            recorded[0] = Absolute(found);
            continue;
        }
        if (!IsRegularFile(words[i])) continue;
        const std::string path = Absolute(words[i]);
        std::string hex;
        if (!Sha256OfFile(path, hex, error)) {
            error = where + "names the file '" + words[i] + "', which " + error;
            return false;
        }
        recorded[i] = path;
        hashes += hex + "  " + path + "\n";
    }
    std::string command;
    for (const std::string& w : recorded) {
        if (!command.empty()) command += ' ';
        command += ShellWord(w);
    }
    host::HostedProgramRc program;
    program.argv = recorded;
    program.env = ProgramEnvironment();
    program.memoryMb = DEFAULT_MEMORY_LIMIT_MB;
    program.loadSeconds = seconds;
    TeamRc team{};
    host::LoadReportRc report;
    const bool started = host::StartHostedProgram(program, team, report);
    host::StopHosts();
    if (!started) {
        error = where + "did not become a team: " + report.text;
        return false;
    }
    entry = TeamEntry{};
    entry.code = request.code;
    entry.name = std::string(team.name.data(), ::strnlen(team.name.data(), STRING_LEN));
    for (int kind = EATER; kind <= EXPLORER; ++kind) entry.kinds[static_cast<ObjectEn>(kind)] = team.players[kind] != nullptr;
    entry.builtIn = -1;
    entry.program = command;
    // The files named, hashed in order (empty when it names none but the program itself).
    entry.programSha256 = hashes.empty() ? "" : Sha256Hex(hashes);
    // Every match starts the program afresh, in the match's process and under its memory limit.
    program.memoryMb = 0;
    entry.init = [program](TeamRc& rc) {
        host::LoadReportRc why;
        if (host::StartHostedProgram(program, rc, why)) return;
        throw std::runtime_error(why.text);
    };
    return true;
}

}  // namespace glim::tournament

/*
 * Gets match traces onto disk for the tournament runner. A folder is made and checked, a path is
 * built from a match's index and its two team codes, and the writer opened on that path joins the
 * observers. Failures come back as false, with the reason in `error` or on standard error.
 */
#include "tools/TournamentTrace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace glim::tournament {

namespace {

// A team code as part of a file name: letters, digits, '-' and '_' kept, anything else '_'.
std::string FileWord(const std::string& code) {
    // Works byte by byte: "a/b c" becomes "a_b_c". Different codes can yield the same word; the
    // match index in TraceFileName keeps such names apart.
    std::string word;
    for (char c : code) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        word += keep ? c : '_';
    }
    return word.empty() ? "_" : word;
}

TraceTeamInfo InfoOf(const TeamEntry& entry) {
    return TraceTeamInfo{entry.code, entry.plugin, entry.pluginSha256};
}

}  // namespace

bool PrepareTraceFolder(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "--traces: needs a folder";
        return false;
    }
    // EEXIST also covers a plain file of that name, which is why stat follows.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "--traces: cannot make the folder '" + dir + "': " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "--traces: '" + dir + "' is not a folder";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "--traces: cannot write in '" + dir + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string TraceFileName(const std::string& dir, const RunConfRc& conf, const MatchSpec& m) {
    char number[16];
    // Six is a minimum width: 42 gives 000042, while 1234567 stays whole.
    std::snprintf(number, sizeof number, "%06d", m.index);
    return dir + "/match-" + number + "-" + FileWord(conf.teams[static_cast<std::size_t>(m.white)].code) + "-" +
           FileWord(conf.teams[static_cast<std::size_t>(m.black)].code) + ".jsonl";
}

bool StartTrace(TraceWriter& trace, const std::string& path, const TeamEntry& white, const TeamEntry& black) {
    if (!trace.Open(path)) {
        std::fprintf(stderr, "glim-tournament: trace: cannot write %s\n", trace.Error().c_str());
        return false;
    }
    trace.SetTeamInfo(WHITE, InfoOf(white));
    trace.SetTeamInfo(BLACK, InfoOf(black));
    // Added only after a successful Open. The call receives an address, so `trace` must outlive
    // its registration.
    AddObserver(&trace);
    return true;
}

}  // namespace glim::tournament

// The job pool: one match runner per job, each fed one match at a time, restarted when it dies;
// the records in schedule order and the progress line.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"
#include "tools/TournamentMatch.h"

namespace glim::tournament {

namespace {

// A match runner that dies this many times in a row outside any match (it cannot even start)
// is not started again; the other jobs play its share.
constexpr int MAX_FAILED_STARTS = 3;

struct JobRc {
    pid_t pid = -1;
    int channel = -1;        // the pool's end of the match runner's channel
    std::size_t match = 0;   // the match it plays now
    bool busy = false;
    int failedStarts = 0;
};

// Forks the match runner of job `i`. Only its own channel stays open in it, so that every match
// runner sees the end of its channel when the pool closes it.
bool StartJob(std::vector<JobRc>& jobs, std::size_t i, SlotRc* slots, const RunConfRc& conf,
              const std::vector<MatchSpec>& matches, std::string& error) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
        error = std::strerror(errno);
        return false;
    }
    FlushConsole();
    std::fflush(nullptr);
    const pid_t self = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const JobRc& job : jobs)
            if (job.channel >= 0) ::close(job.channel);
        ::close(ends[0]);
        MatchRunner(conf, matches, slots[i], ends[1], self);
    }
    ::close(ends[1]);
    if (pid < 0) {
        error = std::strerror(errno);
        ::close(ends[0]);
        return false;
    }
    jobs[i].pid = pid;
    jobs[i].channel = ends[0];
    return true;
}

constexpr char CLEAR_LINE[] = "\r\033[K";

// The handler is reset on entry (SA_RESETHAND), so raising the signal again ends the runner as
// the signal would have.
void ClearProgressAndStop(int sig) {
    (void)!::write(STDERR_FILENO, CLEAR_LINE, sizeof CLEAR_LINE - 1);
    ::raise(sig);
}

void DrawProgress(std::size_t done, std::size_t total, double elapsed) {
    char line[160];
    char rest[48] = "estimating the rest";
    if (done > 0)
        std::snprintf(rest, sizeof rest, "about %.1f s to go", elapsed / static_cast<double>(done) * static_cast<double>(total - done));
    const int n = std::snprintf(line, sizeof line, "%s%zu/%zu matches, %.1f s elapsed, %s", CLEAR_LINE, done, total, elapsed, rest);
    if (n > 0) WriteAll(STDERR_FILENO, line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

}  // namespace

std::vector<MatchRecord> RunMatches(const RunConfRc& conf, const std::vector<MatchSpec>& matches,
                                    const std::function<void(const MatchRecord&)>& finished,
                                    const std::function<bool()>& stop) {
    std::vector<MatchRecord> records(matches.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const MatchSpec& m = matches[i];
        MatchRecord& r = records[i];
        r.index = m.index;
        r.arena = conf.arenas[static_cast<std::size_t>(m.arena)].id;
        r.seed = m.seed;
        r.repetition = m.repetition;
        r.realRandom = conf.realRandom;
        const TeamEntry* entries[2] = {&conf.teams[static_cast<std::size_t>(m.white)], &conf.teams[static_cast<std::size_t>(m.black)]};
        for (int c = WHITE; c <= BLACK; ++c) {
            r.side[c].code = entries[c]->code;
            r.side[c].name = entries[c]->name;
        }
        r.replay = ReplayCommand(r, conf.letters && conf.arenas[static_cast<std::size_t>(m.arena)].fromFile,
                                 entries[0]->builtIn >= 0 && entries[1]->builtIn >= 0);
    }
    if (matches.empty()) return records;

    // One match runner per job, each with its shared slot and its channel.
    const std::size_t nbrJobs = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, conf.jobs)), matches.size());
    const std::size_t sharedBytes = sizeof(SlotRc) * nbrJobs;
    void* shared = ::mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        for (MatchRecord& r : records) {
            r.outcome = OutcomeEn::NOT_STARTED;
            r.message = "no shared memory for the match";
            if (finished) finished(r);
        }
        return records;
    }
    SlotRc* slots = static_cast<SlotRc*>(shared);
    for (std::size_t i = 0; i < nbrJobs; ++i) new (&slots[i]) SlotRc{};

    std::vector<JobRc> jobs(nbrJobs);
    std::string startError;
    for (std::size_t i = 0; i < nbrJobs && startError.empty(); ++i) (void)StartJob(jobs, i, slots, conf, matches, startError);

    // Stopped while the progress line shows, the runner clears it first, so that the shell's
    // prompt starts on a clean line. Only the runner: the match runners have handlers of their own.
    struct sigaction oldInt{}, oldTerm{};
    if (conf.progress) {
        struct sigaction clear{};
        clear.sa_handler = &ClearProgressAndStop;
        clear.sa_flags = SA_RESETHAND;
        sigemptyset(&clear.sa_mask);
        ::sigaction(SIGINT, &clear, &oldInt);
        ::sigaction(SIGTERM, &clear, &oldTerm);
    }

    std::size_t next = 0, done = 0;
    const auto tournamentStart = std::chrono::steady_clock::now();
    auto lastDraw = tournamentStart - std::chrono::seconds(1);
    bool stopped = false;
    auto send = [&](JobRc& job) {
        if (!stopped && stop && next < matches.size()) stopped = stop();
        if (next >= matches.size() || stopped) {
            // Nothing left: the match runner ends when its channel closes.
            ::close(job.channel);
            job.channel = -1;
            return;
        }
        const std::uint32_t index = static_cast<std::uint32_t>(next);
        if (::send(job.channel, &index, sizeof index, MSG_NOSIGNAL) != sizeof index) {
            ::close(job.channel);
            job.channel = -1;
            return;
        }
        job.match = next++;
        job.busy = true;
    };
    for (JobRc& job : jobs)
        if (job.channel >= 0) send(job);

    // A match runner that ended: its match (if one was under way) is judged from the values in
    // its slot, whatever is left of that match is killed, and the job gets a new match runner.
    auto lost = [&](std::size_t i) {
        JobRc& job = jobs[i];
        ::close(job.channel);
        job.channel = -1;
        int status = 0;
        while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
        }
        job.pid = -1;
        const int group = slots[i].matchGroup.load();
        if (group > 0) ::kill(-group, SIGKILL);
        // Dead outside a match, it could not even start one; dead during one, a team's code (or
        // someone) ended it, and the next match runner goes on.
        job.failedStarts = group > 0 ? 0 : job.failedStarts + 1;
        if (job.busy) {
            JudgeMatch(records[job.match], nullptr, status, slots[i], conf);
            if (finished) finished(records[job.match]);
            job.busy = false;
            ++done;
        }
        std::string error;
        if (job.failedStarts < MAX_FAILED_STARTS && StartJob(jobs, i, slots, conf, matches, error)) send(job);
        else if (startError.empty()) startError = error.empty() ? "its process ended again and again" : error;
    };

    std::vector<pollfd> pfds;
    std::vector<std::size_t> polled;
    for (;;) {
        pfds.clear();
        polled.clear();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!jobs[i].busy) continue;
            pfds.push_back(pollfd{jobs[i].channel, POLLIN, 0});
            polled.push_back(i);
        }
        if (pfds.empty()) break;
        // The match runners keep the time limits; the runner only waits for their reports (and
        // redraws the progress line now and then).
        const int r = ::poll(pfds.data(), pfds.size(), conf.progress ? 250 : -1);
        if (r < 0 && errno != EINTR) break;
        for (std::size_t k = 0; r > 0 && k < pfds.size(); ++k) {
            if (pfds[k].revents == 0) continue;
            const std::size_t i = polled[k];
            JobRc& job = jobs[i];
            ReportRc report;
            const ssize_t n = ::recv(job.channel, &report, sizeof report, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n != sizeof report) {
                lost(i);
                continue;
            }
            JudgeMatch(records[job.match], &report, 0, slots[i], conf);
            if (finished) finished(records[job.match]);
            job.busy = false;
            job.failedStarts = 0;
            ++done;
            send(job);
        }
        const auto now = std::chrono::steady_clock::now();
        if (conf.progress && (now - lastDraw > std::chrono::milliseconds(200) || done == matches.size())) {
            DrawProgress(done, matches.size(), std::chrono::duration<double>(now - tournamentStart).count());
            lastDraw = now;
        }
    }
    // Matches left when the caller stopped the run.
    for (; stopped && next < matches.size(); ++next) {
        records[next].outcome = OutcomeEn::NOT_STARTED;
        records[next].message = "not played: the run was stopped";
    }
    // Matches that no match runner could take.
    for (; next < matches.size(); ++next) {
        records[next].outcome = OutcomeEn::NOT_STARTED;
        records[next].message = "cannot start the match: " + (startError.empty() ? std::string("no process to run it") : startError);
        if (finished) finished(records[next]);
    }
    if (conf.progress) {
        WriteAll(STDERR_FILENO, CLEAR_LINE, sizeof CLEAR_LINE - 1);
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
    }
    for (JobRc& job : jobs) {
        if (job.channel >= 0) ::close(job.channel);
        if (job.pid > 0)
            while (::waitpid(job.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    ::munmap(shared, sharedBytes);
    return records;
}

}  // namespace glim::tournament

// Running the built glim-tournament as a user does, from the tests of this folder: with its
// standard input at end of file, no display, its own process group, and a deadline after which
// the whole group is killed (so a hanging runner fails its test instead of hanging it).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace plugin_test {

struct RunRc {
    int status = -1;          // the exit status, or 128 + the signal
    std::string out, err;
    bool timedOut = false;    // the deadline was reached and the process group killed
    long maxRssKb = 0;        // the largest resident size of the program and every process it waited for
};

struct SpawnRc {
    std::vector<std::pair<std::string, std::string>> env{};  // set in the child
    double deadline = 120;                                    // seconds
    std::function<void(pid_t)> whileRunning{};               // called once the child runs
};

// Runs `args` (args[0] a path, or "sh").
inline RunRc Spawn(const std::vector<std::string>& args, const SpawnRc& how = {}) {
    RunRc run;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::unsetenv("DISPLAY");
        ::unsetenv("GLIM_MODE");
        for (const auto& [name, value] : how.env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        // Said on the captured error stream, so that a test that could not start its program says why.
        const std::string why = std::string("cannot run ") + args[0] + ": " + std::strerror(errno) + "\n";
        (void)!::write(STDERR_FILENO, why.data(), why.size());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(out[1]);
    ::close(err[1]);
    if (how.whileRunning) how.whileRunning(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(how.deadline);
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    while (p[0].fd >= 0 || p[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        if (::poll(p, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || p[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(p[i].fd);
                p[i].fd = -1;
            }
        }
    }
    for (const pollfd& f : p)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

inline std::string Plugin(const char* name) { return std::string(GLIM_TEST_PLUGIN_DIR) + "/lib" + name + ".so"; }

inline RunRc Tournament(std::vector<std::string> args, const SpawnRc& how = {}) {
    args.insert(args.begin(), GLIM_TOURNAMENT_PROGRAM);
    args.push_back("--no-progress");
    return Spawn(args, how);
}

// The whole text of a file (empty when it cannot be read).
inline std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace plugin_test

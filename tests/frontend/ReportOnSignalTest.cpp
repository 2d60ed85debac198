// Ctrl-C or SIGTERM while the report goes to a file: the program ends as the signal ends it
// (status 130 or 143 in the shell), and the report told so far is in the file. Here the program
// stands still at a known point of its report: it opens its window on an X display that accepts
// the connection and never answers (a hung X server), after the engine's first two lines.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fixtures/GlimProcess.h"

namespace glim::test {
namespace {

// An X display that takes connections and says nothing: a listening socket in the abstract
// namespace where the X library looks first for display ":N".
class SilentDisplay {
public:
    SilentDisplay() {
        for (int n = 4100 + ::getpid() % 500; n < 5100 && listener_ < 0; ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(address.sun_path + 1, path.data(), path.size());  // sun_path[0] = 0: abstract
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 4) == 0) {
                listener_ = fd;
                name_ = ":" + std::to_string(n);
            } else {
                ::close(fd);
            }
        }
    }
    ~SilentDisplay() {
        if (client_ >= 0) ::close(client_);
        if (listener_ >= 0) ::close(listener_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& Name() const { return name_; }

    // TRUE once a client has connected (within 20 s); its connection is kept open, unanswered.
    bool WaitForClient() {
        pollfd p{listener_, POLLIN, 0};
        if (listener_ < 0 || ::poll(&p, 1, 20000) <= 0) return false;
        client_ = ::accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    std::string name_;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReportOnSignal, WhatWasToldIsInTheFileWhenCtrlCOrSigtermEndsTheProgram) {
    const std::string glim = GlimProgram();
    if (::access((glim.substr(0, glim.rfind('/')) + "/libglim-window.so").c_str(), R_OK) != 0)
        GTEST_SKIP() << "glim was built without a window";
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        SilentDisplay display;
        ASSERT_FALSE(display.Name().empty()) << "no socket for a display";
        char report[] = "/tmp/glim-report-XXXXXX";
        const int fd = ::mkstemp(report);
        ASSERT_GE(fd, 0);
        ::close(fd);
        Launch launch;
        launch.args = {"1", "7", "0"};
        launch.environment = {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        launch.terminalInput = false;   // no keyboard: the program is not even on a terminal
        launch.outputFile = report;
        GlimProcess glim(launch);
        ASSERT_TRUE(display.WaitForClient()) << "glim did not connect to the display";
        glim.Signal(sig);
        const int status = glim.Wait();
        const std::string text = FileText(report);
        std::remove(report);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(text, "Start PlayGLIM\nFinished Initialisation\n");
    }
}

}  // namespace
}  // namespace glim::test

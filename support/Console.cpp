#include "support/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <utility>

namespace glim {

namespace {

bool gCapturing = false;
std::string gCaptured;
std::string gBuffer;
int gFailure = 0;

void FlushAtExit() { FlushConsole(); }

void Emit(const char* data, std::size_t len) {
    // Whatever way the program ends normally (return from main, std::exit after a quit key), the
    // buffered text is written out.
    static const bool flushRegistered = std::atexit(FlushAtExit) == 0;
    (void)flushRegistered;
    if (gCapturing) {
        gCaptured.append(data, len);
        return;
    }
    gBuffer.append(data, len);
    if (gBuffer.size() >= 1 << 16) FlushConsole();
}

}  // namespace

void FlushConsole() {
    std::size_t done = 0;
    while (done < gBuffer.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, gBuffer.data() + done, gBuffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A closed or failing standard output loses the text, nothing more.
            if (gFailure == 0) gFailure = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    gBuffer.clear();
}

int ConsoleFailure() { return gFailure; }

void WrStr(const char* text) {
    std::size_t len = 0;
    while (text[len] != '\0') ++len;
    Emit(text, len);
}

void WrStrN(const char* text, std::size_t maxLen) {
    std::size_t len = 0;
    while (len < maxLen && text[len] != '\0') ++len;
    Emit(text, len);
}

void WrChar(char c) { Emit(&c, 1); }

void WrCard(std::uint32_t value, unsigned width) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%*u", static_cast<int>(width), value);
    Emit(buf, static_cast<std::size_t>(n));
}

void WrInt(std::int64_t value, unsigned width) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%*lld", static_cast<int>(width), static_cast<long long>(value));
    Emit(buf, static_cast<std::size_t>(n));
}

void WrReal(double value, unsigned decimals) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), value);
    Emit(buf, static_cast<std::size_t>(n));
}

void WrLn() { Emit("\n", 1); }

void WrErrorLine(const std::string& text) {
    FlushConsole();
    std::string line = text;
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void StartConsoleCapture() { StartConsoleCapture(std::string()); }

void StartConsoleCapture(std::string alreadyCaptured) {
    FlushConsole();
    gCapturing = true;
    gCaptured = std::move(alreadyCaptured);
}

bool ConsoleCapturing() { return gCapturing; }

std::string StopConsoleCapture() {
    gCapturing = false;
    std::string out;
    out.swap(gCaptured);
    return out;
}

std::string PeekConsoleCapture() { return gCaptured; }

}  // namespace glim

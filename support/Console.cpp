#include "support/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace glim {

namespace {

bool gCapturing = false;
std::string gCaptured;
std::string gBuffer;

// Text waiting in the buffer is written once this much has gathered (for a pipe or a file).
constexpr std::size_t BLOCK_SIZE = 1 << 16;

// A person reading the terminal follows the match as it happens, so there every line is written
// as it ends; a pipe or a file gets the text in large blocks, which is much faster.
bool LineByLine() {
    static const bool toTerminal = ::isatty(STDOUT_FILENO) == 1;
    return toTerminal;
}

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
    if (gBuffer.size() >= BLOCK_SIZE || (LineByLine() && std::memchr(data, '\n', len) != nullptr)) FlushConsole();
}

}  // namespace

void FlushConsole() {
    std::size_t done = 0;
    while (done < gBuffer.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, gBuffer.data() + done, gBuffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a closed or failing standard output loses the text, nothing more
        done += static_cast<std::size_t>(n);
    }
    gBuffer.clear();
}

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

void StartConsoleCapture() {
    FlushConsole();
    gCapturing = true;
    gCaptured.clear();
}

std::string StopConsoleCapture() {
    gCapturing = false;
    std::string out;
    out.swap(gCaptured);
    return out;
}

std::string PeekConsoleCapture() { return gCaptured; }

}  // namespace glim

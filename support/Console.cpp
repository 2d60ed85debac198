#include "support/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <utility>

#include "support/ExitStatus.h"
#include "support/Keyboard.h"

namespace glim {

namespace {

bool gCapturing = false;
std::string gCaptured;
std::string gBuffer;
// How much of gBuffer has reached standard output. Kept outside the writing loop so that a signal
// that ends the program in the middle of a flush writes only the rest.
std::atomic<std::size_t> gWritten{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);
int gFailure = 0;
bool gFailureEndsProgram = true;

// Text waiting in the buffer is written once this much has gathered (for a pipe or a file).
constexpr std::size_t BLOCK_SIZE = 1 << 16;

// A person reading the terminal follows the match as it happens, so there every line is written
// as it ends; a pipe or a file gets the text in large blocks, which is much faster.
bool LineByLine() {
    static const bool toTerminal = ::isatty(STDOUT_FILENO) == 1;
    return toTerminal;
}

void FlushAtExit() { FlushConsole(); }

void WriteToStandardError(const char* text, std::size_t len) {
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

// The report cannot reach its reader (a full disk, a closed output): going on would only lose
// the rest of it as well, so the program says so and ends at once. The last flush can happen at
// exit or after a crash, so nothing here allocates or runs the exit handlers again.
[[noreturn]] void OutputFailed(int error) {
    static constexpr char PREFIX[] = "glim: the report could not be written to standard output: ";
    WriteToStandardError(PREFIX, sizeof PREFIX - 1);
    const char* reason = std::strerror(error);
    WriteToStandardError(reason, std::strlen(reason));
    WriteToStandardError("\n", 1);
    RestoreKeyboard();
    ::_exit(OUTPUT_FAILURE_STATUS);
}

void Emit(const char* data, std::size_t len) {
    // Whatever way the program ends normally (return from main, std::exit after a quit key), the
    // buffered text is written out.
    static const bool flushRegistered = std::atexit(FlushAtExit) == 0;
    (void)flushRegistered;
    // The buffer is made once, with room for a block and any one piece of text after it: a report
    // written after a crash in team code (an abort inside the C library's allocator, say) must
    // not need the allocator.
    static const bool reserved = (gBuffer.reserve(2 * BLOCK_SIZE), true);
    (void)reserved;
    if (gCapturing) {
        gCaptured.append(data, len);
        return;
    }
    gBuffer.append(data, len);
    if (gBuffer.size() >= BLOCK_SIZE || (LineByLine() && std::memchr(data, '\n', len) != nullptr)) FlushConsole();
}

}  // namespace

void FlushConsole() {
    while (gWritten < gBuffer.size()) {
        const std::size_t done = gWritten;
        const ssize_t n = ::write(STDOUT_FILENO, gBuffer.data() + done, gBuffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An output opened without blocking by whoever started the program: wait until it
            // takes more.
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n <= 0) {
            if (gFailureEndsProgram) OutputFailed(n < 0 ? errno : EIO);
            // A program that reports the failure itself (the tournament runner) loses the text
            // and learns of it through ConsoleFailure.
            if (gFailure == 0) gFailure = n < 0 ? errno : EIO;
            break;
        }
        gWritten = done + static_cast<std::size_t>(n);
    }
    gWritten = 0;
    gBuffer.clear();
}

void WritePendingConsoleText() {
    if (gCapturing) return;
    // A reader that went away or a file that may not grow is no reason to die of another signal
    // than the one being handled: those writes fail quietly instead. The two signals stay blocked
    // (pending, should a write have raised one) while the program ends.
    sigset_t quiet;
    sigemptyset(&quiet);
    sigaddset(&quiet, SIGPIPE);
    sigaddset(&quiet, SIGXFSZ);
    ::pthread_sigmask(SIG_BLOCK, &quiet, nullptr);
    const char* data = gBuffer.data();
    const std::size_t size = gBuffer.size();
    std::size_t done = gWritten;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    gWritten = done;
}

int ConsoleFailure() { return gFailure; }

void SetConsoleFailureEndsProgram(bool ends) { gFailureEndsProgram = ends; }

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
    const std::string line = text + '\n';
    WriteToStandardError(line.data(), line.size());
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

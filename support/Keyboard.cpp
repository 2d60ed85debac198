#include "support/Keyboard.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "support/Console.h"

namespace glim {

namespace {

// ---------------------------------------------------------------------------------------------
// The key stream.

std::deque<char> gPending;          // keys already decoded (or pushed), waiting to be read
std::string gRaw;                   // bytes read from the input but not decoded yet
std::size_t gRawPos = 0;
int gInputFd = STDIN_FILENO;
bool gScripted = false;
bool gEndOfInput = false;
KeyWaitHook gWaitHook = nullptr;

// How long the rest of an escape sequence may take to arrive after its ESC. A terminal sends the
// whole sequence at once; a lone ESC key is then told apart by the silence after it.
constexpr int SEQUENCE_WAIT_MS = 50;
// How often the window's hook runs while a key is awaited.
constexpr int HOOK_INTERVAL_MS = 10;
// Longest control sequence decoded; anything longer is dropped, whatever it was.
constexpr int MAX_SEQUENCE_LEN = 16;

// How often a program in the background looks whether it has been brought to the foreground.
constexpr int BACKGROUND_LOOK_MS = 100;

std::size_t RawAvailable() { return gRaw.size() - gRawPos; }

bool KeyboardWaitsForForeground();

// Reads whatever bytes the input holds, waiting at most waitMs for the first (waitMs < 0 waits as
// long as it takes). Returns TRUE when bytes were added. End of input, a closed descriptor or a
// read error all end the input for good: from then on no key is ever waiting.
bool ReadBytes(int waitMs) {
    if (gScripted || gEndOfInput) return false;
    if (gInputFd == STDIN_FILENO && KeyboardWaitsForForeground()) {
        if (waitMs != 0) ::poll(nullptr, 0, waitMs < 0 || waitMs > BACKGROUND_LOOK_MS ? BACKGROUND_LOOK_MS : waitMs);
        return false;
    }
    pollfd p{gInputFd, POLLIN, 0};
    const int r = ::poll(&p, 1, waitMs);
    if (r < 0) {
        if (errno != EINTR) gEndOfInput = true;
        return false;
    }
    if (r == 0) return false;
    if (p.revents & POLLNVAL) {
        gEndOfInput = true;
        return false;
    }
    char buf[256];
    const ssize_t n = ::read(gInputFd, buf, sizeof buf);
    if (n > 0) {
        if (gRawPos == gRaw.size()) {
            gRaw.clear();
            gRawPos = 0;
        }
        gRaw.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    gEndOfInput = true;
    return false;
}

bool HaveRaw(int waitMs) {
    while (RawAvailable() == 0) {
        if (!ReadBytes(waitMs)) return false;
    }
    return true;
}

unsigned char TakeRaw() { return static_cast<unsigned char>(gRaw[gRawPos++]); }
unsigned char PeekRaw() { return static_cast<unsigned char>(gRaw[gRawPos]); }

void PushArrow(unsigned char finalByte) {
    char code = 0;
    switch (finalByte) {
        case 'A': code = KEY_ARROW_UP; break;
        case 'B': code = KEY_ARROW_DOWN; break;
        case 'C': code = KEY_ARROW_RIGHT; break;
        case 'D': code = KEY_ARROW_LEFT; break;
        default: return;             // another function key: not a key of the game
    }
    gPending.push_back(KEY_ARROW);
    gPending.push_back(code);
}

// After an ESC: an arrow key's sequence (ESC [ A, ESC O A, also with modifier parameters such as
// ESC [ 1 ; 5 A) becomes 0 and the arrow's code; other sequences are dropped; an ESC that nothing
// follows is the Escape key itself.
void DecodeEscape() {
    if (!HaveRaw(SEQUENCE_WAIT_MS)) {
        gPending.push_back(27);
        return;
    }
    const unsigned char intro = PeekRaw();
    if (intro == 'O') {
        TakeRaw();
        if (HaveRaw(SEQUENCE_WAIT_MS)) PushArrow(TakeRaw());
        return;
    }
    if (intro != '[') {
        gPending.push_back(27);  // Escape, then the next byte is a key of its own
        return;
    }
    TakeRaw();
    for (int len = 0; len < MAX_SEQUENCE_LEN && HaveRaw(SEQUENCE_WAIT_MS); ++len) {
        const unsigned char b = PeekRaw();
        if (b >= 0x20 && b <= 0x3F) {  // parameter and intermediate bytes
            TakeRaw();
            continue;
        }
        if (b >= 0x40 && b <= 0x7E) PushArrow(TakeRaw());  // the final byte
        return;  // anything else ends a broken sequence and is read as a key of its own
    }
}

// Decodes one key from the input into gPending, waiting at most waitMs for it. Returns TRUE when
// gPending gained a key.
bool DecodeKey(int waitMs) {
    const std::size_t before = gPending.size();
    if (!HaveRaw(waitMs)) return false;
    const unsigned char c = TakeRaw();
    if (c == '\r') {
        // A carriage return and a line feed that arrive together (a file with DOS line ends)
        // are one Enter.
        if (RawAvailable() > 0 && PeekRaw() == '\n') TakeRaw();
        gPending.push_back(KEY_LINE_END);
    } else if (c == '\n') {
        gPending.push_back(KEY_LINE_END);
    } else if (c == 27) {
        DecodeEscape();
    } else {
        gPending.push_back(static_cast<char>(c));
    }
    return gPending.size() > before;
}

// ---------------------------------------------------------------------------------------------
// The terminal.

termios gSaved{};                       // the terminal as it was found
termios gRawMode{};                     // the terminal as the game uses it
volatile std::sig_atomic_t gRawActive = 0;  // raw mode is set; gSaved is what to put back
bool gInitDone = false;
bool gInputIsTerminal = false;          // standard input is a terminal

bool IsControllingTerminal() { return ::tcgetsid(STDIN_FILENO) != -1; }
bool InForeground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

// Puts the terminal in raw mode, keeping its settings to put back, but only when it is the
// program's own terminal and the program is in its foreground: a job started in the background
// (glim ... > file &) would be stopped for touching it, and a terminal that is not the program's
// own belongs to somebody else. Async-signal-safe.
void TakeTerminal() {
    if (gRawActive || !gInputIsTerminal || !IsControllingTerminal() || !InForeground()) return;
    if (::tcgetattr(STDIN_FILENO, &gSaved) != 0) return;
    // Keys arrive one by one without echo. ISIG stays, so Ctrl-C still interrupts the game; output
    // processing stays, so line ends still return the carriage.
    gRawMode = gSaved;
    gRawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    gRawMode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    gRawMode.c_cc[VMIN] = 1;
    gRawMode.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &gRawMode) == 0) gRawActive = 1;
}

// Reading the program's own terminal from the background would stop the program, so the keyboard
// waits until it is brought to the foreground, and takes the terminal then.
bool KeyboardWaitsForForeground() {
    if (gRawActive || !gInputIsTerminal) return false;
    TakeTerminal();
    return gRawActive == 0 && IsControllingTerminal() && !InForeground();
}

void RestoreAtExit() { RestoreKeyboard(); }

// Every signal whose usual action ends the process: Ctrl-C, SIGTERM, a hang-up, a reader of the
// output that went away (glim | head), a timer or resource limit that ran out (SIGALRM, SIGXCPU,
// SIGXFSZ), a signal sent by another program (SIGUSR1), an abort or a crash. The real-time
// signals are added when the handlers are installed.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
struct sigaction gPrevious[NSIG];   // what each of them did before the keyboard took it over
bool gHandlersInstalled = false;
bool gWriteConsoleOnSignal = false;  // the console's pending text is written before the end

// The signals sent to the program from outside (Ctrl-C, a kill, a timer): the program itself is
// sound, so what it told before them is written out. After a fault (a crash, an abort) its memory
// may be damaged; a reader that went away (SIGPIPE) or a file that may not grow (SIGXFSZ) would
// not take the text anyway.
bool SentFromOutside(int sig) {
    switch (sig) {
        case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS: case SIGFPE: case SIGSEGV: case SIGSYS:
        case SIGPIPE: case SIGXFSZ:
            return false;
        default:
            return true;
    }
}

// The terminal is put back and the report told so far is written, then the signal does what it
// did before (its usual action, or the handler that was there, such as a sanitizer's), so the
// process ends with the usual status. The signal's earlier action is back before anything is
// written, so the same signal sent again while the text is written ends the program at once.
void RestoreAndDie(int sig) {
    RestoreKeyboard();
    ::sigaction(sig, &gPrevious[sig], nullptr);
    if (gWriteConsoleOnSignal && SentFromOutside(sig)) WritePendingConsoleText();
    ::raise(sig);
}

void InstallSuspendHandler();

// Ctrl-Z: the shell gets its terminal back as it was; when the game is continued in the
// foreground, raw mode returns (continued in the background, it returns once the game is brought
// to the foreground and waits for a key).
void SuspendAndResume(int) {
    const int savedErrno = errno;
    RestoreKeyboard();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);  // stops here until SIGCONT
    InstallSuspendHandler();
    TakeTerminal();
    errno = savedErrno;
}

void InstallSuspendHandler() {
    struct sigaction sa {};
    sa.sa_handler = SuspendAndResume;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER | SA_RESTART;
    ::sigaction(SIGTSTP, &sa, nullptr);
}

void InstallRestoreHandlers() {
    if (gHandlersInstalled) return;
    gHandlersInstalled = true;
    struct sigaction sa {};
    sa.sa_handler = RestoreAndDie;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER;
    auto takeOver = [&sa](int sig) {
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &gPrevious[sig]) != 0 || gPrevious[sig].sa_handler == SIG_IGN) return;
        ::sigaction(sig, &sa, nullptr);
    };
    for (int sig : ENDING_SIGNALS) takeOver(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) takeOver(sig);
    struct sigaction oldTstp {};
    if (::sigaction(SIGTSTP, nullptr, &oldTstp) == 0 && oldTstp.sa_handler != SIG_IGN) InstallSuspendHandler();
}

}  // namespace

void InitKeyboard() {
    if (gInitDone) return;
    gInitDone = true;
    std::atexit(RestoreAtExit);
    gInputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    if (!gInputIsTerminal) return;
    InstallRestoreHandlers();
    TakeTerminal();
}

void WriteConsoleOnEndingSignals() {
    gWriteConsoleOnSignal = true;
    InstallRestoreHandlers();
}

void RestoreKeyboard() {
    // Async-signal-safe: called from signal handlers and the crash report. Should the program
    // have been moved to the background meanwhile, the terminal is still put back rather than
    // the program stopped for it.
    if (gRawActive) {
        sigset_t ttou, old;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &ttou, &old);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        gRawActive = 0;
    }
}

bool KeyPressed() {
    if (!gPending.empty()) return true;
    if (gWaitHook) {
        gWaitHook();
        if (!gPending.empty()) return true;
    }
    return DecodeKey(0);
}

char ReadKey() {
    FlushConsole();
    for (;;) {
        if (!gPending.empty()) {
            const char c = gPending.front();
            gPending.pop_front();
            return c;
        }
        if (gScripted) return KEY_LINE_END;
        const bool inputDone = gEndOfInput && RawAvailable() == 0;
        // Without a keyboard the wait ends at once; while a window is open its keys are still
        // awaited (it is the keyboard then, and closing it ends the program).
        if (inputDone && !gWaitHook) return KEY_LINE_END;
        if (gWaitHook) {
            gWaitHook();
            if (gPending.empty()) {
                if (inputDone) ::poll(nullptr, 0, HOOK_INTERVAL_MS);
                else DecodeKey(HOOK_INTERVAL_MS);
            }
        } else {
            DecodeKey(-1);
        }
    }
}

void ReadLineEnd() {
    while (ReadKey() != KEY_LINE_END) {
    }
}

void PushKey(char c) { gPending.push_back(c); }
void SetKeyWaitHook(KeyWaitHook hook) { gWaitHook = hook; }

void SetKeyScript(const std::string& keys) {
    gScripted = true;
    gPending.assign(keys.begin(), keys.end());
}

void SetKeyInputFd(int fd) {
    gInputFd = fd;
    gScripted = false;
    gEndOfInput = false;
    gPending.clear();
    gRaw.clear();
    gRawPos = 0;
}

}  // namespace glim

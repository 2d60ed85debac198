#include "support/Keyboard.h"

#include <deque>
#include <poll.h>
#include <unistd.h>

#include "support/Console.h"

namespace glim {

namespace {

std::deque<char> gPending;     // keys already decoded, waiting to be read
bool gScripted = false;
bool gEndOfInput = false;
KeyWaitHook gWaitHook = nullptr;

// Reads raw bytes from standard input while they are available; waitMs < 0 blocks.
bool FillFromInput(int waitMs) {
    if (gScripted || gEndOfInput) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int r = ::poll(&p, 1, waitMs);
    if (r <= 0) return false;
    char c;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) {
        gEndOfInput = true;
        return false;
    }
    if (c == '\n' || c == '\r') c = KEY_LINE_END;
    gPending.push_back(c);
    return true;
}

}  // namespace

void InitKeyboard() {}
void RestoreKeyboard() {}

bool KeyPressed() {
    if (!gPending.empty()) return true;
    return FillFromInput(0);
}

char ReadKey() {
    FlushConsole();
    while (gPending.empty()) {
        if (gScripted || gEndOfInput) return KEY_LINE_END;
        if (gWaitHook) {
            gWaitHook();
            FillFromInput(10);
        } else {
            FillFromInput(-1);
        }
    }
    const char c = gPending.front();
    gPending.pop_front();
    return c;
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

}  // namespace glim

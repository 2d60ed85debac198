// Keyboard: every key the program reads comes through here, from the terminal (raw mode, no
// echo, restored on every way out), from a pipe or file on standard input, from the game window,
// or from a script in tests. Arrow keys arrive as two keys, KEY_ARROW and the code of their
// direction (as a PC keyboard reports them); Enter arrives as the line-end key. At end of input
// no key is waiting and a key read returns the line-end key, so nothing ever waits forever
// without a keyboard.
#pragma once

#include <string>

namespace glim {

constexpr char KEY_LINE_END = 13;
// An arrow key: KEY_ARROW (the character 0), then the code of its direction.
constexpr char KEY_ARROW = 0;
constexpr char KEY_ARROW_UP = 72;
constexpr char KEY_ARROW_LEFT = 75;
constexpr char KEY_ARROW_RIGHT = 77;
constexpr char KEY_ARROW_DOWN = 80;

// Puts the terminal in raw mode when standard input is one, and installs the handlers that
// restore it on exit and on fatal signals. Safe to call more than once.
void InitKeyboard();
// For a program whose console is its report (glim): every signal sent to end it (Ctrl-C, SIGTERM,
// a hang-up, ...) first writes the console's pending text, so that a report going to a pipe or a
// file keeps what was told, also when standard input is not a terminal. The signal then ends the
// program as it would have (the shell reports 128 + its number).
void WriteConsoleOnEndingSignals();
// Restores the terminal as it was found. Safe to call more than once and from a signal handler.
void RestoreKeyboard();

bool KeyPressed();      // a key is waiting (never blocks)
char ReadKey();         // waits for one key, without echo
void ReadLineEnd();     // waits for a line end (keys before it are dropped)

// Keys from another source (the game window) join the same stream.
void PushKey(char c);
// Called while waiting for a key (every 10 ms) and by KeyPressed, so that the window keeps
// handling its events and keys typed in it are seen during the moves too.
using KeyWaitHook = void (*)();
void SetKeyWaitHook(KeyWaitHook hook);

// Test support: keys come from `keys` instead of standard input; after the script, end of input.
// The script holds keys as ReadKey returns them (an arrow key is the character 0 and its code).
void SetKeyScript(const std::string& keys);
// Test support: raw input is read from `fd` (a pipe, a file) and decoded like standard input.
void SetKeyInputFd(int fd);

}  // namespace glim

// Console: every line of text the program writes goes through here. On a terminal each line is
// written as it ends, so the console tells the match while it is played; to a pipe or a file the
// text is written in large blocks, so a match writes its report quickly. Either way the pending
// text is written before every wait for a key and at every exit. Tests capture the output instead
// of writing it to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace glim {

void WrStr(const char* text);
void WrStrN(const char* text, std::size_t maxLen);  // up to a NUL or maxLen characters
void WrChar(char c);
void WrCard(std::uint32_t value, unsigned width);   // right-aligned in at least `width` columns
void WrInt(std::int64_t value, unsigned width);
void WrReal(double value, unsigned decimals);       // fixed point, no minimum width
void WrLn();
void FlushConsole();
// Writes the text still waiting in the buffer, as far as standard output takes it, without
// allocating and without ending the program on a failed write: for a handler of a signal that
// ends the program, so that what the program told before it is not lost. Async-signal-safe; it
// leaves SIGPIPE and SIGXFSZ blocked, as it is the last thing the program does.
void WritePendingConsoleText();
// The error (errno) of the first write that standard output refused (a full disk, a closed pipe),
// 0 while none failed: the text is lost, and a program that promised it to its user says so.
int ConsoleFailure();
// Whether a refused write ends the program at once (the default: glim's report is all it has to
// give, so it says so on standard error and ends with its own status) or is only recorded for
// ConsoleFailure (a program that reports the failure itself, as the tournament runner does).
void SetConsoleFailureEndsProgram(bool ends);

// A diagnostic of the program itself (not part of a match's report): one line on standard error,
// after the console's pending text.
void WrErrorLine(const std::string& text);

// Test support: while capturing, output is collected instead of written.
void StartConsoleCapture();
void StartConsoleCapture(std::string alreadyCaptured);  // goes on from text captured before
bool ConsoleCapturing();
std::string StopConsoleCapture();   // returns what was written since the start
std::string PeekConsoleCapture();   // what was written so far, capture goes on

}  // namespace glim

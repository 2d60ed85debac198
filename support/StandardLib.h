// StandardLib: random numbers (reproducible or from the platform), the stopwatch, pauses and the
// helpers for fixed-size character arrays that the engine, the display and the teams share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glim {

// TRUE: RandomCard draws from the reproducible generator; FALSE: from the platform's source.
extern bool gPseudoRandom;

std::uint32_t RandomCard(std::uint32_t min, std::uint32_t max);
void SetSeed(std::uint32_t newSeed);
// The generator's current state, for code that must recognise a repeating sequence of draws.
std::uint32_t GetSeed();

void StartChrono();
float StopChrono();

// A moment taken from the stopwatch, so that a caller can measure a long stretch while others
// restart the single stopwatch in between (the display restarts it while it animates).
struct ChronoMark {
    int hour, minute, second, hundredths;
};
ChronoMark ChronoStartMark();           // the moment of the last StartChrono
// Seconds from `mark` until now, by the stopwatch's own reckoning; a stretch that passes midnight
// counts the day that began (the stopwatch itself ignores the date).
float SecondsSince(ChronoMark mark);
void Wait(float time);

std::uint32_t MinCard(std::uint32_t c1, std::uint32_t c2);

// The string helpers work on an array of n characters whose text ends at the first NUL or at the
// end of the array.
std::uint32_t StrLength(const char* str, std::size_t n);
void StrConcatenate(char* strTo, std::size_t nTo, const char* strFrom, std::size_t nFrom);
bool InStr(char c, const char* str, std::size_t n);

template <std::size_t N> std::uint32_t StrLength(const char (&str)[N]) { return StrLength(str, N); }
template <std::size_t N> bool InStr(char c, const char (&str)[N]) { return InStr(c, str, N); }
template <std::size_t N, std::size_t M>
void StrConcatenate(char (&strTo)[N], const char (&strFrom)[M]) { StrConcatenate(strTo, N, strFrom, M); }

// Resets the module to its state at program start (seed 94, pseudo-random on, clock-seeded
// platform source). Called once by the program entry; tests call it to start afresh.
void InitStandardLib();

}  // namespace glim

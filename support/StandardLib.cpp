/*
 * Draws random numbers from one of two generators, measures elapsed time by local time of day, and
 * handles text in fixed-size arrays. RandomCard picks its generator by gPseudoRandom; the
 * reproducible one advances gSeed on each draw, so equal seeds and equal calls give equal results.
 * The stopwatch functions share the single mark `start`, which StartChrono overwrites.
 */
#include "support/StandardLib.h"

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "support/Console.h"

namespace glim {

bool gPseudoRandom = true;

namespace {

std::uint32_t gSeed = 94;
std::mt19937 gPlatformRandom{std::random_device{}()};

using TimeOfDay = ChronoMark;
// Zero-initialised, so until StartChrono runs, times are measured from midnight.
TimeOfDay start{};

// The stopwatch's reckoning: differences of hours, minutes, seconds and hundredths, the date
// ignored.
float Difference(const TimeOfDay& from, const TimeOfDay& to) {
    return static_cast<float>((to.hour - from.hour) * 3600 + (to.minute - from.minute) * 60 +
                              (to.second - from.second) + (to.hundredths - from.hundredths) / 100.0);
}

TimeOfDay ReadTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto sinceEpoch = now.time_since_epoch();
    // Taken from the same `now` as the seconds, so both describe one instant; 987 ms becomes 98
    // hundredths.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms / 10)};
}

std::uint32_t PseudoRandomCardGenerator() {
    const std::uint32_t old = gSeed;
    // Seed 94 gives 32994 + 138 = 33132, modulo 1013 = 716. The product is 64-bit because SetSeed
    // accepts any 32-bit value.
    gSeed = static_cast<std::uint32_t>((static_cast<std::uint64_t>(gSeed) * 351u + 138u) % 1013u);
    if (gSeed == old) ++gSeed;  // 509 is the only fixed point of the step
    return gSeed;
}

}  // namespace

void InitStandardLib() {
    gPseudoRandom = true;
    gSeed = 94;
    gPlatformRandom.seed(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
}

std::uint32_t RandomCard(std::uint32_t min, std::uint32_t max) {
    // A reversed interval returns before any draw, so the reproducible sequence does not advance.
    if (max < min) {
        WrStr("ERROR calling RandomCardFromInterval: min ");
        WrCard(min, 0);
        WrStr(" is bigger than max ");
        WrCard(max, 0);
        WrLn();
        return min;
    }
    if (gPseudoRandom) {
        const double almostOne = static_cast<double>(0.99999f);
        // Scales a draw of 0..1012 to just under the interval's size, so 1012 still lands on max.
        // For 1..6, draw 716 gives offset 4.24 and result 5.
        const float factor = static_cast<float>((static_cast<double>(max - min) + almostOne) / 1012.0);
        const std::uint32_t c = PseudoRandomCardGenerator();
        const double offset = static_cast<double>(c) * static_cast<double>(factor);
        const std::uint64_t result = static_cast<std::uint64_t>(min) + static_cast<std::uint64_t>(offset);
        // Rounding in the float factor can push wide intervals past max, hence the clamp.
        return result > max ? max : static_cast<std::uint32_t>(result);
    }
    std::uniform_int_distribution<std::uint32_t> pick(0, max - min);
    return min + pick(gPlatformRandom);
}

void SetSeed(std::uint32_t newSeed) { gSeed = newSeed; }
std::uint32_t GetSeed() { return gSeed; }

void StartChrono() { start = ReadTimeOfDay(); }

// Leaves `start` untouched, so it can be read repeatedly; past midnight the result is negative.
float StopChrono() { return Difference(start, ReadTimeOfDay()); }

ChronoMark ChronoStartMark() { return start; }

float SecondsSince(ChronoMark mark) {
    float seconds = Difference(mark, ReadTimeOfDay());
    // From 23:59:50 to 00:00:10 the difference is -86380; adding 86400 gives 20.
    if (seconds < 0) seconds += 24 * 3600;
    return seconds;
}

void Wait(float time) {
    if (time > 0) {
        // What was written so far shows before the pause, so the console keeps pace with the
        // window's animation.
        FlushConsole();
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(time * 1000)));
    }
}

std::uint32_t MinCard(std::uint32_t c1, std::uint32_t c2) { return c2 < c1 ? c2 : c1; }

std::uint32_t StrLength(const char* str, std::size_t n) {
    // Comparing i + 1 with n avoids wrapping when n is 0; the result is at most n - 1.
    std::uint32_t i = 0;
    while (i + 1 < n && str[i] != '\0') ++i;
    return i;
}

void StrConcatenate(char* strTo, std::size_t nTo, const char* strFrom, std::size_t nFrom) {
    const std::uint32_t l = StrLength(strTo, nTo);
    if (nTo == 0 || nFrom == 0 || l > nTo - 1) return;
    // k is the last index copied, bounded by both arrays: with nTo 8, l 3 and nFrom 3, k is 2 and
    // slots 3 to 5 are written.
    const std::uint32_t k = MinCard(static_cast<std::uint32_t>(nTo - 1 - l), static_cast<std::uint32_t>(nFrom - 1));
    for (std::uint32_t i = 0; i <= k; ++i) strTo[l + i] = strFrom[i];
}

bool InStr(char c, const char* str, std::size_t n) {
    const std::uint32_t len = StrLength(str, n);
    for (std::uint32_t i = 0; i < len; ++i)
        if (str[i] == c) return true;
    return false;
}

}  // namespace glim

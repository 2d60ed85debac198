#include <gtest/gtest.h>

#include "support/Console.h"
#include "support/StandardLib.h"

using namespace glim;

TEST(RandomCard, PseudoRandomSequenceFromInitialSeed) {
    InitStandardLib();
    const std::uint32_t expected[] = {716, 230, 841, 546, 327, 446, 682, 452, 762, 168};
    for (std::uint32_t e : expected) EXPECT_EQ(RandomCard(0, 1012), e);
}

TEST(RandomCard, RangeAndEdgeCases) {
    InitStandardLib();
    SetSeed(94);
    EXPECT_EQ(RandomCard(1, 6), 5u);

    SetSeed(509);
    RandomCard(0, 1012);
    EXPECT_EQ(GetSeed(), 510u);  // the fixed point is stepped over

    const std::uint32_t big = 4000000000u;
    SetSeed(big);
    RandomCard(7, 7);
    EXPECT_EQ(GetSeed(), static_cast<std::uint32_t>((static_cast<std::uint64_t>(big) * 351 + 138) % 1013));

    // The widest interval never goes past max, even for the generator's largest state.
    for (std::uint32_t s = 0; s < 1013; ++s) {
        SetSeed(s);
        EXPECT_LE(RandomCard(0, 0xFFFFFFFFu - 1), 0xFFFFFFFFu - 1);
        SetSeed(s);
        EXPECT_LE(RandomCard(10, 1000), 1000u);
    }
}

TEST(RandomCard, MinAboveMaxReportsAndDoesNotAdvance) {
    InitStandardLib();
    StartConsoleCapture();
    EXPECT_EQ(RandomCard(5, 3), 5u);
    EXPECT_EQ(StopConsoleCapture(), "ERROR calling RandomCardFromInterval: min 5 is bigger than max 3\n");
    EXPECT_EQ(GetSeed(), 94u);
}

TEST(StringHelpers, LengthConcatenateAndSearch) {
    char full[4] = {'a', 'b', 'c', 'd'};
    char two[10] = {'a', 'b'};
    char none[5] = {};
    EXPECT_EQ(StrLength(full), 3u);
    EXPECT_EQ(StrLength(two), 2u);
    EXPECT_EQ(StrLength(none), 0u);

    char to[10] = {'a', 'b', 0, 0, 0, 0, 0, 0, 0, 'z'};
    const char from[3] = {'c', 'd', 0};
    StrConcatenate(to, from);
    EXPECT_STREQ(to, "abcd");
    EXPECT_EQ(to[9], 'z');

    char small[4] = {'x', 'y', 0, 0};
    const char longer[4] = {'1', '2', '3', 0};
    StrConcatenate(small, longer);  // no room for all: stops at the end, no terminator
    EXPECT_EQ(std::string(small, 4), "xy12");

    const char cells[13] = "EXHGexghbma ";
    EXPECT_TRUE(InStr(' ', cells));
    EXPECT_FALSE(InStr('z', cells));
    EXPECT_FALSE(InStr('a', none));
}

TEST(Stopwatch, MarkOutlivesARestartOfTheStopwatch) {
    StartChrono();
    const ChronoMark matchStart = ChronoStartMark();
    Wait(0.03f);
    StartChrono();  // as the window's animation does during a match
    const float sinceRestart = StopChrono();
    const float sinceMark = SecondsSince(matchStart);
    EXPECT_GT(sinceMark, sinceRestart);
    EXPECT_GE(sinceMark, 0.02f);  // the stopwatch counts whole hundredths
}

TEST(Stopwatch, StretchOverMidnightCountsTheNewDay) {
    StartChrono();
    ChronoMark anHourAhead = ChronoStartMark();
    anHourAhead.hour += 1;  // "an hour from now" yesterday: the stretch crossed midnight
    EXPECT_NEAR(SecondsSince(anHourAhead), 23 * 3600.0f, 1.0f);
}

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "support/Console.h"
#include "support/Keyboard.h"

using namespace glim;

namespace {

// Feeds `bytes` to the keyboard through a pipe, as if standard input were a pipe or a file.
// With `close` the writer goes away, so the input ends after the bytes.
int FeedPipe(const std::string& bytes, bool close = true) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (close) ::close(fds[1]);
    SetKeyInputFd(fds[0]);
    return fds[1];
}

std::vector<int> ReadKeys(int n) {
    std::vector<int> keys;
    for (int i = 0; i < n; ++i) keys.push_back(static_cast<unsigned char>(ReadKey()));
    return keys;
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::vector<int> keys;  // what ReadKey returns, in order, before the input ends
};

class KeyDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoding, BytesBecomeKeys) {
    const DecodeCase& c = GetParam();
    FeedPipe(c.input);
    EXPECT_EQ(ReadKeys(static_cast<int>(c.keys.size())), c.keys);
    // Then the input is over: nothing is waiting and every read is a line end, without waiting.
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(ReadKey(), KEY_LINE_END);
    EXPECT_EQ(ReadKey(), KEY_LINE_END);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeyDecoding,
    testing::Values(
        DecodeCase{"PlainKeys", "pq +", {'p', 'q', ' ', '+'}},
        DecodeCase{"ArrowsCsi", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
        DecodeCase{"ArrowsSs3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 72, 0, 80, 0, 77, 0, 75}},
        DecodeCase{"ArrowWithModifier", "\x1b[1;5Cx", {0, 77, 'x'}},
        DecodeCase{"OtherFunctionKeysDropped", "\x1b[3~\x1bOPd\x1b[15~", {'d'}},
        DecodeCase{"LoneEscapeAtEnd", "a\x1b", {'a', 27}},
        DecodeCase{"EscapeThenKey", "\x1bq", {27, 'q'}},
        DecodeCase{"CarriageReturnAndLineFeed", "\r\n\n\r", {13, 13, 13}},
        DecodeCase{"CrLfIsOneEnter", "a\r\nb", {'a', 13, 'b'}},
        DecodeCase{"BrokenSequenceEndsAtEnd", "z\x1b[1;", {'z'}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Keyboard, KeyPressedNeverBlocksAndSeesLaterKeys) {
    const int writer = FeedPipe("", false);  // input open, nothing typed yet
    EXPECT_FALSE(KeyPressed());
    ASSERT_EQ(::write(writer, "\x1b[D", 3), 3);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKeys(2), (std::vector<int>{0, 75}));
    EXPECT_FALSE(KeyPressed());
    ::close(writer);
}

TEST(Keyboard, ReadLineEndDropsKeysBeforeTheLineEnd) {
    FeedPipe("abc\nd");
    ReadLineEnd();
    EXPECT_EQ(ReadKey(), 'd');
    ReadLineEnd();  // at end of input it returns at once
    EXPECT_EQ(ReadKey(), KEY_LINE_END);
}

TEST(Keyboard, ScriptAndPushedKeysJoinTheStream) {
    SetKeyScript(std::string("x\0H", 3));
    PushKey('w');  // a key from the window comes after those already waiting
    EXPECT_EQ(ReadKeys(4), (std::vector<int>{'x', 0, 'H', 'w'}));
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(ReadKey(), KEY_LINE_END);
}

int gHookCalls = 0;
void CountingHook() {
    // The window delivers a key after a few rounds of its event loop.
    if (++gHookCalls == 3) PushKey('s');
}

TEST(Keyboard, WaitHookRunsWhileAKeyIsAwaited) {
    const int writer = FeedPipe("", false);
    gHookCalls = 0;
    SetKeyWaitHook(CountingHook);
    EXPECT_EQ(ReadKey(), 's');
    EXPECT_EQ(gHookCalls, 3);
    SetKeyWaitHook(nullptr);
    ::close(writer);
}

TEST(Keyboard, AtEndOfInputAnOpenWindowIsStillTheKeyboard) {
    FeedPipe("a");  // the input ends after one key
    EXPECT_EQ(ReadKey(), 'a');
    gHookCalls = 0;
    SetKeyWaitHook(CountingHook);  // a window is open: its key is awaited
    EXPECT_EQ(ReadKey(), 's');
    EXPECT_EQ(gHookCalls, 3);
    SetKeyWaitHook(nullptr);       // no window: the wait ends at once
    EXPECT_EQ(ReadKey(), KEY_LINE_END);
}

TEST(Keyboard, ConsoleIsFlushedBeforeAKeyIsAwaited) {
    SetKeyScript("k");
    testing::internal::CaptureStdout();
    WrStr("Any key to continue or (q)uit");
    ReadKey();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Any key to continue or (q)uit");
}

}  // namespace

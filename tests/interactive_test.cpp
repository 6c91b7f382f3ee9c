// Lockstep dialogues: every line must arrive before the program waits for input.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dialogue_cases.hpp"
#include "program.hpp"

namespace kalkulacka::testing {
namespace {

class Interactive : public ::testing::TestWithParam<Conversation::Channel> {};

TEST_P(Interactive, EachLineArrivesBeforeTheNextInputIsNeeded) {
    if (GetParam() == Conversation::Channel::terminal && windows_program()) {
        GTEST_SKIP() << "under wine a terminal is a Windows console, which echoes what is typed "
                        "and draws the screen its own way; InteractiveConsole talks to it";
    }
    Conversation talk(GetParam());
    ASSERT_TRUE(talk.expect(prompt));
    talk.send("7/2\n");
    ASSERT_TRUE(talk.expect("7/2=3\n7%2=1\n" + question));
    talk.send("a\n");
    ASSERT_TRUE(talk.expect(prompt));
    talk.send("x\n");
    ASSERT_TRUE(talk.expect(retry));
    talk.send("3+");
    talk.send("\n");
    talk.send("4\n");
    ASSERT_TRUE(talk.expect("3+4=7\n" + question));
    talk.send("a\n");
    ASSERT_TRUE(talk.expect(prompt));
    talk.send("5/0\n");
    ASSERT_TRUE(talk.expect(zero_divisor + question));
    talk.send("n\n");
    EXPECT_EQ(talk.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, Interactive,
                         ::testing::Values(Conversation::Channel::pipe,
                                           Conversation::Channel::terminal),
                         [](const auto& test) {
                             return test.param == Conversation::Channel::pipe ? "Pipe" : "Terminal";
                         });

// At a Windows console, which wine makes of a terminal, the dialogue goes
// line by line as anywhere else. The console echoes each line and draws the
// screen with escape sequences, so only what it shows is compared.
TEST(InteractiveConsole, EachLineShowsBeforeTheNextInputIsNeeded) {
    if (!windows_program()) {
        GTEST_SKIP() << "a terminal is a Windows console only for a Windows program";
    }
    Conversation talk(Conversation::Channel::terminal);
    ASSERT_TRUE(talk.expect_shown("Zadej pocetni priklad:"));
    talk.send("7/2\r");
    ASSERT_TRUE(talk.expect_shown("7%2=1"));
    ASSERT_TRUE(talk.expect_shown("Chces pokracovat? a-ano:"));
    talk.send("a\r");
    ASSERT_TRUE(talk.expect_shown("Zadej pocetni priklad:"));
    talk.send("2*21\r");
    ASSERT_TRUE(talk.expect_shown("2*21=42"));
    talk.send("n\r");
    EXPECT_EQ(talk.wait(), 0);
}

TEST(InteractivePipe, EndOfInputAtTheQuestionEndsTheRun) {
    Conversation talk(Conversation::Channel::pipe);
    ASSERT_TRUE(talk.expect(prompt));
    talk.send("2*21\n");
    ASSERT_TRUE(talk.expect("2*21=42\n" + question));
    talk.close_input();
    EXPECT_EQ(talk.wait(), 0);
}

// With a non-blocking standard input, the program waits for input, neither
// ending at the first EAGAIN nor spinning on it: over its whole run it uses
// a fraction of the second it waits.
TEST(InteractivePipe, NonBlockingInputIsWaitedFor) {
    Conversation talk(Conversation::Channel::pipe, Conversation::Reading::nonblocking);
    ASSERT_TRUE(talk.expect(prompt));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(talk.running());
    talk.send("6*7\n");
    ASSERT_TRUE(talk.expect("6*7=42\n" + question));
    talk.send("n\n");
    EXPECT_EQ(talk.wait(), 0);
    EXPECT_LT(talk.cpu_time(), std::chrono::milliseconds(300))
        << "the program spins while it waits";
}

}  // namespace
}  // namespace kalkulacka::testing

// The built program through real pipes: whole dialogues, I/O failures, memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "batch.hpp"
#include "dialogue_cases.hpp"
#include "program.hpp"

namespace kalkulacka::testing {
namespace {

class Program : public ::testing::TestWithParam<std::tuple<DialogueRow, std::size_t>> {};

// Each dialogue through real pipes, its input sent whole or a few bytes at
// a time.
TEST_P(Program, WritesExpectedBytesAndStatus) {
    const auto& [row, piece] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    Launch launch;
    launch.piece = piece;
    const Finished run = run_program(dialogue.input, launch);
    ASSERT_FALSE(run.timed_out);
    const std::string expected = written(dialogue.output);
    EXPECT_TRUE(run.out == expected) << first_difference(run.out, expected);
    EXPECT_EQ(run.status, dialogue.status);
    EXPECT_EQ(run.err, "");
}

// Lines that end in CR LF, as a Windows program writes them, read as the
// same lines ending in LF.
TEST_P(Program, ReadsCrLfLinesAsLfLines) {
    const auto& [row, piece] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    Launch launch;
    launch.piece = piece;
    const Finished run = run_program(crlf(dialogue.input), launch);
    ASSERT_FALSE(run.timed_out);
    const std::string expected = written(dialogue.output);
    EXPECT_TRUE(run.out == expected) << first_difference(run.out, expected);
    EXPECT_EQ(run.status, dialogue.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Program,
                         ::testing::Combine(::testing::ValuesIn(dialogue_rows()),
                                            ::testing::Values(std::size_t{65536}, std::size_t{7})),
                         [](const auto& test) {
                             return std::get<0>(test.param).name() + "_Piece" +
                                    std::to_string(std::get<1>(test.param));
                         });

// A reader slower than the program, on a non-blocking standard output: the
// program waits for room rather than failing or spinning, and every byte
// arrives.
TEST(ProgramNonBlocking, SlowReaderGetsEveryByte) {
    const DialogueCase batch = make_batch("", Mix::divisions, 4000, 4);
    Launch launch;
    launch.out = Stdout::nonblocking_pipe;
    launch.reader_delay = std::chrono::milliseconds(300);
    const Finished run = run_program(batch.input, launch);
    ASSERT_FALSE(run.timed_out);
    const std::string expected = written(batch.output);
    EXPECT_TRUE(run.out == expected) << first_difference(run.out, expected);
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.cpu_time, std::chrono::milliseconds(150)) << "the program spins while it waits";
}

TEST(ProgramArguments, AreIgnored) {
    Launch launch;
    launch.arguments = {"--help", "-x", "7/2"};
    const Finished run = run_program("1+1\nn\n", launch);
    EXPECT_EQ(run.out, written(prompt + "1+1=2\n" + question));
    EXPECT_EQ(run.status, 0);
}

// The buffers are not on the stack: the program runs under a 64 KiB stack
// limit, smaller than the two buffers together.
TEST(ProgramResources, RunsUnderSmallStack) {
    if (windows_program()) {
        GTEST_SKIP() << "a Windows program's stack is set in its executable, not by ulimit";
    }
    const DialogueCase batch = make_batch("", Mix::messages, 4000, 5);
    Launch launch;
    launch.stack_limit_kib = 64;
    const Finished run = run_program(batch.input, launch);
    ASSERT_FALSE(run.timed_out);
    const std::string expected = written(batch.output);
    EXPECT_TRUE(run.out == expected) << first_difference(run.out, expected);
    EXPECT_EQ(run.status, 0);
}

struct FailureCase {
    std::string name;
    Launch launch;
    std::string input;
};

void PrintTo(const FailureCase& failure, std::ostream* os) {
    *os << failure.name;
}

class ProgramFailure : public ::testing::TestWithParam<FailureCase> {};

// A failure of the program's own I/O is no dialogue: status 1, and quiet.
TEST_P(ProgramFailure, EndsWithStatusOne) {
    const FailureCase& failure = GetParam();
    if (failure.launch.out == Stdout::full_device && !has_full_device()) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    const Finished run = run_program(failure.input, failure.launch);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFailure,
    ::testing::Values(FailureCase{"FullDevice", {Stdin::pipe, Stdout::full_device, {}}, "1+1\nn\n"},
                      FailureCase{"StdoutClosed", {Stdin::pipe, Stdout::closed, {}}, "1+1\nn\n"},
                      FailureCase{"ReaderGone", {Stdin::pipe, Stdout::reader_gone, {}}, "1+1\nn\n"},
                      FailureCase{"StdinDirectory", {Stdin::directory, Stdout::pipe, {}}, ""},
                      FailureCase{"StdinClosed", {Stdin::closed, Stdout::pipe, {}}, ""}),
    [](const auto& test) { return test.param.name; });

TEST(ProgramFailure, FailedReadStillShowsThePrompt) {
    const Finished run = run_program("", {Stdin::directory, Stdout::pipe, {}});
    EXPECT_EQ(run.out, written(prompt));
    EXPECT_EQ(run.status, 1);
}

// A reader that goes away during a long batch stops the program at once,
// rather than after it has computed the rest.
TEST(ProgramFailure, ReaderGoneDuringLongBatch) {
    std::string input;
    for (int i = 0; i < 200000; ++i) {
        input += "1+1\na\n";
    }
    const Finished run = run_program(input, {Stdin::pipe, Stdout::reader_gone, {}});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
}

// A line of `length` bytes of `fill` between `before` and `after`.
struct LongLineCase {
    std::string name;
    std::string before;
    char fill;
    std::string after;
    std::string output;
};

void PrintTo(const LongLineCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramMemory : public ::testing::TestWithParam<LongLineCase> {};

// A very long line streams through the fixed buffers: the program's peak
// memory on a 48 MiB line is less than 1 MiB above its peak on a 1 MiB one,
// so not even a fiftieth of the longer line is kept. The margin is wide as
// the peak of the short run varies by a few hundred KiB: how much of its
// buffers and its own code a run touches depends on how the input arrives.
TEST_P(ProgramMemory, LongLineStreamsThrough) {
    const LongLineCase& c = GetParam();
    Launch launch;
    launch.measure_peak = !launched_through_emulator();
    std::vector<long> peaks;
    for (const std::size_t mib : {1U, 48U}) {
        const std::string input = c.before + std::string(mib << 20U, c.fill) + c.after;
        const Finished run = run_program(input, launch);
        ASSERT_FALSE(run.timed_out);
        EXPECT_TRUE(run.out == written(c.output))
            << "output begins " << ::testing::PrintToString(run.out.substr(0, 200));
        EXPECT_EQ(run.status, 0);
        peaks.push_back(run.peak_rss_kib);
    }
    if (!launch.measure_peak) {
        GTEST_SKIP() << "the output was right; peak memory is not measured, as it would be the "
                        "emulator's or wine's";
    }
    ASSERT_GT(peaks[0], 0);
    EXPECT_LT(peaks[1] - peaks[0], 1024) << "peaks " << peaks[0] << " and " << peaks[1] << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramMemory,
    ::testing::Values(
        LongLineCase{"Junk", "", 'x', "\n1+1\nn\n", prompt + retry + "1+1=2\n" + question},
        LongLineCase{"BlanksBeforeNumber", "", ' ', "1+1\nn\n", prompt + "1+1=2\n" + question},
        LongLineCase{"LeadingZeros", "1+", '0', "2\nn\n", prompt + "1+2=3\n" + question},
        LongLineCase{"Digits", "1+", '7', "\n1+1\nn\n", prompt + retry + "1+1=2\n" + question},
        LongLineCase{"RestOfProblemLine", "1+1 ", 'y', "\nn\n", prompt + "1+1=2\n" + question}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kalkulacka::testing

// The handle streams under injected faults: short counts, a non-blocking
// pipe that is empty or full, a pipe whose other end has gone, and errors;
// and the whole dialogue over them as text streams.
#include "windows_io.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "console.hpp"
#include "console_buffers.hpp"
#include "dialogue.hpp"
#include "dialogue_cases.hpp"
#include "text_stream.hpp"

namespace kalkulacka::testing {
namespace {

// One scripted result of a ReadFile or WriteFile: move at most `count`
// bytes, or fail with `error` if it is not 0.
struct Step {
    std::size_t count;
    std::uint32_t error = 0;
};

const Step empty_pipe{0, ERROR_NO_DATA};  // a read of a non-blocking pipe with nothing in it
const Step full_pipe{0};                  // a write to a non-blocking pipe that is full

// Handle calls that follow a script, taking the steps in turn and starting
// over at the end. Reads come from `input` and end as a pipe does, with
// ERROR_BROKEN_PIPE; writes go to `output`. Every call is logged.
class ScriptedCalls final : public HandleCalls {
public:
    ScriptedCalls(std::string input, std::vector<Step> reads, std::vector<Step> writes)
        : input_(std::move(input)), reads_(std::move(reads)), writes_(std::move(writes)) {}

    Transfer read(void* /*handle*/, std::span<char> into) override {
        const Step step = next(reads_, read_at_);
        log.push_back(step.error == ERROR_NO_DATA ? 'R' : 'r');
        if (step.error != 0) {
            return {0, step.error};
        }
        const std::string_view rest = std::string_view(input_).substr(taken_);
        if (rest.empty()) {
            return {0, ERROR_BROKEN_PIPE};
        }
        const std::size_t count = std::min({into.size(), rest.size(), step.count});
        std::copy_n(rest.begin(), count, into.begin());
        taken_ += count;
        return {count, 0};
    }

    Transfer write(void* /*handle*/, std::span<const char> bytes) override {
        const Step step = next(writes_, write_at_);
        log.push_back(step.error == 0 && step.count == 0 ? 'W' : 'w');
        if (step.error != 0) {
            return {0, step.error};
        }
        const std::size_t count = std::min(bytes.size(), step.count);
        output.append(bytes.data(), count);
        return {count, 0};
    }

    void sleep(std::uint32_t milliseconds) override {
        log.push_back('s');
        pauses.push_back(milliseconds);
    }

    std::string output;
    // One letter a call: r and w for reads and writes, R and W for those
    // that found the pipe not ready, s for sleeps.
    std::string log;
    std::vector<std::uint32_t> pauses;

private:
    static Step next(const std::vector<Step>& steps, std::size_t& at) {
        const Step step = steps[at];
        at = (at + 1) % steps.size();
        return step;
    }

    std::string input_;
    std::size_t taken_ = 0;
    std::vector<Step> reads_;
    std::vector<Step> writes_;
    std::size_t read_at_ = 0;
    std::size_t write_at_ = 0;
};

// Runs the dialogue as the program does on Windows: text streams over
// handles whose calls are `calls`.
int run_over(ScriptedCalls& calls) {
    HandleSource binary_source(nullptr, calls);
    HandleSink binary_sink(nullptr, calls);
    TextSource source(binary_source, false);
    std::vector<char> staging(2 * buffer_size);
    TextSink sink(binary_sink, staging);
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    return run_dialogue(in, out);
}

struct Faults {
    std::string name;
    std::vector<Step> reads;
    std::vector<Step> writes;
};

void PrintTo(const Faults& faults, std::ostream* os) {
    *os << faults.name;
}

const std::vector<Faults>& fault_patterns() {
    static const std::vector<Faults> patterns{
        {"ShortCounts", {{1}, {2}, {7}}, {{1}, {3}, {5}}},
        {"NotReady", {empty_pipe, empty_pipe, {3}, {1}}, {full_pipe, {6}, full_pipe, {1}}},
    };
    return patterns;
}

class HandleFaults : public ::testing::TestWithParam<std::tuple<Faults, DialogueRow>> {};

// Whatever Windows does short of failing, the dialogue comes out whole, in
// order, each line ending in CR LF, with its status; and a pipe that is not
// ready is slept on before it is asked again, for longer each time, up to a
// bound.
TEST_P(HandleFaults, DialogueComesOutIntact) {
    const auto& [faults, row] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    ScriptedCalls calls(crlf(dialogue.input), faults.reads, faults.writes);
    EXPECT_EQ(run_over(calls), dialogue.status);
    const std::string expected = crlf(dialogue.output);
    EXPECT_TRUE(calls.output == expected) << first_difference(calls.output, expected);
    for (std::size_t i = 0; i < calls.log.size(); ++i) {
        if (calls.log[i] == 'R' || calls.log[i] == 'W') {
            EXPECT_TRUE(i + 1 < calls.log.size() && calls.log[i + 1] == 's')
                << "call " << i << " of " << calls.log;
        }
    }
    for (const std::uint32_t pause : calls.pauses) {
        EXPECT_GE(pause, 1U);
        EXPECT_LE(pause, 16U);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, HandleFaults,
                         ::testing::Combine(::testing::ValuesIn(fault_patterns()),
                                            ::testing::ValuesIn(dialogue_rows())),
                         [](const auto& test) {
                             return std::get<0>(test.param).name + "_" +
                                    std::get<1>(test.param).name();
                         });

// A pipe that stays not ready is slept on for 1, 2, 4, 8 and then 16 ms at
// a time: quick to see input that comes soon, cheap while none does.
TEST(HandleWait, PausesDoubleUpToABound) {
    const std::vector<std::uint32_t> expected{1, 2, 4, 8, 16, 16, 16};
    ScriptedCalls reading(
        "x",
        {empty_pipe, empty_pipe, empty_pipe, empty_pipe, empty_pipe, empty_pipe, empty_pipe, {1}},
        {{100}});
    HandleSource source(nullptr, reading);
    std::array<char, 4> buffer{};
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{1});
    EXPECT_EQ(reading.pauses, expected);

    ScriptedCalls writing("", {{100}},
                          {full_pipe,
                           full_pipe,
                           full_pipe,
                           full_pipe,
                           full_pipe,
                           full_pipe,
                           full_pipe,
                           {1},
                           full_pipe,
                           {1}});
    HandleSink sink(nullptr, writing);
    EXPECT_TRUE(sink.write(std::string_view("ab")));
    EXPECT_EQ(writing.output, "ab");
    std::vector<std::uint32_t> then_again = expected;
    then_again.push_back(1);  // after bytes went, the pauses start short again
    EXPECT_EQ(writing.pauses, then_again);
}

struct FailureCase {
    std::string name;
    std::vector<Step> reads;
    std::vector<Step> writes;
};

void PrintTo(const FailureCase& failure, std::ostream* os) {
    *os << failure.name;
}

class HandleFailure : public ::testing::TestWithParam<FailureCase> {};

// A failure of Windows is a failure of the run: status 1, and no loop.
TEST_P(HandleFailure, EndsTheRunWithStatusOne) {
    const FailureCase& failure = GetParam();
    ScriptedCalls calls("1+1\r\na\r\n2+2\r\nn\r\n", failure.reads, failure.writes);
    EXPECT_EQ(run_over(calls), 1);
    EXPECT_LT(calls.log.size(), 10U) << calls.log;
}

const std::vector<FailureCase>& failure_cases() {
    static const std::vector<FailureCase> cases{
        FailureCase{"ReadError", {{0, ERROR_ACCESS_DENIED}}, {{100}}},
        FailureCase{"NoStandardInput", {{0, ERROR_INVALID_HANDLE}}, {{100}}},
        FailureCase{"WriteError", {{100}}, {{0, ERROR_DISK_FULL}}},
        FailureCase{"ReaderGone", {{100}}, {{0, ERROR_NO_DATA}}},
        FailureCase{"ReaderClosed", {{100}}, {{0, ERROR_BROKEN_PIPE}}}};
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, HandleFailure, ::testing::ValuesIn(failure_cases()),
                         [](const auto& test) { return test.param.name; });

// The end of a file, as an overlapped read reports it, ends the input as
// the end of a pipe does.
TEST(HandleRead, EndOfFileEndsTheInput) {
    ScriptedCalls calls("", {{0, ERROR_HANDLE_EOF}}, {{100}});
    HandleSource source(nullptr, calls);
    std::array<char, 4> buffer{};
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{0});
}

// The real calls on handles that are not open fail, and so do the streams.
TEST(HandleCalls, RealCallsOnNoHandleFail) {
    HandleCalls calls;
    HandleSource source(INVALID_HANDLE_VALUE, calls);
    std::array<char, 16> buffer{};
    EXPECT_EQ(source.read(buffer), std::nullopt);
    HandleSink sink(INVALID_HANDLE_VALUE, calls);
    EXPECT_FALSE(sink.write(std::string_view("1+1=2\r\n")));
}

// The real pause takes its time: the waits on a non-blocking pipe rely on it
// not to spin, and under wine much of a spin's processor time is the
// server's, which the test below cannot see.
TEST(HandleCalls, RealSleepPauses) {
    HandleCalls calls;
    const auto start = std::chrono::steady_clock::now();
    calls.sleep(40);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// The processor time this process has used so far.
std::chrono::microseconds processor_time() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return (std::uint64_t{time.dwHighDateTime} << 32U) | time.dwLowDateTime;
    };
    // FILETIME counts in units of 100 ns.
    return std::chrono::microseconds((ticks(kernel) + ticks(user)) / 10);
}

// A pipe in non-blocking mode (PIPE_NOWAIT), really empty and really full:
// the streams wait until the other end has read or written, a while later,
// and use a fraction of that while in processor time.
TEST(HandleCalls, RealNonBlockingPipeIsWaitedFor) {
    constexpr auto delay = std::chrono::milliseconds(300);
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 4096), FALSE);
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    ASSERT_NE(SetNamedPipeHandleState(read_end, &mode, nullptr, nullptr), FALSE);
    ASSERT_NE(SetNamedPipeHandleState(write_end, &mode, nullptr, nullptr), FALSE);
    HandleCalls calls;

    const auto reading_started = processor_time();
    std::thread writer([&] {
        std::this_thread::sleep_for(delay);
        HandleSink(write_end, calls).write(std::string_view("6*7\r\n"));
    });
    HandleSource source(read_end, calls);
    std::array<char, 16> buffer{};
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{5});
    writer.join();
    EXPECT_LT(processor_time() - reading_started, delay / 3) << "reading spins";

    const std::string batch(100000, 'x');
    std::string received;
    const auto writing_started = processor_time();
    std::thread reader([&] {
        std::this_thread::sleep_for(delay);
        HandleSource drain(read_end, calls);
        std::array<char, 4096> chunk{};
        while (received.size() < batch.size()) {
            const std::optional<std::size_t> count = drain.read(chunk);
            if (!count || *count == 0) {
                break;
            }
            received.append(chunk.data(), *count);
        }
    });
    EXPECT_TRUE(HandleSink(write_end, calls).write(batch));
    reader.join();
    EXPECT_LT(processor_time() - writing_started, delay / 3) << "writing spins";
    EXPECT_TRUE(received == batch) << received.size() << " bytes of " << batch.size();
    CloseHandle(read_end);
    CloseHandle(write_end);
}

// The real calls on a real pipe: bytes go through, and a pipe whose writer
// has gone reads as the end.
TEST(HandleCalls, RealPipeCarriesBytesToItsEnd) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 0), FALSE);
    HandleCalls calls;
    HandleSink sink(write_end, calls);
    EXPECT_TRUE(sink.write(std::string_view("1+1\r\n")));
    CloseHandle(write_end);
    HandleSource source(read_end, calls);
    std::array<char, 16> buffer{};
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{5});
    EXPECT_EQ(std::string_view(buffer.data(), 5), "1+1\r\n");
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{0});
    CloseHandle(read_end);
}

}  // namespace
}  // namespace kalkulacka::testing

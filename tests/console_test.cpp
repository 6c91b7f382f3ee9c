// The descriptor streams under injected faults: short counts, EINTR, EAGAIN and errors.
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console.hpp"
#include "console_buffers.hpp"
#include "descriptor_io.hpp"
#include "dialogue.hpp"
#include "dialogue_cases.hpp"

namespace kalkulacka::testing {
namespace {

// One scripted result of a read or write: pass at most `count` bytes, or
// fail with `error` when `count` is negative. A count of 0 or more with an
// error leaves that error in errno, as an earlier call may have.
struct Step {
    ssize_t count;
    int error = 0;
};

const Step interrupted{-1, EINTR};
const Step not_ready{-1, EAGAIN};

// System calls that follow a script, taking the steps in turn and starting
// over at the end. Reads come from `input`; writes go to `output`. Every call
// is logged, so a test can see that a descriptor that was not ready was
// waited for with poll rather than asked again at once.
class ScriptedCalls final : public SystemCalls {
public:
    ScriptedCalls(std::string_view input, std::vector<Step> reads, std::vector<Step> writes)
        : input_(input), reads_(std::move(reads)), writes_(std::move(writes)) {}

    ssize_t read(int /*fd*/, std::span<char> into) override {
        const Step step = next(reads_, read_at_);
        log.push_back(step.error == EAGAIN ? 'R' : 'r');
        errno = step.error;
        if (step.count < 0) {
            return -1;
        }
        const std::size_t count =
            std::min({into.size(), input_.size(), static_cast<std::size_t>(step.count)});
        std::copy_n(input_.begin(), count, into.begin());
        input_.remove_prefix(count);
        return static_cast<ssize_t>(count);
    }

    ssize_t write(int /*fd*/, std::span<const char> bytes) override {
        const Step step = next(writes_, write_at_);
        log.push_back(step.error == EAGAIN ? 'W' : 'w');
        errno = step.error;
        if (step.count < 0) {
            return -1;
        }
        const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(step.count));
        output.append(bytes.data(), count);
        return static_cast<ssize_t>(count);
    }

    int poll(int /*fd*/, short events) override {
        log.push_back(events == POLLIN ? 'i' : 'o');
        if (poll_error != 0) {
            errno = poll_error;
            return -1;
        }
        return 1;
    }

    std::string output;
    // One letter a call: r and w for reads and writes, R and W for those that
    // found the descriptor not ready, i and o for waits to read and to write.
    std::string log;
    int poll_error = 0;

private:
    // Past this many calls the run is looping, and every call fails.
    static constexpr std::size_t most_calls = 10'000'000;
    static constexpr Step runaway{-1, EIO};

    Step next(const std::vector<Step>& steps, std::size_t& at) const {
        if (log.size() > most_calls) {
            return runaway;
        }
        const Step step = steps[at];
        at = (at + 1) % steps.size();
        return step;
    }

    std::string_view input_;
    std::vector<Step> reads_;
    std::vector<Step> writes_;
    std::size_t read_at_ = 0;
    std::size_t write_at_ = 0;
};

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
        {"Interrupted", {interrupted, {4}, interrupted, interrupted, {1}}, {interrupted, {2}}},
        {"NotReady", {not_ready, {3}, {1}}, {not_ready, {6}, not_ready, {1}}},
        {"Mixed", {{1}, interrupted, not_ready, {5}}, {{2}, not_ready, interrupted, {1}}},
    };
    return patterns;
}

// Runs the dialogue over descriptors whose system calls are `calls`.
int run_over(ScriptedCalls& calls) {
    DescriptorSource source(0, calls);
    DescriptorSink sink(1, calls);
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    return run_dialogue(in, out);
}

class DescriptorFaults : public ::testing::TestWithParam<std::tuple<Faults, DialogueRow>> {};

// Whatever the kernel does short of failing, the dialogue comes out whole,
// in order, with its status; and a descriptor that is not ready is waited
// for before it is asked again.
TEST_P(DescriptorFaults, DialogueComesOutIntact) {
    const auto& [faults, row] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    ScriptedCalls calls(dialogue.input, faults.reads, faults.writes);
    EXPECT_EQ(run_over(calls), dialogue.status);
    EXPECT_TRUE(calls.output == dialogue.output) << first_difference(calls.output, dialogue.output);
    for (std::size_t i = 0; i < calls.log.size(); ++i) {
        if (calls.log[i] == 'R' || calls.log[i] == 'W') {
            const char wait = calls.log[i] == 'R' ? 'i' : 'o';
            EXPECT_TRUE(i + 1 < calls.log.size() && calls.log[i + 1] == wait)
                << "call " << i << " of " << calls.log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, DescriptorFaults,
                         ::testing::Combine(::testing::ValuesIn(fault_patterns()),
                                            ::testing::ValuesIn(dialogue_rows())),
                         [](const auto& test) {
                             return std::get<0>(test.param).name + "_" +
                                    std::get<1>(test.param).name();
                         });

struct FailureCase {
    std::string name;
    std::vector<Step> reads;
    std::vector<Step> writes;
    int poll_error;
};

void PrintTo(const FailureCase& failure, std::ostream* os) {
    *os << failure.name;
}

class DescriptorFailure : public ::testing::TestWithParam<FailureCase> {};

// A failure of the kernel is a failure of the run: status 1, and no loop.
TEST_P(DescriptorFailure, EndsTheRunWithStatusOne) {
    const FailureCase& failure = GetParam();
    ScriptedCalls calls("1+1\na\n2+2\nn\n", failure.reads, failure.writes);
    calls.poll_error = failure.poll_error;
    EXPECT_EQ(run_over(calls), 1);
    EXPECT_LT(calls.log.size(), 10U) << calls.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptorFailure,
    ::testing::Values(FailureCase{"ReadError", {{-1, EIO}}, {{100}}, 0},
                      FailureCase{"WriteError", {{100}}, {{-1, EPIPE}}, 0},
                      FailureCase{"WriteOfNothing", {{100}}, {{0, EINTR}}, 0},
                      FailureCase{"ReadWaitFails", {not_ready}, {{100}}, EBADF},
                      FailureCase{"WriteWaitFails", {{100}}, {not_ready}, EBADF}),
    [](const auto& test) { return test.param.name; });

TEST(DescriptorWait, InterruptedWaitIsRetried) {
    class InterruptedOnce final : public SystemCalls {
    public:
        ssize_t read(int /*fd*/, std::span<char> into) override {
            if (reads_++ == 0) {
                errno = EAGAIN;
                return -1;
            }
            into[0] = 'x';
            return 1;
        }
        int poll(int /*fd*/, short /*events*/) override {
            if (polls_++ == 0) {
                errno = EINTR;
                return -1;
            }
            return 1;
        }

    private:
        int reads_ = 0;
        int polls_ = 0;
    };
    InterruptedOnce calls;
    DescriptorSource source(0, calls);
    std::array<char, 4> buffer{};
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{1});
    EXPECT_EQ(buffer[0], 'x');
}

}  // namespace
}  // namespace kalkulacka::testing

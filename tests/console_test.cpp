// The descriptor streams under injected faults: short counts, EINTR, EAGAIN,
// errors, and a poll that cannot wait on the descriptor (POLLNVAL, as macOS
// reports for a terminal).
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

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
        return poll_invalid ? POLLNVAL : events;
    }

    int select(int /*fd*/, short events) override {
        log.push_back(events == POLLIN ? 'I' : 'O');
        if (select_error != 0) {
            errno = select_error;
            return -1;
        }
        return 1;
    }

    std::string output;
    // One letter a call: r and w for reads and writes, R and W for those that
    // found the descriptor not ready, i and o for polls to read and to write,
    // I and O for the same waits done with select.
    std::string log;
    int poll_error = 0;
    bool poll_invalid = false;  // poll reports POLLNVAL
    int select_error = 0;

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

// Checks that each call that found the descriptor not ready is followed by
// exactly the waits `waits` (as for reading) before the next read or write.
void expect_waited(const std::string& log, const std::string& waits) {
    std::string write_waits = waits;
    for (char& c : write_waits) {
        c = c == 'i' ? 'o' : 'O';
    }
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] == 'R' || log[i] == 'W') {
            const std::size_t end = log.find_first_not_of("ioIO", i + 1);
            EXPECT_EQ(log.substr(i + 1, end - (i + 1)), log[i] == 'R' ? waits : write_waits)
                << "call " << i << " of " << log;
        }
    }
}

// Whatever the kernel does short of failing, the dialogue comes out whole,
// in order, with its status; and a descriptor that is not ready is waited
// for before it is asked again.
TEST_P(DescriptorFaults, DialogueComesOutIntact) {
    const auto& [faults, row] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    ScriptedCalls calls(dialogue.input, faults.reads, faults.writes);
    EXPECT_EQ(run_over(calls), dialogue.status);
    EXPECT_TRUE(calls.output == dialogue.output) << first_difference(calls.output, dialogue.output);
    expect_waited(calls.log, "i");
}

INSTANTIATE_TEST_SUITE_P(Patterns, DescriptorFaults,
                         ::testing::Combine(::testing::ValuesIn(fault_patterns()),
                                            ::testing::ValuesIn(dialogue_rows())),
                         [](const auto& test) {
                             return std::get<0>(test.param).name + "_" +
                                    std::get<1>(test.param).name();
                         });

class PollCannotWait : public ::testing::TestWithParam<DialogueRow> {};

// Where poll cannot wait on the descriptor, each wait is done again with
// select, and the dialogue comes out whole.
TEST_P(PollCannotWait, SelectWaitsInstead) {
    const DialogueCase& dialogue = GetParam().dialogue();
    const Faults& mixed = fault_patterns().back();
    ScriptedCalls calls(dialogue.input, mixed.reads, mixed.writes);
    calls.poll_invalid = true;
    EXPECT_EQ(run_over(calls), dialogue.status);
    EXPECT_TRUE(calls.output == dialogue.output) << first_difference(calls.output, dialogue.output);
    expect_waited(calls.log, "iI");
}

INSTANTIATE_TEST_SUITE_P(Cases, PollCannotWait, ::testing::ValuesIn(dialogue_rows()),
                         [](const auto& test) { return test.param.name(); });

struct FailureCase {
    std::string name;
    std::vector<Step> reads;
    std::vector<Step> writes;
    int poll_error;
    bool poll_invalid = false;
    int select_error = 0;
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
    calls.poll_invalid = failure.poll_invalid;
    calls.select_error = failure.select_error;
    EXPECT_EQ(run_over(calls), 1);
    EXPECT_LT(calls.log.size(), 10U) << calls.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptorFailure,
    ::testing::Values(FailureCase{"ReadError", {{-1, EIO}}, {{100}}, 0},
                      FailureCase{"WriteError", {{100}}, {{-1, EPIPE}}, 0},
                      FailureCase{"WriteOfNothing", {{100}}, {{0, EINTR}}, 0},
                      FailureCase{"ReadWaitFails", {not_ready}, {{100}}, EBADF},
                      FailureCase{"WriteWaitFails", {{100}}, {not_ready}, EBADF},
                      // A descriptor that is not open: poll and select both refuse it.
                      FailureCase{"ReadWaitRefused", {not_ready}, {{100}}, 0, true, EBADF},
                      FailureCase{"WriteWaitRefused", {{100}}, {not_ready}, 0, true, EBADF}),
    [](const auto& test) { return test.param.name; });

class DescriptorWait : public ::testing::TestWithParam<bool> {};

// An interrupted wait, by poll or by select, is waited again.
TEST_P(DescriptorWait, InterruptedWaitIsRetried) {
    class InterruptedOnce final : public SystemCalls {
    public:
        explicit InterruptedOnce(bool poll_invalid) : poll_invalid_(poll_invalid) {}

        ssize_t read(int /*fd*/, std::span<char> into) override {
            if (reads_++ == 0) {
                errno = EAGAIN;
                return -1;
            }
            into[0] = 'x';
            return 1;
        }
        int poll(int /*fd*/, short events) override {
            if (polls_++ == 0) {
                errno = EINTR;
                return -1;
            }
            return poll_invalid_ ? POLLNVAL : events;
        }
        int select(int /*fd*/, short /*events*/) override {
            if (selects_++ == 0) {
                errno = EINTR;
                return -1;
            }
            return 1;
        }

    private:
        bool poll_invalid_;
        int reads_ = 0;
        int polls_ = 0;
        int selects_ = 0;
    };
    InterruptedOnce calls(GetParam());
    DescriptorSource source(0, calls);
    std::array<char, 4> buffer{};
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{1});
    EXPECT_EQ(buffer[0], 'x');
}

INSTANTIATE_TEST_SUITE_P(Waits, DescriptorWait, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Select" : "Poll"; });

// The real waits, on a pipe with room and data: both poll and select come
// back at once, as ready; and both refuse a descriptor that is not open.
TEST(DescriptorWait, RealWaitsSeeAPipeReady) {
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    SystemCalls calls;
    EXPECT_EQ(calls.poll(ends[1], POLLOUT) & POLLOUT, POLLOUT);
    EXPECT_EQ(calls.select(ends[1], POLLOUT), 1);
    ASSERT_EQ(calls.write(ends[1], std::string_view("x")), 1);
    EXPECT_EQ(calls.poll(ends[0], POLLIN) & POLLIN, POLLIN);
    EXPECT_EQ(calls.select(ends[0], POLLIN), 1);
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(calls.poll(ends[0], POLLIN) & POLLNVAL, POLLNVAL);
    EXPECT_EQ(calls.select(ends[0], POLLIN), -1);
    errno = EINTR;
    EXPECT_EQ(calls.select(-1, POLLIN), -1);
    EXPECT_EQ(errno, EBADF) << "a refusal that looks interrupted would be retried forever";
}

// select refuses a descriptor that an fd_set cannot hold, rather than
// write past the set.
TEST(DescriptorWait, SelectRefusesDescriptorsPastTheSet) {
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    SystemCalls calls;
    ASSERT_EQ(calls.write(ends[1], std::string_view("x")), 1);
    const int past = dup2(ends[0], FD_SETSIZE);
    close(ends[0]);
    close(ends[1]);
    if (past != FD_SETSIZE) {
        GTEST_SKIP() << "no descriptor numbered FD_SETSIZE can be opened here";
    }
    EXPECT_EQ(calls.select(past, POLLIN), -1);
    EXPECT_EQ(errno, EBADF);
    close(past);
}

// Sets every bit of a stretch of the stack that the next call's frame will
// take, so that a set that select left uninitialised would name descriptors
// besides its own.
[[gnu::noinline]] void fill_stack_with_ones() {
    std::array<unsigned char, 4096> stretch{};
    volatile unsigned char* const bytes = stretch.data();
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        bytes[i] = 0xff;
    }
}

// select waits on its one descriptor only: with another ready below it, it
// counts one ready, not two.
TEST(DescriptorWait, SelectWaitsOnItsDescriptorOnly) {
    std::array<int, 2> lower{};
    std::array<int, 2> upper{};
    ASSERT_EQ(pipe(lower.data()), 0);
    ASSERT_EQ(pipe(upper.data()), 0);
    SystemCalls calls;
    ASSERT_EQ(calls.write(lower[1], std::string_view("x")), 1);
    ASSERT_EQ(calls.write(upper[1], std::string_view("x")), 1);
    fill_stack_with_ones();
    EXPECT_EQ(calls.select(upper[0], POLLIN), 1);
    for (const int end : {lower[0], lower[1], upper[0], upper[1]}) {
        close(end);
    }
}

// select waits on standard input too, the terminal that macOS's poll
// cannot wait on.
TEST(DescriptorWait, SelectWaitsOnStandardInput) {
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    SystemCalls calls;
    ASSERT_EQ(calls.write(ends[1], std::string_view("x")), 1);
    EXPECT_EQ(calls.select(STDIN_FILENO, POLLIN), 1);
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace kalkulacka::testing

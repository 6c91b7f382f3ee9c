// Runs the built program as a child process with real pipes or a terminal.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalkulacka::testing {

// What the child's standard input is.
enum class Stdin { pipe, closed, directory };
// What the child's standard output is.
enum class Stdout { pipe, nonblocking_pipe, closed, full_device, reader_gone };

struct Launch {
    Stdin in = Stdin::pipe;
    Stdout out = Stdout::pipe;
    std::vector<std::string> arguments;
    long stack_limit_kib = 0;   // the child's stack limit, if not 0
    std::size_t piece = 65536;  // the most bytes of input sent at once
    // How long the output is left unread at first, to make a slow reader.
    std::chrono::milliseconds reader_delay{0};
    bool measure_peak = false;  // whether to measure its peak resident memory
};

struct Finished {
    std::string out;
    std::string err;
    int status = -1;                        // the exit status, or 128 plus the signal that ended it
    long peak_rss_kib = 0;                  // its peak resident memory, if measured
    std::chrono::microseconds cpu_time{0};  // the processor time it used
    bool timed_out = false;
};

// Runs the program on `input` and waits for it to end, killing it after a while.
Finished run_program(std::string_view input, const Launch& launch = {});

// The bytes the program writes for `text`: each newline as its line end,
// CR LF for a Windows program.
std::string written(std::string_view text);

// Whether the program is started through an emulator or wine, which then
// is what a measurement of the child measures.
bool launched_through_emulator();

// Whether the program under test is a Windows program (run through wine).
bool windows_program();

// Whether this system has the device /dev/full, whose writes all fail.
bool has_full_device();

// A dialogue with the running program in lockstep: each input is sent only
// after the output before it has arrived, as a person or a driving program
// would do. A program that holds back its output makes expect() time out.
class Conversation {
public:
    enum class Channel { pipe, terminal };
    // Whether reading the program's standard input may fail with EAGAIN.
    enum class Reading { blocking, nonblocking };

    explicit Conversation(Channel channel, Reading reading = Reading::blocking);
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;
    ~Conversation();

    // Succeeds once exactly `expected` has come next from the program, each
    // newline as the program's line end.
    ::testing::AssertionResult expect(std::string_view expected);
    // Succeeds once `shown` has come from the program, after whatever else
    // came first, such as a console's echo and escape sequences.
    ::testing::AssertionResult expect_shown(std::string_view shown);
    void send(std::string_view bytes) const;
    void close_input();
    // Waits for the program to end; its status as in Finished.
    int wait();
    // Whether the program is still running.
    [[nodiscard]] bool running() const;
    // The processor time the program used, once wait() has returned.
    [[nodiscard]] std::chrono::microseconds cpu_time() const { return cpu_time_; }

private:
    // Reads what the program writes until `done` holds of it or time runs
    // out; false if it ran out.
    template <typename Done>
    bool read_until(Done done);

    pid_t child_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string pending_;
    std::chrono::microseconds cpu_time_{0};
};

inline constexpr std::chrono::seconds patience{10};

}  // namespace kalkulacka::testing

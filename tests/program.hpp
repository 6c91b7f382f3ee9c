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
};

struct Finished {
    std::string out;
    std::string err;
    int status = -1;                        // the exit status, or 128 plus the signal that ended it
    long peak_rss_kib = 0;                  // the peak resident memory seen while it ran
    long peak_rss_kib_halfway = 0;          // the same, once half the input was sent
    std::chrono::microseconds cpu_time{0};  // the processor time it used
    bool timed_out = false;
};

// Runs the program on `input` and waits for it to end, killing it after a while.
Finished run_program(std::string_view input, const Launch& launch = {});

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

    // Succeeds once exactly `expected` has come next from the program.
    ::testing::AssertionResult expect(std::string_view expected);
    void send(std::string_view bytes) const;
    void close_input();
    // Waits for the program to end; its status as in Finished.
    int wait();
    // Whether the program is still running.
    [[nodiscard]] bool running() const;
    // The processor time the program has used so far, in clock ticks.
    [[nodiscard]] long cpu_ticks() const;

private:
    pid_t child_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string pending_;
};

inline constexpr std::chrono::seconds patience{10};

}  // namespace kalkulacka::testing

// Console Source and Sink over POSIX file descriptors: the POSIX platform layer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>

#include "console.hpp"

namespace kalkulacka {

// The system calls the descriptor streams make. The program uses these,
// which call the kernel; tests replace them to inject short counts and
// errors. Each returns as its POSIX namesake does and sets errno alike.
class SystemCalls {
public:
    SystemCalls() = default;
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;
    // Not virtual: the calls are held by value and never destroyed through
    // this base, and a virtual destructor would draw the heap's free() into a
    // program that has no heap, to be bound at every start.
    ~SystemCalls() = default;

    virtual ssize_t read(int fd, std::span<char> into);
    virtual ssize_t write(int fd, std::span<const char> bytes);
    // Waits until `fd` is ready for `events` (POLLIN or POLLOUT) and gives
    // the events poll reported for it (revents), or -1.
    virtual int poll(int fd, short events);
    // The same wait done with select, for descriptors that poll cannot wait
    // on (macOS reports POLLNVAL for a terminal): above 0 once ready, or -1.
    virtual int select(int fd, short events);

protected:
    SystemCalls(SystemCalls&&) = default;
    SystemCalls& operator=(SystemCalls&&) = default;
};

// Reads a descriptor, retrying interrupted reads and waiting out a
// non-blocking descriptor that has nothing yet.
class DescriptorSource final : public Source {
public:
    DescriptorSource(int fd, SystemCalls& calls) : fd_(fd), calls_(calls) {}

    std::optional<std::size_t> read(std::span<char> into) override;

private:
    int fd_;
    SystemCalls& calls_;
};

// Writes a descriptor, retrying interrupted and short writes and waiting
// out a non-blocking descriptor that is full.
class DescriptorSink final : public Sink {
public:
    DescriptorSink(int fd, SystemCalls& calls) : fd_(fd), calls_(calls) {}

    bool write(std::span<const char> bytes) override;

private:
    int fd_;
    SystemCalls& calls_;
};

}  // namespace kalkulacka

// Console Source and Sink over Windows handles: the Windows platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console.hpp"

namespace kalkulacka {

// What one ReadFile or WriteFile did: moved `count` bytes, or failed with
// `error` as GetLastError gives it (0 if it succeeded).
struct Transfer {
    std::size_t count = 0;
    std::uint32_t error = 0;
};

// The system calls the handle streams make. The program uses these, which
// call Windows; tests replace them to inject short counts and errors.
// A handle is a `void*`, as a HANDLE is, so this header needs no windows.h.
class HandleCalls {
public:
    HandleCalls() = default;
    HandleCalls(const HandleCalls&) = delete;
    HandleCalls& operator=(const HandleCalls&) = delete;
    virtual ~HandleCalls() = default;

    virtual Transfer read(void* handle, std::span<char> into);
    virtual Transfer write(void* handle, std::span<const char> bytes);
    // Sleeps: a pipe in non-blocking mode offers nothing to wait on.
    virtual void sleep(std::uint32_t milliseconds);

protected:
    HandleCalls(HandleCalls&&) = default;
    HandleCalls& operator=(HandleCalls&&) = default;
};

// Reads a handle: a pipe whose writer has gone reads as the end of input,
// and a non-blocking pipe that has nothing yet is waited out.
class HandleSource final : public Source {
public:
    HandleSource(void* handle, HandleCalls& calls) : handle_(handle), calls_(calls) {}

    std::optional<std::size_t> read(std::span<char> into) override;

private:
    void* handle_;
    HandleCalls& calls_;
};

// Writes a handle, retrying short writes and waiting out a non-blocking
// pipe that is full.
class HandleSink final : public Sink {
public:
    HandleSink(void* handle, HandleCalls& calls) : handle_(handle), calls_(calls) {}

    bool write(std::span<const char> bytes) override;

private:
    void* handle_;
    HandleCalls& calls_;
};

}  // namespace kalkulacka

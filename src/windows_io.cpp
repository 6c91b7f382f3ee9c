// Reading and writing Windows handles, with the retries the console needs;
// the standard streams on Windows, which are text streams there.
#include "windows_io.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <type_traits>

#include "standard_streams.hpp"
#include "text_stream.hpp"

namespace kalkulacka {

static_assert(std::is_same_v<HANDLE, void*>);
static_assert(std::is_same_v<DWORD, unsigned long> && sizeof(DWORD) == sizeof(std::uint32_t));

namespace {

// A non-blocking pipe is asked again after a pause that doubles up to this,
// so that waiting costs next to no processor time.
constexpr std::uint32_t longest_pause_ms = 16;

std::uint32_t next_pause(std::uint32_t pause) {
    return std::min(2 * pause, longest_pause_ms);
}

// The most bytes asked of one ReadFile or WriteFile: a console on Windows 7
// and before refuses a call of 64 KB or more; to a pipe or a file the size
// of a call hardly matters.
constexpr std::size_t most_per_call = std::size_t{32} * 1024;

DWORD request_size(std::size_t size) {
    return static_cast<DWORD>(std::min(size, most_per_call));
}

Transfer outcome(BOOL succeeded, DWORD count) {
    if (succeeded == FALSE) {
        return {.count = 0, .error = static_cast<std::uint32_t>(GetLastError())};
    }
    return {.count = count, .error = 0};
}

}  // namespace

Transfer HandleCalls::read(void* handle, std::span<char> into) {
    DWORD count = 0;
    const BOOL succeeded =
        ReadFile(handle, into.data(), request_size(into.size()), &count, nullptr);
    return outcome(succeeded, count);
}

Transfer HandleCalls::write(void* handle, std::span<const char> bytes) {
    DWORD count = 0;
    const BOOL succeeded =
        WriteFile(handle, bytes.data(), request_size(bytes.size()), &count, nullptr);
    return outcome(succeeded, count);
}

void HandleCalls::sleep(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

std::optional<std::size_t> HandleSource::read(std::span<char> into) {
    for (std::uint32_t pause = 1;; pause = next_pause(pause)) {
        const Transfer done = calls_.read(handle_, into);
        switch (done.error) {
            case ERROR_SUCCESS:
                return done.count;
            case ERROR_BROKEN_PIPE:  // the writing end of the pipe is closed
            case ERROR_HANDLE_EOF:
                return 0;
            case ERROR_NO_DATA:  // a non-blocking pipe with nothing in it yet
                calls_.sleep(pause);
                break;
            default:
                return std::nullopt;
        }
    }
}

bool HandleSink::write(std::span<const char> bytes) {
    std::uint32_t pause = 1;
    std::size_t piece = bytes.size();
    while (!bytes.empty()) {
        const Transfer done = calls_.write(handle_, bytes.first(std::min(piece, bytes.size())));
        if (done.error != ERROR_SUCCESS) {
            return false;
        }
        if (done.count > 0) {
            piece = 2 * std::min(piece, bytes.size());
            bytes = bytes.subspan(done.count);
            pause = 1;
        } else {
            // A non-blocking pipe that is full takes nothing for now; under
            // wine it takes nothing, too, of a write larger than its room,
            // so the pieces asked to go shrink while it waits.
            calls_.sleep(pause);
            pause = next_pause(pause);
            piece = std::max<std::size_t>(piece / 2, 1);
        }
    }
    return true;
}

int with_standard_streams(StreamUser run) {
    HandleCalls calls;
    HANDLE const input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    HandleSource binary_source(input, calls);
    HandleSink binary_sink(output, calls);
    DWORD mode = 0;
    TextSource source(binary_source, GetConsoleMode(input, &mode) != FALSE);
    // Static storage, as for the console buffers.
    static std::array<char, 2 * buffer_size> staging;
    TextSink sink(binary_sink, staging);
    return run(source, sink);
}

}  // namespace kalkulacka

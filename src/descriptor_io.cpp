// Reading and writing descriptors, with the retries the console needs; the
// standard streams on POSIX systems.
#include "descriptor_io.hpp"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include "standard_streams.hpp"

namespace kalkulacka {

namespace {

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Calls `wait` again while it is interrupted; gives its result, -1 if it failed.
template <typename Wait>
int uninterrupted(Wait wait) {
    for (;;) {
        const int result = wait();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

// Waits until `fd` is ready; false if the descriptor cannot be waited on.
bool wait_until_ready(SystemCalls& calls, int fd, short events) {
    const int revents = uninterrupted([&] { return calls.poll(fd, events); });
    if (revents < 0) {
        return false;
    }
    if ((revents & POLLNVAL) == 0) {
        return true;
    }
    // poll cannot wait on this descriptor, as on a macOS terminal; select
    // can, unless the descriptor is not open at all.
    return uninterrupted([&] { return calls.select(fd, events); }) > 0;
}

}  // namespace

ssize_t SystemCalls::read(int fd, std::span<char> into) {
    return ::read(fd, into.data(), into.size());
}

ssize_t SystemCalls::write(int fd, std::span<const char> bytes) {
    return ::write(fd, bytes.data(), bytes.size());
}

int SystemCalls::poll(int fd, short events) {
    pollfd entry{.fd = fd, .events = events, .revents = 0};
    const int ready = ::poll(&entry, 1, -1);
    return ready > 0 ? entry.revents : ready;
}

int SystemCalls::select(int fd, short events) {
    if (fd < 0 || fd >= FD_SETSIZE) {
        errno = EBADF;
        return -1;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    fd_set* const reading = events == POLLIN ? &set : nullptr;
    fd_set* const writing = events == POLLIN ? nullptr : &set;
    return ::select(fd + 1, reading, writing, nullptr, nullptr);
}

std::optional<std::size_t> DescriptorSource::read(std::span<char> into) {
    for (;;) {
        const ssize_t count = calls_.read(fd_, into);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        const int error = errno;
        if (would_block(error)) {
            if (!wait_until_ready(calls_, fd_, POLLIN)) {
                return std::nullopt;
            }
        } else if (error != EINTR) {
            return std::nullopt;
        }
    }
}

bool DescriptorSink::write(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = calls_.write(fd_, bytes);
        if (count > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
            continue;
        }
        const int error = errno;
        if (count == 0) {
            return false;  // a descriptor that takes nothing would be retried forever
        }
        if (would_block(error)) {
            if (!wait_until_ready(calls_, fd_, POLLOUT)) {
                return false;
            }
        } else if (error != EINTR) {
            return false;
        }
    }
    return true;
}

int with_standard_streams(StreamUser run) {
    SystemCalls calls;
    DescriptorSource source(STDIN_FILENO, calls);
    DescriptorSink sink(STDOUT_FILENO, calls);
    return run(source, sink);
}

}  // namespace kalkulacka

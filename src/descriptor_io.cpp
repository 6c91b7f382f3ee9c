// Reading and writing descriptors, with the retries the console needs.
#include "descriptor_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kalkulacka {

namespace {

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` is ready; false if the descriptor cannot be waited on.
bool wait_until_ready(SystemCalls& calls, int fd, short events) {
    for (;;) {
        if (calls.poll(fd, events) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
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
    if (ready > 0 && (entry.revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
    }
    return ready;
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

}  // namespace kalkulacka

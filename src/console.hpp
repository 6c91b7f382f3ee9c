// Buffered console streams: bytes in from a Source and out to a Sink.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace kalkulacka {

// The size of each of the program's two buffers: a pipe's worth, so that a
// batch moves in few system calls.
inline constexpr std::size_t buffer_size = std::size_t{64} * 1024;

// Where input bytes come from: a descriptor, or memory in tests and fuzzing.
class Source {
public:
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Fills the front of `into` and says how many bytes it holds: 0 at end
    // of input, nothing if reading failed.
    virtual std::optional<std::size_t> read(std::span<char> into) = 0;

protected:
    // Never destroyed through this base, so its destructor need not be virtual.
    ~Source() = default;
    Source(Source&&) = default;
    Source& operator=(Source&&) = default;
};

// Where output bytes go.
class Sink {
public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Writes all of `bytes`; false if that failed.
    virtual bool write(std::span<const char> bytes) = 0;

protected:
    // Never destroyed through this base, so its destructor need not be virtual.
    ~Sink() = default;
    Sink(Sink&&) = default;
    Sink& operator=(Sink&&) = default;
};

// Output gathered in a fixed buffer and written when it fills, when input
// is about to be waited for, and at the end of the run. The buffer is the
// caller's, so that it need not live on the stack.
class Output {
public:
    // Every text put and every room asked for must fit in `buffer`.
    Output(Sink& sink, std::span<char> buffer) : sink_(sink), buffer_(buffer) {}

    void put(std::string_view text) {
        if (text.size() <= buffer_.size() - used_) {
            std::copy(text.begin(), text.end(),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
            used_ += text.size();
            return;
        }
        put_after_flush(text);
    }

    // Room for at least `size` bytes at the end of the buffer, after a
    // flush if need be, to build a text in place; commit() keeps it.
    std::span<char> room(std::size_t size) {
        if (size > buffer_.size() - used_) {
            flush();
        }
        return buffer_.subspan(used_);
    }

    // Keeps the first `count` bytes put in the room.
    void commit(std::size_t count) { used_ += count; }

    // Writes what is buffered; false once any write has failed. After a
    // failure, output is dropped.
    bool flush();

private:
    void put_after_flush(std::string_view text);

    Sink& sink_;
    std::span<char> buffer_;  // only the filled part is ever read
    std::size_t used_ = 0;
    bool failed_ = false;
};

// Input read through a fixed buffer, one byte at a time or a window at a
// time. Before it waits for more input it flushes `output`, so that whoever
// types sees every line first.
class Input {
public:
    // What peek() and get() give once the input has ended or failed.
    static constexpr int end = -1;

    // The byte that always follows the buffered bytes. It is neither a
    // digit nor white space, so a scan for either stops at the end of the
    // window without a bound check of its own.
    static constexpr char sentinel = '\0';

    // Reads leave the last byte of `buffer` for the sentinel. A buffer of
    // one byte has no room for it, and is read a byte at a time only.
    Input(Source& source, Output& output, std::span<char> buffer)
        : source_(source), output_(output), buffer_(buffer) {
        buffer_[0] = sentinel;
    }

    // The next byte as 0 to 255, left in the stream; or `end`.
    int peek() {
        if (next_ == filled_ && !refill()) {
            return end;
        }
        return as_byte(buffer_[next_]);
    }

    // Takes the byte that peek() has just shown.
    void skip() { ++next_; }

    // Takes the next byte and gives it as 0 to 255; or `end`.
    int get() {
        const int byte = peek();
        if (byte != end) {
            skip();
        }
        return byte;
    }

    // The bytes buffered now, without a refill: empty before the first one
    // and once the input has ended or failed.
    [[nodiscard]] std::string_view window() const {
        return {buffer_.data() + next_, filled_ - next_};
    }

    // How many bytes of the buffer may be read past the window: the
    // sentinel and the part no read has reached. None only in a buffer of
    // one byte, full, which has no sentinel.
    [[nodiscard]] std::size_t readable_after_window() const { return buffer_.size() - filled_; }

    // The bytes buffered now, after a refill if there were none; empty
    // once the input has ended or failed. Lets a scan run through many
    // bytes before it says with advance() how far it took them.
    std::string_view buffered() {
        if (next_ == filled_ && !refill()) {
            return {};
        }
        return window();
    }

    // Takes `bytes` if they are the next bytes buffered now; no refill.
    bool take_if_buffered(std::string_view bytes) {
        if (!window().starts_with(bytes)) {
            return false;
        }
        next_ += bytes.size();
        return true;
    }

    // Takes `count` of the bytes that buffered() or window() has just shown.
    void advance(std::size_t count) { next_ += count; }

    // Throws away bytes up to and including the next newline, or to the end
    // of input. Most often the newline is the very next byte, and else
    // mostly within the window.
    void skip_line() {
        const std::string_view rest = window();
        if (!rest.empty() && rest.front() == '\n') {
            skip();
            return;
        }
        const void* const newline = std::memchr(rest.data(), '\n', rest.size());
        if (newline != nullptr) {
            next_ =
                static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data()) + 1;
            return;
        }
        skip_past_newline();
    }

    // True if a read failed, rather than found the end of input.
    [[nodiscard]] bool failed() const { return state_ == State::failed; }

private:
    enum class State { open, ended, failed };

    static int as_byte(char c) { return static_cast<unsigned char>(c); }
    void skip_past_newline();
    bool refill();

    Source& source_;
    Output& output_;
    std::span<char> buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    State state_ = State::open;
};

}  // namespace kalkulacka

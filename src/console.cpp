// Buffer handling of the console streams.
#include "console.hpp"

namespace kalkulacka {

void Output::put_after_flush(std::string_view text) {
    if (!flush()) {
        return;
    }
    std::copy(text.begin(), text.end(), buffer_.begin());
    used_ = text.size();
}

bool Output::flush() {
    if (used_ > 0 && !failed_) {
        failed_ = !sink_.write(buffer_.first(used_));
    }
    // Once a write has failed, output is dropped, but the buffer never overflows.
    used_ = 0;
    return !failed_;
}

bool Input::skip_past_newline() {
    for (std::string_view rest = buffered(); !rest.empty(); rest = buffered()) {
        const std::size_t newline = rest.find('\n');
        if (newline != std::string_view::npos) {
            advance(newline + 1);
            return true;
        }
        advance(rest.size());
    }
    return false;
}

bool Input::refill() {
    if (state_ != State::open) {
        return false;
    }
    if (!output_.flush()) {
        state_ = State::failed;
        return false;
    }
    const std::optional<std::size_t> count = source_.read(buffer_);
    if (!count) {
        state_ = State::failed;
        return false;
    }
    if (*count == 0) {
        state_ = State::ended;
        return false;
    }
    next_ = 0;
    filled_ = *count;
    return true;
}

}  // namespace kalkulacka

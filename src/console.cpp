// Buffer handling of the console streams.
#include "console.hpp"

#include <algorithm>

namespace kalkulacka {

void Output::put(std::string_view text) {
    if (text.size() > buffer_.size() - used_ && !flush()) {
        return;
    }
    if (text.size() > buffer_.size()) {
        failed_ = !sink_.write(text);
        return;
    }
    std::copy(text.begin(), text.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += text.size();
}

bool Output::flush() {
    if (!failed_ && used_ > 0) {
        failed_ = !sink_.write(std::span(buffer_).first(used_));
        used_ = 0;
    }
    return !failed_;
}

bool Input::skip_line() {
    for (;;) {
        if (next_ == filled_ && !refill()) {
            return false;
        }
        const std::string_view rest(buffer_.data() + next_, filled_ - next_);
        const std::size_t newline = rest.find('\n');
        if (newline != std::string_view::npos) {
            next_ += newline + 1;
            return true;
        }
        next_ = filled_;
    }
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

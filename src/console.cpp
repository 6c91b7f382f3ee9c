// Buffer handling of the console streams.
#include "console.hpp"

namespace kalkulacka {

void Output::put_after_flush(std::string_view text) {
    flush();
    std::copy(text.begin(), text.end(), buffer_.begin());
    used_ = text.size();
}

bool Output::flush() {
    if (used_ > 0 && !failed_) {
        failed_ = !sink_.write(buffer_.first(used_));
    }
    used_ = 0;
    return !failed_;
}

void Input::skip_past_newline() {
    for (std::string_view rest = buffered(); !rest.empty(); rest = buffered()) {
        const std::size_t newline = rest.find('\n');
        if (newline != std::string_view::npos) {
            advance(newline + 1);
            return;
        }
        advance(rest.size());
    }
}

bool Input::refill() {
    // Output that cannot be written ends the input too: whoever drives the
    // dialogue would wait for lines that never come.
    if (state_ != State::open || !output_.flush()) {
        return false;
    }
    const std::size_t room = buffer_.size() > 1 ? buffer_.size() - 1 : 1;
    const std::optional<std::size_t> count = source_.read(buffer_.first(room));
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
    if (filled_ < buffer_.size()) {
        buffer_[filled_] = sentinel;
    }
    return true;
}

}  // namespace kalkulacka

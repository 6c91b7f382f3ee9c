// Line-end translation of the text streams.
#include "text_stream.hpp"

namespace kalkulacka {

namespace {

constexpr char ctrl_z = '\x1a';

}  // namespace

std::optional<std::size_t> TextSource::read(std::span<char> into) {
    // With one byte, a held CR would fill the buffer and leave the binary read no room.
    if (into.size() < 2) {
        return std::nullopt;
    }
    while (!ended_) {
        // A held CR goes first, and the bytes read next come after it.
        const std::size_t held = held_return_ ? 1 : 0;
        if (held_return_) {
            into[0] = '\r';
            held_return_ = false;
        }
        const std::optional<std::size_t> count = binary_.read(into.subspan(held));
        if (!count) {
            return std::nullopt;
        }
        // A count of 0 marks the end of the binary input, and a CR still held then comes out as
        // itself.
        const std::size_t made = translate(into, held + *count, *count == 0);
        // A lone CR is held back and makes nothing; giving 0 for it would read as the end, so the
        // loop reads on.
        if (made > 0) {
            return made;
        }
    }
    return 0;
}

std::size_t TextSource::translate(std::span<char> into, std::size_t count, bool binary_ended) {
    std::size_t made = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = into[i];
        if (c == '\r' && i + 1 == count && !binary_ended) {
            held_return_ = true;
            break;
        }
        // Drops only the CR; the next turn keeps the LF, so CR LF "b" makes two bytes of three.
        if (c == '\r' && i + 1 < count && into[i + 1] == '\n') {
            continue;
        }
        if (c == ctrl_z && console_ && line_start_) {
            ended_ = true;
            break;
        }
        // `made` never passes `i`, so no byte still to be examined is overwritten.
        into[made++] = c;
        line_start_ = c == '\n';
    }
    ended_ = ended_ || binary_ended;
    return made;
}

bool TextSink::write(std::span<const char> bytes) {
    std::size_t used = 0;
    for (const char c : bytes) {
        // A newline needs two bytes: with 3 of 4 used, those 3 go out first.
        if (staging_.size() - used < 2) {
            if (!binary_.write(staging_.first(used))) {
                return false;
            }
            used = 0;
        }
        if (c == '\n') {
            staging_[used++] = '\r';
        }
        staging_[used++] = c;
    }
    return used == 0 || binary_.write(staging_.first(used));
}

}  // namespace kalkulacka

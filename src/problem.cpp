// Reading numbers and problems a byte at a time across refills, without locale or allocation.
#include "problem.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan.hpp"

namespace kalkulacka {

namespace {

bool is_white_space(int byte) {
    return byte != Input::end && scan::is_white_space(static_cast<char>(byte));
}

bool is_digit(int byte) {
    return byte >= '0' && byte <= '9';
}

// Skips white space and gives the byte after it, left unread.
int skip_white_space(Input& in) {
    int byte = in.peek();
    while (is_white_space(byte)) {
        in.skip();
        byte = in.peek();
    }
    return byte;
}

// Reads the digits at the front of the input. The magnitude stops growing
// once past 2^31, so any number of digits can stream through.
std::uint64_t read_magnitude(Input& in) {
    std::uint64_t magnitude = 0;
    for (std::string_view rest = in.buffered(); !rest.empty(); rest = in.buffered()) {
        std::size_t taken = 0;
        for (; taken < rest.size(); ++taken) {
            const unsigned digit = scan::digit_of(rest[taken]);
            if (digit > 9) {
                break;
            }
            if (magnitude <= scan::largest_magnitude) {
                magnitude = magnitude * 10 + digit;
            }
        }
        in.advance(taken);
        if (taken < rest.size()) {
            break;
        }
    }
    return magnitude;
}

}  // namespace

const char* scan::past_white_space(const char* at) {
    while (is_white_space(*at)) {
        ++at;
    }
    return at;
}

NumberRead read_number(Input& in) {
    int byte = skip_white_space(in);
    const bool negative = byte == '-';
    if (negative || byte == '+') {
        in.skip();
        byte = in.peek();
    }
    if (byte == Input::end) {
        return {ReadStatus::ended, 0};
    }
    if (!is_digit(byte)) {
        return {ReadStatus::malformed, 0};
    }
    const std::uint64_t magnitude = read_magnitude(in);
    if (scan::out_of_range(magnitude, negative)) {
        return {ReadStatus::malformed, 0};
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return {ReadStatus::read, static_cast<std::int32_t>(negative ? -value : value)};
}

ProblemRead read_problem_by_byte(Input& in) {
    const NumberRead a = read_number(in);
    if (a.status != ReadStatus::read) {
        return {a.status, {}, {}, {}};
    }
    const int c = in.get();
    if (c == Input::end) {
        return {ReadStatus::ended, {}, {}, {}};
    }
    const NumberRead b = read_number(in);
    if (b.status != ReadStatus::read) {
        return {b.status, {}, {}, {}};
    }
    return {ReadStatus::read, {a.value, static_cast<char>(c), b.value}, {}, {}};
}

}  // namespace kalkulacka

// Parsing of numbers and problems from the input buffer, without locale or allocation.
#include "problem.hpp"

#include <cstddef>
#include <string_view>

namespace kalkulacka {

namespace {

// The white space of the C locale: the blank, and tab to carriage return.
bool is_white_space(int byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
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

constexpr std::uint64_t largest_magnitude = std::uint64_t{1} << 31U;

// Reads the digits at the front of the input. The magnitude stops growing
// once past 2^31, so any number of digits can stream through.
std::uint64_t read_magnitude(Input& in) {
    std::uint64_t magnitude = 0;
    for (std::string_view rest = in.buffered(); !rest.empty(); rest = in.buffered()) {
        std::size_t taken = 0;
        for (; taken < rest.size(); ++taken) {
            const unsigned digit = static_cast<unsigned char>(rest[taken]) - unsigned{'0'};
            if (digit > 9) {
                break;
            }
            if (magnitude <= largest_magnitude) {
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
    const std::uint64_t limit = negative ? largest_magnitude : largest_magnitude - 1;
    if (magnitude > limit) {
        return {ReadStatus::malformed, 0};
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return {ReadStatus::read, static_cast<std::int32_t>(negative ? -value : value)};
}

ProblemRead read_problem(Input& in) {
    const NumberRead a = read_number(in);
    if (a.status != ReadStatus::read) {
        return {a.status, {}};
    }
    const int c = in.get();
    if (c == Input::end) {
        return {ReadStatus::ended, {}};
    }
    const NumberRead b = read_number(in);
    if (b.status != ReadStatus::read) {
        return {b.status, {}};
    }
    return {ReadStatus::read, {a.value, static_cast<char>(c), b.value}};
}

}  // namespace kalkulacka

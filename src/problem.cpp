// Parsing of numbers and problems, byte by byte, without locale or allocation.
#include "problem.hpp"

#include <algorithm>

namespace kalkulacka {

namespace {

// The white space of the C locale.
bool is_white_space(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

void skip_white_space(Input& in) {
    while (is_white_space(in.peek())) {
        in.skip();
    }
}

constexpr std::uint64_t largest_magnitude = std::uint64_t{1} << 31U;

// Reads the digits at the front of the input. The magnitude stops growing
// just past 2^31, so any number of digits can stream through.
std::uint64_t read_magnitude(Input& in) {
    std::uint64_t magnitude = 0;
    for (int byte = in.peek(); is_digit(byte); byte = in.peek()) {
        const auto digit = static_cast<std::uint64_t>(byte - '0');
        magnitude = std::min(magnitude * 10 + digit, largest_magnitude + 1);
        in.skip();
    }
    return magnitude;
}

}  // namespace

NumberRead read_number(Input& in) {
    skip_white_space(in);
    const int sign = in.peek();
    const bool negative = sign == '-';
    if (negative || sign == '+') {
        in.skip();
    }
    const int first = in.peek();
    if (first == Input::end) {
        return {ReadStatus::ended, 0};
    }
    if (!is_digit(first)) {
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

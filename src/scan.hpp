// Scanning a number inside the input's buffered window, where the sentinel stops every scan.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console.hpp"

namespace kalkulacka::scan {

// The white space of the C locale, the blank and tab to carriage return,
// looked up in a table: on random white space the compares would branch
// and mispredict.
inline constexpr std::array<bool, 256> white_space = [] {
    std::array<bool, 256> table{};
    table[' '] = true;
    for (std::size_t byte = '\t'; byte <= '\r'; ++byte) {
        table[byte] = true;
    }
    return table;
}();

constexpr bool is_white_space(char byte) {
    return white_space[static_cast<unsigned char>(byte)];
}

// The digit `byte` stands for; more than 9 if it is none.
constexpr unsigned digit_of(char byte) {
    return static_cast<unsigned>(static_cast<unsigned char>(byte)) - unsigned{'0'};
}

static_assert(!is_white_space(Input::sentinel) && digit_of(Input::sentinel) > 9,
              "the sentinel must stop the scans for white space and for digits");

// The magnitude of the smallest operand.
inline constexpr std::uint64_t largest_magnitude = std::uint64_t{1} << 31U;

// Whether a magnitude is out of range for its sign.
constexpr bool out_of_range(std::uint64_t magnitude, bool negative) {
    return magnitude > largest_magnitude - 1 + static_cast<std::uint64_t>(negative);
}

// Bytes readable from the start of an operand's text, at least: the
// longest text fits, so it can be copied in one copy of a fixed size.
inline constexpr std::ptrdiff_t text_readable = 16;

enum class Outcome {
    read,
    malformed,   // no digits, or out of range; `at` is at the byte it stopped at
    unfinished,  // the number, or the white space or sign before it, may go on past the window
};

// Where a scan is in the window: from `at` up to `end`, the sentinel; the
// buffer may be read up to `readable_end`.
struct Window {
    const char* at;
    const char* end;
    const char* readable_end;
};

// The outcome of a scan that found no digits, too many to add up at once,
// or the end of the window; the magnitude of the digits in [digits, at).
inline Outcome rare_number(const char* digits, const char* at, const char* end, bool negative,
                           std::uint64_t& magnitude) {
    if (at == end) {
        return Outcome::unfinished;
    }
    if (at == digits) {
        return Outcome::malformed;
    }
    while (*digits == '0') {
        ++digits;
    }
    if (at - digits > 10) {
        return Outcome::malformed;
    }
    magnitude = 0;
    for (; digits < at; ++digits) {
        magnitude = magnitude * 10 + digit_of(*digits);
    }
    return out_of_range(magnitude, negative) ? Outcome::malformed : Outcome::read;
}

// The first byte from `at` on that is not white space. Out of line, so
// that its loop has registers to itself.
const char* past_white_space(const char* at);

// Scans a number as read_number() reads it, and leaves `window.at` after
// what it took. Sets `text` to the number's text when that is its plain
// decimal form (no plus sign, no leading zero, not "-0") and readable for
// text_readable bytes.
inline Outcome number(Window& window, std::int32_t& value, std::string_view& text) {
    const char* at = window.at;
    if (is_white_space(*at)) {
        at = past_white_space(at + 1);
    }
    const char* const start = at;
    const bool negative = *at == '-';
    const bool plus = *at == '+';
    // Past the sign without a branch: signs are random in a batch.
    at += static_cast<std::ptrdiff_t>(negative || plus);
    const char* const digits = at;
    // Two digits a step, for half the branches. A digit is no sentinel, so
    // the byte after it can be read. Unsigned, so that more than 19 digits
    // wrap harmlessly; rare_number() counts such numbers again.
    std::uint64_t magnitude = 0;
    for (;;) {
        const unsigned first = digit_of(at[0]);
        if (first > 9) {
            break;
        }
        const unsigned second = digit_of(at[1]);
        if (second > 9) {
            magnitude = magnitude * 10 + first;
            ++at;
            break;
        }
        magnitude = magnitude * 100 + std::uint64_t{first * 10 + second};
        at += 2;
    }
    window.at = at;
    // 1 to 10 digits that stop inside the window, the common case, in one compare.
    const auto count = static_cast<std::size_t>(at - digits);
    if (count - 1 >= 10 || at == window.end) {
        const Outcome outcome = rare_number(digits, at, window.end, negative, magnitude);
        if (outcome != Outcome::read) {
            return outcome;
        }
    } else if (out_of_range(magnitude, negative)) {
        return Outcome::malformed;
    }
    const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signed_magnitude : signed_magnitude);
    const bool plain = !plus && (*digits != '0' || (count == 1 && !negative));
    if (plain && window.readable_end - start >= text_readable) {
        text = std::string_view(start, static_cast<std::size_t>(at - start));
    }
    return Outcome::read;
}

}  // namespace kalkulacka::scan

// Parsing of numbers and problems from the input buffer, without locale or allocation.
#include "problem.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace kalkulacka {

namespace {

// The white space of the C locale, the blank and tab to carriage return,
// looked up in a table: on random white space the compares would branch
// and mispredict.
constexpr std::array<bool, 256> white_space = [] {
    std::array<bool, 256> table{};
    table[' '] = true;
    for (std::size_t byte = '\t'; byte <= '\r'; ++byte) {
        table[byte] = true;
    }
    return table;
}();

bool is_white_space(char byte) {
    return white_space[static_cast<unsigned char>(byte)];
}

bool is_white_space(int byte) {
    return byte != Input::end && white_space[static_cast<unsigned>(byte)];
}

bool is_digit(int byte) {
    return byte >= '0' && byte <= '9';
}

// The digit `byte` stands for; more than 9 if it is none.
unsigned digit_of(char byte) {
    return static_cast<unsigned>(static_cast<unsigned char>(byte)) - unsigned{'0'};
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
            const unsigned digit = digit_of(rest[taken]);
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

// The signed value of a magnitude within the range for its sign.
std::int32_t signed_value(std::uint64_t magnitude, bool negative) {
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

// The magnitude of the digits in [digits, end), or more than 2^31 if out of
// range; for the rare numbers too long to add up directly.
std::uint64_t long_magnitude(const char* digits, const char* end) {
    while (*digits == '0') {
        ++digits;
    }
    if (end - digits > 10) {
        return largest_magnitude + 1;
    }
    std::uint64_t magnitude = 0;
    for (; digits < end; ++digits) {
        magnitude = magnitude * 10 + digit_of(*digits);
    }
    return magnitude;
}

// How a number scanned in the window came out.
enum class Scan {
    read,
    malformed,
    unfinished,  // it, or the white space or sign before it, may go on past the window
};

// A scan of the window from `at` up to `end`, where the sentinel stops
// every scan. Its text can be copied as a whole 16 bytes while it starts at
// least that far before `readable_end`.
struct WindowScan {
    const char* at;
    const char* end;
    const char* readable_end;
};

// The number of bytes that the dialogue copies of an operand's text at once.
constexpr std::ptrdiff_t text_copy = 16;

// Scans a number as read_number() reads it and leaves `scan.at` after it.
// Inline, because it runs twice for every problem.
inline Scan scan_number(WindowScan& scan, std::int32_t& value, std::string_view& text) {
    const char* at = scan.at;
    while (is_white_space(*at)) {
        ++at;
    }
    const char* const start = at;
    const bool negative = *at == '-';
    const bool plus = *at == '+';
    // Past the sign without a branch: signs are random in a batch.
    at += static_cast<std::ptrdiff_t>(negative || plus);
    const char* const digits = at;
    // Unsigned, so that more than 19 digits wrap harmlessly; such numbers
    // are counted again below.
    std::uint64_t magnitude = 0;
    for (unsigned digit = digit_of(*at); digit <= 9; digit = digit_of(*++at)) {
        magnitude = magnitude * 10 + digit;
    }
    scan.at = at;
    if (at == scan.end) {
        return Scan::unfinished;
    }
    const auto count = at - digits;
    if (count == 0) {
        return Scan::malformed;
    }
    if (count > 10) {
        magnitude = long_magnitude(digits, at);
    }
    if (magnitude > largest_magnitude - static_cast<std::uint64_t>(!negative)) {
        return Scan::malformed;
    }
    value = signed_value(magnitude, negative);
    // Plain: no plus sign, no leading zero, not "-0".
    const bool plain = !plus && (*digits != '0' || (count == 1 && !negative));
    if (plain && scan.readable_end - start >= text_copy) {
        text = std::string_view(start, static_cast<std::size_t>(at - start));
    }
    return Scan::read;
}

// Reads a problem that lies wholly inside the window into `read`; false,
// with nothing taken, if it may reach past the window.
bool read_problem_in_window(Input& in, ProblemRead& read) {
    const std::string_view window = in.window();
    const char* const begin = window.data();
    const char* const end = begin + window.size();
    WindowScan scan{begin, end, end + in.readable_after_window()};
    Scan outcome = scan_number(scan, read.problem.a, read.a_text);
    if (outcome == Scan::read) {
        if (scan.at == end) {
            return false;
        }
        read.problem.c = *scan.at++;
        outcome = scan_number(scan, read.problem.b, read.b_text);
    }
    if (outcome == Scan::unfinished) {
        return false;
    }
    read.status = outcome == Scan::read ? ReadStatus::read : ReadStatus::malformed;
    in.advance(static_cast<std::size_t>(scan.at - begin));
    return true;
}

// Reads a problem a byte at a time, across refills.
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
    return {ReadStatus::read, signed_value(magnitude, negative)};
}

ProblemRead read_problem(Input& in) {
    ProblemRead read{};
    if (read_problem_in_window(in, read)) {
        return read;
    }
    return read_problem_by_byte(in);
}

}  // namespace kalkulacka

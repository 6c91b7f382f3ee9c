// Reading a problem, a number, an operator and a number, from the input stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console.hpp"
#include "scan.hpp"

namespace kalkulacka {

enum class ReadStatus {
    read,       // the item was read
    malformed,  // no number here, or one out of range; the byte it stopped at is left unread
    ended,      // the input ended (or failed) before the item was complete
};

struct NumberRead {
    ReadStatus status;
    std::int32_t value;
};

// The operands `a` and `b` around the operator byte `c`.
struct Problem {
    std::int32_t a;
    char c;
    std::int32_t b;
};

struct ProblemRead {
    ReadStatus status;
    Problem problem;
    // Each operand's text as typed, where it is the operand's plain decimal
    // form, so that it can be written out as it stands; empty where it is
    // not, or not known. The texts lie in the input buffer and hold until
    // the input is read again; scan::text_readable bytes can be read from
    // the start of each.
    std::string_view a_text;
    std::string_view b_text;
};

// Skips white space, then reads an optionally signed decimal integer. A
// value outside the signed 32-bit range is malformed; its digits are taken.
NumberRead read_number(Input& in);

// Reads a problem as read_problem() does, a byte at a time and across
// refills; gives no operand texts.
ProblemRead read_problem_by_byte(Input& in);

// Reads a problem that lies wholly inside the window into `read`; false,
// with nothing taken, if it may reach past the window or no sentinel
// follows the window. Inline, as the batch path of every cycle.
inline bool read_problem_in_window(Input& in, ProblemRead& read) {
    const std::size_t readable = in.readable_after_window();
    if (readable == 0) {
        return false;
    }
    const std::string_view window = in.window();
    const char* const begin = window.data();
    const char* const end = begin + window.size();
    scan::Window scan{begin, end, end + readable};
    scan::Outcome outcome = scan::number(scan, read.problem.a, read.a_text);
    if (outcome == scan::Outcome::read) {
        // A number read stops before the end of the window, so the
        // operator is inside it.
        read.problem.c = *scan.at++;
        outcome = scan::number(scan, read.problem.b, read.b_text);
    }
    if (outcome == scan::Outcome::unfinished) {
        return false;
    }
    read.status = outcome == scan::Outcome::read ? ReadStatus::read : ReadStatus::malformed;
    in.advance(static_cast<std::size_t>(scan.at - begin));
    return true;
}

// Reads a number, the very next byte whatever it is, and a number.
inline ProblemRead read_problem(Input& in) {
    ProblemRead read{};
    if (!read_problem_in_window(in, read)) {
        read = read_problem_by_byte(in);
    }
    return read;
}

}  // namespace kalkulacka

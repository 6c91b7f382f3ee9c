// Reading a problem, a number, an operator and a number, from the input stream.
#pragma once

#include <cstdint>
#include <string_view>

#include "console.hpp"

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
    // the input is read again.
    std::string_view a_text;
    std::string_view b_text;
};

// Skips white space, then reads an optionally signed decimal integer. A
// value outside the signed 32-bit range is malformed; its digits are taken.
NumberRead read_number(Input& in);

// Reads a number, the very next byte whatever it is, and a number.
ProblemRead read_problem(Input& in);

}  // namespace kalkulacka

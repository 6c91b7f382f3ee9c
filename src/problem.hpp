// Reading a problem, a number, an operator and a number, from the input stream.
#pragma once

#include <cstdint>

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
};

// Skips white space, then reads an optionally signed decimal integer. A
// value outside the signed 32-bit range is malformed; its digits are taken.
NumberRead read_number(Input& in);

// Reads a number, the very next byte whatever it is, and a number.
ProblemRead read_problem(Input& in);

}  // namespace kalkulacka

// Wrap-around and truncating division at the edges of the 32-bit range.
#include "arithmetic.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace kalkulacka {
namespace {

constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();

// The left operand is a and the right one b, an order that matters for subtraction.
struct Operands {
    std::int32_t a;
    std::int32_t b;
    std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Operands. The expected value can be left out because a failing EXPECT_EQ prints it anyway.
void PrintTo(const Operands& o, std::ostream* os) {
    *os << o.a << ", " << o.b;
}

class WrappingAdd : public ::testing::TestWithParam<Operands> {};
TEST_P(WrappingAdd, Wraps) {
    EXPECT_EQ(wrapping_add(GetParam().a, GetParam().b), GetParam().expected);
}
// max + 1 is 2147483648, which less 2^32 is min. min + min is -2^32, a multiple of 2^32, and so
// gives 0.
INSTANTIATE_TEST_SUITE_P(Table, WrappingAdd,
                         ::testing::Values(Operands{17, 5, 22}, Operands{max, 1, min},
                                           Operands{min, -1, max}, Operands{min, min, 0},
                                           Operands{-3, 3, 0}));

class WrappingSubtract : public ::testing::TestWithParam<Operands> {};
TEST_P(WrappingSubtract, Wraps) {
    EXPECT_EQ(wrapping_subtract(GetParam().a, GetParam().b), GetParam().expected);
}
// 0 - min is 2147483648, one past max, so it wraps back to min.
INSTANTIATE_TEST_SUITE_P(Table, WrappingSubtract,
                         ::testing::Values(Operands{3, 5, -2}, Operands{2, -3, 5},
                                           Operands{min, 1, max}, Operands{max, -1, min},
                                           Operands{0, min, min}));

class WrappingMultiply : public ::testing::TestWithParam<Operands> {};
TEST_P(WrappingMultiply, Wraps) {
    EXPECT_EQ(wrapping_multiply(GetParam().a, GetParam().b), GetParam().expected);
}
// 46341 is the smallest positive integer whose square, 2147488281, exceeds max. Negated, it lies
// below min, and adding 2^32 gives 2147479015. max * max is 2^62 - 2^32 + 1, which leaves 1.
INSTANTIATE_TEST_SUITE_P(Table, WrappingMultiply,
                         ::testing::Values(Operands{7, 2, 14}, Operands{65536, 65536, 0},
                                           Operands{min, -1, min}, Operands{max, max, 1},
                                           Operands{max, 2, -2},
                                           Operands{-46341, 46341, 2147479015}));

// Rows must satisfy a = quotient * b + remainder, modulo 2^32.
struct Division {
    std::int32_t a;
    std::int32_t b;
    std::int32_t quotient;
    std::int32_t remainder;
};

void PrintTo(const Division& d, std::ostream* os) {
    *os << d.a << " / " << d.b;
}

class TruncatingDivision : public ::testing::TestWithParam<Division> {};
TEST_P(TruncatingDivision, TruncatesTowardZero) {
    const Division d = GetParam();
    EXPECT_EQ(truncating_quotient(d.a, d.b), d.quotient);
    EXPECT_EQ(truncating_remainder(d.a, d.b), d.remainder);
}
// The remainder takes the sign of the dividend: -7 / 2 is -3, which leaves -7 + 6 = -1. min / -1
// would be 2147483648 and wraps to min. No row has a zero divisor.
INSTANTIATE_TEST_SUITE_P(Table, TruncatingDivision,
                         ::testing::Values(Division{7, 2, 3, 1}, Division{-7, 2, -3, -1},
                                           Division{7, -2, -3, 1}, Division{-7, -2, 3, -1},
                                           Division{0, -5, 0, 0}, Division{min, -1, min, 0},
                                           Division{min, 1, min, 0}, Division{min, max, -1, -1},
                                           Division{max, min, 0, max}));

}  // namespace
}  // namespace kalkulacka

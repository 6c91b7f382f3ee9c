// Signed 32-bit arithmetic with the calculator's wrap-around rules.
#pragma once

#include <cstdint>
#include <limits>

namespace kalkulacka {

// Sums, differences and products wrap around modulo 2^32. Unsigned
// arithmetic does the wrapping, and converting back is exact in C++20.
constexpr std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrapping_subtract(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrapping_multiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The only quotient outside the range: -2^31 / -1, which wraps to -2^31.
constexpr bool is_overflowing_division(std::int32_t a, std::int32_t b) {
    return a == std::numeric_limits<std::int32_t>::min() && b == -1;
}

// Quotient truncated toward zero; `b` must not be 0.
constexpr std::int32_t truncating_quotient(std::int32_t a, std::int32_t b) {
    return is_overflowing_division(a, b) ? a : a / b;
}

// Remainder of the truncating division, with the sign of `a`; `b` must not be 0.
constexpr std::int32_t truncating_remainder(std::int32_t a, std::int32_t b) {
    return is_overflowing_division(a, b) ? 0 : a % b;
}

}  // namespace kalkulacka

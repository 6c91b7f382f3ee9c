// Plain decimal text of signed 32-bit integers, written two digits at a time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kalkulacka {

// The longest text: a minus sign and ten digits.
inline constexpr std::size_t longest_decimal = 11;

namespace decimal_detail {

// "00", "01", ... "99": one division by 100 gives two digits.
inline constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

inline constexpr std::array<std::uint32_t, 10> powers_of_ten = {
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000,
};

// The number of digits of `u`, without a compare per digit: the bit width
// gives the count to within one (1233 / 4096 is just above log10 2), and
// one compare with a power of ten settles it. Counting 0 as 1 gives it
// its one digit and changes no other count.
constexpr unsigned digit_count(std::uint32_t u) {
    const std::uint32_t v = u | 1U;
    const unsigned estimate = static_cast<unsigned>(std::bit_width(v)) * 1233U >> 12U;
    return estimate + 1 - static_cast<unsigned>(v < powers_of_ten[estimate]);
}

// Two digits in one copy of a fixed size, which needs no loop or call.
inline void put_pair(char* at, std::uint32_t pair) {
    std::memcpy(at, &digit_pairs[std::size_t{2} * pair], 2);
}

}  // namespace decimal_detail

// Writes `n` at `at` as std::to_chars does (a minus sign when negative, no
// leading zeros) and gives the end of the text. Needs longest_decimal bytes.
inline char* write_decimal(char* at, std::int32_t n) {
    using namespace decimal_detail;
    // The sign is written always and kept only when negative: signs in a
    // batch are random, and a branch on them would mispredict.
    const bool negative = n < 0;
    *at = '-';
    at += static_cast<std::ptrdiff_t>(negative);
    std::uint32_t u = static_cast<std::uint32_t>(n);
    u = negative ? 0U - u : u;
    char* const end = at + digit_count(u);
    char* pair_at = end;
    while (u >= 100) {
        const std::uint32_t rest = u / 100;
        pair_at -= 2;
        put_pair(pair_at, u - rest * 100);
        u = rest;
    }
    if (u >= 10) {
        put_pair(pair_at - 2, u);
    } else {
        pair_at[-1] = static_cast<char>('0' + u);
    }
    return end;
}

}  // namespace kalkulacka

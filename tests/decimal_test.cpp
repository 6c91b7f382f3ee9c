// The number formatter against std::to_chars, on every power of ten and its neighbours, the
// extremes, all small values and a stride through the whole range.
#include "decimal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kalkulacka {
namespace {

constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();

// Where the digit count changes, and the ends of the range, each with its
// neighbours and its negation.
std::vector<std::int32_t> edge_values() {
    std::vector<std::int32_t> values = {smallest, smallest + 1, largest - 1, largest};
    for (std::int64_t power = 1; power <= largest; power *= 10) {
        for (std::int64_t near = power - 2; near <= power + 2; ++near) {
            if (near <= largest) {
                values.push_back(static_cast<std::int32_t>(near));
                values.push_back(static_cast<std::int32_t>(-near));
            }
        }
    }
    return values;
}

std::string expected_text(std::int32_t n) {
    std::array<char, 16> text{};
    return {text.data(), std::to_chars(text.begin(), text.end(), n).ptr};
}

// The text written, and whether every byte past longest_decimal was left alone.
struct Written {
    std::string text;
    bool within_bound;
};

Written written_text(std::int32_t n) {
    constexpr char fill = '\xa5';
    std::array<char, longest_decimal + 8> room{};
    room.fill(fill);
    char* const end = write_decimal(room.data(), n);
    const bool within =
        std::all_of(room.begin() + longest_decimal, room.end(), [](char c) { return c == fill; });
    return {std::string(room.data(), end), within};
}

TEST(WriteDecimal, EdgesAsToChars) {
    for (const std::int32_t n : edge_values()) {
        const Written written = written_text(n);
        EXPECT_EQ(written.text, expected_text(n)) << n;
        EXPECT_TRUE(written.within_bound) << n;
    }
}

TEST(WriteDecimal, SmallValuesAsToChars) {
    for (std::int32_t n = -100'000; n <= 100'000; ++n) {
        ASSERT_EQ(written_text(n).text, expected_text(n)) << n;
    }
}

// A prime stride, so that every digit position takes many values.
TEST(WriteDecimal, StrideThroughRangeAsToChars) {
    constexpr std::int64_t stride = 65'521;
    for (std::int64_t n = smallest; n <= largest; n += stride) {
        const auto value = static_cast<std::int32_t>(n);
        ASSERT_EQ(written_text(value).text, expected_text(value)) << value;
    }
}

}  // namespace
}  // namespace kalkulacka

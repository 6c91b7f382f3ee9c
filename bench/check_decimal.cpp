// Checks write_decimal against std::to_chars on every 32-bit value, or on part PART of PARTS equal
// parts of them so that several processes can share the work; too slow for the test suite.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "decimal.hpp"

namespace {

bool parse(std::string_view text, std::uint64_t& value) {
    const auto parsed = std::from_chars(text.begin(), text.end(), value);
    return parsed.ec == std::errc{} && parsed.ptr == text.end();
}

// Every value whose 32 bits, read as unsigned, lie in [first, last).
bool check(std::uint64_t first, std::uint64_t last) {
    std::array<char, 16> expected{};
    std::array<char, 16> written{};
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        const char* const expected_end = std::to_chars(expected.begin(), expected.end(), n).ptr;
        const char* const written_end = kalkulacka::write_decimal(written.data(), n);
        if (std::string_view(expected.data(), expected_end) !=
            std::string_view(written.data(), written_end)) {
            static_cast<void>(std::printf("write_decimal(%d) differs from std::to_chars\n", n));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t part = 0;
    std::uint64_t parts = 1;
    const bool parted = argc == 3 && parse(argv[1], part) && parse(argv[2], parts) && part < parts;
    if (argc != 1 && !parted) {
        static_cast<void>(std::fputs("usage: check_decimal [PART PARTS]\n", stderr));
        return 2;
    }
    constexpr std::uint64_t values = std::uint64_t{1} << 32U;
    const std::uint64_t first = values / parts * part;
    const std::uint64_t last = part + 1 == parts ? values : values / parts * (part + 1);
    if (!check(first, last)) {
        return 1;
    }
    static_cast<void>(std::printf("%llu values agree with std::to_chars\n",
                                  static_cast<unsigned long long>(last - first)));
    return 0;
}

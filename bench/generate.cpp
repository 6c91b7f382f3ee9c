// Writes a batch dialogue for the benchmark: N problems, each answered "a" but the last.
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

// Half the operands anywhere in the 32-bit range, half small.
std::int32_t operand(std::mt19937_64& random) {
    std::uniform_int_distribution<std::int32_t> anywhere(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> small(-999, 999);
    std::bernoulli_distribution coin;
    return coin(random) ? anywhere(random) : small(random);
}

void append_number(std::string& text, std::int32_t n) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.begin(), digits.end(), n);
    text.append(digits.data(), result.ptr);
}

bool write_all(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long problems = 0;
    const std::string_view count = argc == 2 ? argv[1] : "";
    const auto parsed = std::from_chars(count.begin(), count.end(), problems);
    if (parsed.ec != std::errc{} || parsed.ptr != count.end() || problems < 1) {
        static_cast<void>(std::fputs("usage: generate PROBLEMS\n", stderr));
        return 2;
    }
    constexpr std::string_view operators = "+-*/%";
    // A fixed seed, so that every run measures the same batch.
    std::mt19937_64 random(20261222);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::string text;
    for (long i = 0; i < problems; ++i) {
        append_number(text, operand(random));
        text += operators[static_cast<std::size_t>(i) % operators.size()];
        append_number(text, operand(random));
        text += i + 1 < problems ? "\na\n" : "\nn\n";
        if (text.size() > (1U << 20U)) {
            if (!write_all(text)) {
                return 1;
            }
            text.clear();
        }
    }
    return write_all(text) ? 0 : 1;
}

// Generation of long dialogues and of the output the calculator must write for them.
#include "batch.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace kalkulacka::testing {

namespace {

// The 1 must be 64 bits wide before the shift, since shifting a 32-bit int by 32 is undefined.
constexpr std::int64_t two_to_32 = std::int64_t{1} << 32;
constexpr std::int64_t smallest = -(two_to_32 / 2);
constexpr std::int64_t largest = two_to_32 / 2 - 1;

// `value` taken modulo 2^32 into the signed 32-bit range.
std::int64_t wrapped(std::int64_t value) {
    // The % operator keeps the sign of the dividend, so a negative value needs 2^32 added to reach
    // 0 to 2^32 - 1. The upper half of that range then stands for negatives: 2147483648 becomes
    // -2147483648.
    value %= two_to_32;
    if (value < 0) {
        value += two_to_32;
    }
    return value > largest ? value - two_to_32 : value;
}

std::string result_line(std::int64_t a, char c, std::int64_t b, std::int64_t result) {
    return std::to_string(a) + c + std::to_string(b) + "=" + std::to_string(result) + "\n";
}

// The lines written for the problem a, c, b, read from the input.
std::string outcome(std::int64_t a, char c, std::int64_t b) {
    // Operands fit in 32 bits, so sums, differences and products (at most 2^62) are exact in 64
    // bits before they are wrapped.
    switch (c) {
        case '+':
            return result_line(a, c, b, wrapped(a + b));
        case '-':
            return result_line(a, c, b, wrapped(a - b));
        case '*':
            return result_line(a, c, b, wrapped(a * b));
        case '/':
            if (b == 0) {
                return zero_divisor;
            }
            // A division writes two lines, the second with '%' as its operator. The quotient needs
            // wrapping for -2147483648 / -1, but a remainder is smaller in magnitude than b and
            // always fits.
            return result_line(a, '/', b, wrapped(a / b)) + result_line(a, '%', b, a % b);
        case '%':
            return b == 0 ? zero_divisor : result_line(a, c, b, a % b);
        default:
            return unknown_operator;
    }
}

// Builds the input and its expected output side by side, one cycle at a time. finish moves both
// strings out, so a writer serves for one dialogue.
class BatchWriter {
public:
    BatchWriter(Mix mix, std::uint32_t seed) : mix_(mix), random_(seed) {}

    DialogueCase finish(std::string name, int cycles) {
        for (int i = 0; i < cycles; ++i) {
            cycle(i + 1 == cycles);
        }
        return {std::move(name), std::move(input_), std::move(output_), 0};
    }

private:
    // The standard fixes the numbers mt19937_64 yields for a seed, but not those of its
    // distributions, hence the plain modulus. n must not be 0.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    bool one_in(std::size_t n) { return below(n) == 0; }

    // Both ends are included, and high must not be less than low.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int64_t>(random_() % span);
    }

    // A value of 1 to 10 digits, of either sign, within the 32-bit range.
    std::int64_t operand(int digits) {
        std::int64_t low = 1;
        for (int i = 1; i < digits; ++i) {
            low *= 10;
        }
        const bool negative = one_in(2);
        // The sign is drawn first because the negative side reaches one further. Three digits give
        // 100 to 999; ten digits start at 1000000000 and are cut off at 2147483647, or 2147483648
        // when negative.
        const std::int64_t high = std::min(low * 10 - 1, negative ? -smallest : largest);
        const std::int64_t magnitude = between(digits == 1 ? 0 : low, high);
        return negative ? -magnitude : magnitude;
    }

    std::int64_t any_operand() {
        if (one_in(16)) {
            return one_in(2) ? smallest : largest;
        }
        return operand(1 + static_cast<int>(below(10)));
    }

    // White space that may stand before a number, line breaks included.
    std::string white_space() {
        static constexpr std::string_view blanks = " \t\n\v\f\r";
        std::string text;
        for (std::size_t n = one_in(3) ? 1 + below(4) : 0; n > 0; --n) {
            text += blanks[below(blanks.size())];
        }
        return text;
    }

    // How `value` is typed: plain, or with a plus sign or leading zeros.
    std::string typed(std::int64_t value) {
        // Negating in 64 bits keeps -2147483648 from overflowing. The sign is put on after the
        // zeros, so -7 may become "-007", while the expected output still shows -7.
        std::string digits = std::to_string(value < 0 ? -value : value);
        if (one_in(8)) {
            digits.insert(0, 1 + below(3), '0');
        }
        if (value < 0) {
            return "-" + digits;
        }
        return one_in(8) ? "+" + digits : digits;
    }

    // Lines the program must reject before it reads the problem.
    void rejected_lines() {
        static constexpr std::array<std::string_view, 5> lines{"x\n", "3 + 4\n", "1+99999999999\n",
                                                               "-2147483649*2 junk\n", "3+x 4\n"};
        // Each line adds one retry and no new prompt. The mix is tested first, so the other mixes
        // draw no random number here.
        while (mix_ == Mix::messages && one_in(3)) {
            input_ += lines[below(lines.size())];
            output_ += retry;
        }
    }

    char operator_character() {
        static constexpr std::string_view results = "+-*/%";
        static constexpr std::string_view others = "&=x ^";
        switch (mix_) {
            case Mix::results:
                return results[below(results.size())];
            case Mix::divisions:
                return one_in(4) ? '%' : '/';
            case Mix::messages:
                return one_in(4) ? others[below(others.size())] : results[below(results.size())];
        }
        return '+';
    }

    std::int64_t second_operand(char c) {
        // Zero divisors are common among messages and rare elsewhere. operand(1) can also yield 0,
        // so these odds are not the sole source of them.
        const std::size_t zero_odds = mix_ == Mix::messages ? 3 : 40;
        if ((c == '/' || c == '%') && one_in(zero_odds)) {
            return 0;
        }
        if (mix_ == Mix::divisions) {
            return one_in(3) ? operand(1 + static_cast<int>(below(2))) : operand(10);
        }
        return any_operand();
    }

    void cycle(bool last) {
        output_ += prompt;
        // The flag was set by the previous cycle. Its retry follows this cycle's prompt, and comes
        // before those of any rejected lines.
        if (answered_ano_) {
            output_ += retry;  // the "no" of the answer is read as a problem
        }
        rejected_lines();
        const std::int64_t a = mix_ == Mix::divisions ? operand(10) : any_operand();
        const char c = operator_character();
        const std::int64_t b = second_operand(c);
        // No white space goes between the first number and the operator, because a blank there
        // would itself be read as the operator.
        input_ += white_space() + typed(a) + c + white_space() + typed(b);
        // The rest of the line is thrown away, so this tail adds nothing to the expected output.
        if (one_in(6)) {
            input_ += " 7+8 rest";
        }
        output_ += outcome(a, c, b) + question;
        // The last cycle must answer "n", since the leftover of "ano" would call for another
        // prompt and retry.
        answered_ano_ = !last && mix_ == Mix::messages && one_in(6);
        input_ += last ? "\nn\n" : answered_ano_ ? "\nano\n" : "\na\n";
    }

    Mix mix_;
    std::mt19937_64 random_;
    std::string input_;
    std::string output_;
    bool answered_ano_ = false;
};

}  // namespace

DialogueCase make_batch(std::string name, Mix mix, int cycles, std::uint32_t seed) {
    return BatchWriter(mix, seed).finish(std::move(name), cycles);
}

}  // namespace kalkulacka::testing

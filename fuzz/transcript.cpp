// The transcript checker: lines, their order, and the arithmetic of results.
#include "transcript.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace kalkulacka {

namespace {

// Judges a finished dialogue from its text alone. The output is cut into lines, and one index
// walks over them cycle by cycle: prompt, retries, outcome, question. Result lines are parsed back
// into numbers and computed again in 64 bits, apart from the calculator's own arithmetic. The
// first mismatch ends the walk and is returned as a description. The texts below are compared with
// whole lines, so they must match the dialogue's output to the byte, trailing space included.
constexpr std::string_view prompt = "Zadej pocetni priklad:";
constexpr std::string_view retry = "Chyba, znovu:";
constexpr std::string_view zero_divisor = "Nulou nedelim";
constexpr std::string_view unknown_operator = "Chyba zadani!";
constexpr std::string_view question = "Chces pokracovat? a-ano: ";

// 64-bit fields let a sum, difference or product be exact before it is wrapped: the largest
// product, -2^31 * -2^31 = 2^62, still fits.
struct ResultLine {
    std::int64_t a;
    char c;
    std::int64_t b;
    std::int64_t result;
};

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Takes a number in plain decimal from the front of `text`: an optional
// minus sign, no leading zeros, no "-0", within the 32-bit range.
std::optional<std::int64_t> take_number(std::string_view& text) {
    const bool negative = !text.empty() && text.front() == '-';
    std::size_t at = negative ? 1 : 0;
    const std::size_t first = at;
    std::int64_t magnitude = 0;
    // Reads at most eleven digits: enough to know the number is too long, and too few to overflow
    // `magnitude`.
    while (at < text.size() && is_digit(text[at]) && at - first <= 10) {
        magnitude = magnitude * 10 + (text[at] - '0');
        ++at;
    }
    const std::size_t digits = at - first;
    if (digits == 0 || digits > 10 || (digits > 1 && text[first] == '0') ||
        (negative && magnitude == 0)) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Ten digits can still be out of range: 2147483648 fails here, while -2147483648 passes
    // because the sign is already applied.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    // `text` is shortened only on success; a rejected number leaves it untouched.
    text.remove_prefix(at);
    return value;
}

// Consumes its own copy of the view from the front, so "7--3=10" gives 7, '-', -3 and 10. Any byte
// passes as the operator here; expected_result() decides whether it is one.
std::optional<ResultLine> parse_result(std::string_view line) {
    const std::optional<std::int64_t> a = take_number(line);
    if (!a || line.empty()) {
        return std::nullopt;
    }
    const char c = line.front();
    line.remove_prefix(1);
    const std::optional<std::int64_t> b = take_number(line);
    if (!b || line.empty() || line.front() != '=') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    const std::optional<std::int64_t> result = take_number(line);
    if (!result || !line.empty()) {
        return std::nullopt;
    }
    return ResultLine{*a, c, *b, *result};
}

// Keeps the low 32 bits and reads them as signed: 2147483647 + 1 becomes -2147483648.
std::int64_t wrapped(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// What the line's operator gives for its operands; nothing if it is no
// result operator, or divides by zero.
std::optional<std::int64_t> expected_result(const ResultLine& line) {
    switch (line.c) {
        case '+':
            return wrapped(line.a + line.b);
        case '-':
            return wrapped(line.a - line.b);
        case '*':
            return wrapped(line.a * line.b);
        case '/':
            // In 64 bits -2^31 / -1 is a plain 2^31, which wraps to -2^31.
            return line.b == 0 ? std::nullopt : std::optional(wrapped(line.a / line.b));
        case '%':
            return line.b == 0 ? std::nullopt : std::optional(line.a % line.b);
        default:
            return std::nullopt;
    }
}

std::vector<std::string_view> split_lines(std::string_view output) {
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        const std::size_t newline = output.find('\n');
        lines.push_back(output.substr(0, newline));
        // Needs a newline at the end of `output`, which the caller has checked: without one, npos
        // + 1 is 0, nothing is removed and the loop never ends.
        output.remove_prefix(newline + 1);
    }
    return lines;
}

std::string describe(std::size_t index, std::string_view line, std::string_view fault) {
    return "line " + std::to_string(index + 1) + " \"" + std::string(line) +
           "\": " + std::string(fault);
}

// Checks the outcome of one problem at lines[at], and moves `at` past it.
std::optional<std::string> check_outcome(const std::vector<std::string_view>& lines,
                                         std::size_t& at) {
    const std::string_view line = lines[at];
    if (line == zero_divisor || line == unknown_operator) {
        ++at;
        return std::nullopt;
    }
    const std::optional<ResultLine> result = parse_result(line);
    if (!result) {
        return describe(at, line, "neither a message nor a result line");
    }
    // An empty optional equals no number, so an unknown operator or a zero divisor in a result
    // line also counts as a wrong result.
    if (expected_result(*result) != result->result) {
        return describe(at, line, "wrong result");
    }
    ++at;
    // Only a quotient needs a second line: 7/2=3 must be followed by 7%2=1, while a '%' line
    // stands alone.
    if (result->c != '/') {
        return std::nullopt;
    }
    if (at == lines.size()) {
        return describe(at - 1, line, "quotient without remainder line");
    }
    const std::optional<ResultLine> remainder = parse_result(lines[at]);
    // The operands must match too, or a correct remainder of some other problem would pass.
    if (!remainder || remainder->c != '%' || remainder->a != result->a ||
        remainder->b != result->b || expected_result(*remainder) != remainder->result) {
        return describe(at, lines[at], "not the remainder line of the quotient before it");
    }
    ++at;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_transcript_fault(std::string_view output) {
    if (output.empty() || output.back() != '\n') {
        return "output is empty or does not end with a newline";
    }
    const std::vector<std::string_view> lines = split_lines(output);
    std::size_t at = 0;
    while (at < lines.size()) {
        if (lines[at] != prompt) {
            return describe(at, lines[at], "expected the prompt");
        }
        ++at;
        while (at < lines.size() && lines[at] == retry) {
            ++at;
        }
        // The output may stop here, after the prompt or a retry, but not between an outcome and
        // its question.
        if (at == lines.size()) {
            return std::nullopt;
        }
        if (std::optional<std::string> fault = check_outcome(lines, at)) {
            return fault;
        }
        if (at == lines.size() || lines[at] != question) {
            return describe(at, at < lines.size() ? lines[at] : "", "expected the question");
        }
        ++at;
    }
    return std::nullopt;
}

}  // namespace kalkulacka

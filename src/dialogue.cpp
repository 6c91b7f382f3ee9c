// The cycle of the dialogue and the lines it writes for each problem.
#include "dialogue.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "arithmetic.hpp"
#include "problem.hpp"

namespace kalkulacka {

namespace {

constexpr std::string_view prompt = "Zadej pocetni priklad:\n";
constexpr std::string_view retry = "Chyba, znovu:\n";
constexpr std::string_view zero_divisor = "Nulou nedelim\n";
constexpr std::string_view unknown_operator = "Chyba zadani!\n";
constexpr std::string_view question = "Chces pokracovat? a-ano: \n";

// Result lines of one problem, built in the output buffer: "a", the
// operator, "b", "=", the result and a newline. The operands are formatted
// once; the remainder line of a division copies them from the quotient line.
class ResultLines {
public:
    // Takes room for both lines of a division at once, so the quotient line
    // is still in place when the remainder line copies from it.
    ResultLines(Output& out, std::int32_t a, char c, std::int32_t b)
        : out_(out), room_(out.room(2 * longest_result_line)) {
        char* at = append(room_.data(), a);
        operator_at_ = static_cast<std::size_t>(at - room_.data());
        *at++ = c;
        at = append(at, b);
        *at++ = '=';
        operands_ = static_cast<std::size_t>(at - room_.data());
    }

    // Writes the next line, with operator `c` and `result`.
    void put(char c, std::int32_t result) {
        char* const line = room_.data() + used_;
        if (used_ > 0) {
            std::copy_n(room_.data(), operands_, line);
        }
        line[operator_at_] = c;
        char* at = append(line + operands_, result);
        *at++ = '\n';
        const auto length = static_cast<std::size_t>(at - line);
        out_.commit(length);
        used_ += length;
    }

private:
    char* append(char* at, std::int32_t n) {
        return std::to_chars(at, room_.data() + room_.size(), n).ptr;
    }

    Output& out_;
    std::span<char> room_;
    std::size_t operator_at_ = 0;
    std::size_t operands_ = 0;
    std::size_t used_ = 0;
};

void put_outcome(Output& out, const Problem& problem) {
    const auto [a, c, b] = problem;
    switch (c) {
        case '+':
            ResultLines(out, a, c, b).put(c, wrapping_add(a, b));
            break;
        case '-':
            ResultLines(out, a, c, b).put(c, wrapping_subtract(a, b));
            break;
        case '*':
            ResultLines(out, a, c, b).put(c, wrapping_multiply(a, b));
            break;
        case '/':
        case '%':
            if (b == 0) {
                out.put(zero_divisor);
            } else {
                ResultLines lines(out, a, c, b);
                if (c == '/') {
                    lines.put('/', truncating_quotient(a, b));
                }
                lines.put('%', truncating_remainder(a, b));
            }
            break;
        default:
            out.put(unknown_operator);
            break;
    }
}

// Reads a problem, asking again after each unreadable one, until one is
// read or the input ends.
ProblemRead read_problem_retrying(Input& in, Output& out) {
    for (;;) {
        const ProblemRead attempt = read_problem(in);
        if (attempt.status != ReadStatus::malformed) {
            return attempt;
        }
        out.put(retry);
        in.skip_line();
    }
}

void converse(Input& in, Output& out) {
    for (;;) {
        // ANO: every cycle begins with the prompt.
        out.put(prompt);
        const ProblemRead attempt = read_problem_retrying(in, out);
        if (attempt.status != ReadStatus::read) {
            return;
        }
        put_outcome(out, attempt.problem);
        out.put(question);
        in.skip_line();
        const int v = in.get();
        if (v != 'a') {
            return;
        }
    }
}

}  // namespace

int run_dialogue(Input& in, Output& out) {
    converse(in, out);
    const bool written = out.flush();
    return written && !in.failed() ? 0 : 1;
}

}  // namespace kalkulacka

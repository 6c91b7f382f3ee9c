// The cycle of the dialogue and the lines it writes for each problem.
#include "dialogue.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// A result line, built in place: three numbers of at most 11 characters,
// the operator, "=" and a newline.
class ResultLine {
public:
    void number(std::int32_t n) {
        char* const end = std::to_chars(text_.data() + used_, text_.data() + text_.size(), n).ptr;
        used_ = static_cast<std::size_t>(end - text_.data());
    }
    void character(char c) { text_.at(used_++) = c; }
    [[nodiscard]] std::string_view text() const { return {text_.data(), used_}; }

private:
    std::array<char, 40> text_{};
    std::size_t used_ = 0;
};

// Writes "a c b=result" and a newline.
void put_result(Output& out, std::int32_t a, char c, std::int32_t b, std::int32_t result) {
    ResultLine line;
    line.number(a);
    line.character(c);
    line.number(b);
    line.character('=');
    line.number(result);
    line.character('\n');
    out.put(line.text());
}

void put_outcome(Output& out, const Problem& problem) {
    const auto [a, c, b] = problem;
    switch (c) {
        case '+':
            put_result(out, a, c, b, wrapping_add(a, b));
            break;
        case '-':
            put_result(out, a, c, b, wrapping_subtract(a, b));
            break;
        case '*':
            put_result(out, a, c, b, wrapping_multiply(a, b));
            break;
        case '/':
        case '%':
            if (b == 0) {
                out.put(zero_divisor);
                break;
            }
            if (c == '/') {
                put_result(out, a, '/', b, truncating_quotient(a, b));
            }
            put_result(out, a, '%', b, truncating_remainder(a, b));
            break;
        default:
            out.put(unknown_operator);
            break;
    }
}

// Reads a problem, asking again after each unreadable one, until one is
// read or the input ends.
std::optional<Problem> read_problem_retrying(Input& in, Output& out) {
    for (;;) {
        const ProblemRead attempt = read_problem(in);
        switch (attempt.status) {
            case ReadStatus::read:
                return attempt.problem;
            case ReadStatus::ended:
                return std::nullopt;
            case ReadStatus::malformed:
                out.put(retry);
                if (!in.skip_line()) {
                    return std::nullopt;
                }
                break;
        }
    }
}

void converse(Input& in, Output& out) {
    for (;;) {
        // ANO: every cycle begins with the prompt.
        out.put(prompt);
        const std::optional<Problem> problem = read_problem_retrying(in, out);
        if (!problem) {
            return;
        }
        put_outcome(out, *problem);
        out.put(question);
        if (!in.skip_line()) {
            return;
        }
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

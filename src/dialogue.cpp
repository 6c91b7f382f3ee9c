// The cycle of the dialogue and the lines it writes for each problem.
#include "dialogue.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arithmetic.hpp"
#include "decimal.hpp"
#include "problem.hpp"

namespace kalkulacka {

namespace {

// The question and the prompt of the next cycle, which a batch answered
// "a" writes together.
constexpr std::string_view question_and_prompt =
    "Chces pokracovat? a-ano: \nZadej pocetni priklad:\n";
constexpr std::size_t question_length = question_and_prompt.find('\n') + 1;
constexpr std::string_view question = question_and_prompt.substr(0, question_length);
constexpr std::string_view prompt = question_and_prompt.substr(question_length);
constexpr std::string_view retry = "Chyba, znovu:\n";
constexpr std::string_view zero_divisor = "Nulou nedelim\n";
constexpr std::string_view unknown_operator = "Chyba zadani!\n";

// Result lines of one problem, built in the output buffer: "a", the
// operator, "b", "=", the result and a newline. The operands are written
// once, as typed when that is their plain form; the remainder line of a
// division copies them from the quotient line.
class ResultLines {
public:
    // Takes room for both lines of a division at once, so the quotient line
    // is still in place when the remainder line copies from it.
    ResultLines(Output& out, const ProblemRead& read)
        : out_(out), room_(out.room(2 * longest_result_line).data()) {
        const auto [a, c, b] = read.problem;
        char* at = put_operand(room_, a, read.a_text);
        operator_at_ = static_cast<std::size_t>(at - room_);
        *at++ = c;
        at = put_operand(at, b, read.b_text);
        *at++ = '=';
        operands_ = static_cast<std::size_t>(at - room_);
    }

    // Writes the next line, with operator `c` and `result`.
    void put(char c, std::int32_t result) {
        char* const line = room_ + used_;
        if (used_ > 0) {
            // All that the operands can take, copied whole: copies of a
            // fixed size need no loop or call. The room has space for it;
            // through a copy aside, as a short first line overlaps it.
            std::array<char, longest_operands> operands{};
            std::memcpy(operands.data(), room_, longest_operands);
            std::memcpy(line, operands.data(), longest_operands);
        }
        line[operator_at_] = c;
        char* at = write_decimal(line + operands_, result);
        *at++ = '\n';
        const auto length = static_cast<std::size_t>(at - line);
        out_.commit(length);
        used_ += length;
    }

private:
    // The text of "a", the operator, "b" and "=".
    static constexpr std::size_t longest_operands = 2 * longest_decimal + 2;

    // Writes an operand as typed, or formatted if its text is not known.
    // The text is copied in one copy of a fixed size, as many bytes as its
    // reader leaves readable; the room of the lines is long enough for that.
    static char* put_operand(char* at, std::int32_t n, std::string_view text) {
        if (text.empty()) {
            return write_decimal(at, n);
        }
        std::memcpy(at, text.data(), scan::text_readable);
        return at + text.size();
    }

    Output& out_;
    char* room_;
    std::size_t operator_at_ = 0;
    std::size_t operands_ = 0;
    std::size_t used_ = 0;
};

void put_outcome(Output& out, const ProblemRead& read) {
    const auto [a, c, b] = read.problem;
    switch (c) {
        case '+':
            ResultLines(out, read).put(c, wrapping_add(a, b));
            break;
        case '-':
            ResultLines(out, read).put(c, wrapping_subtract(a, b));
            break;
        case '*':
            ResultLines(out, read).put(c, wrapping_multiply(a, b));
            break;
        case '/':
        case '%':
            if (b == 0) {
                out.put(zero_divisor);
            } else {
                ResultLines lines(out, read);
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
    ProblemRead attempt = read_problem(in);
    while (attempt.status == ReadStatus::malformed) {
        out.put(retry);
        in.skip_line();
        attempt = read_problem(in);
    }
    return attempt;
}

// Asks whether to go on after a problem; true if the answer is "a".
bool answered_yes(Input& in, Output& out) {
    out.put(question);
    in.skip_line();
    const int v = in.get();
    return v == 'a';
}

void converse(Input& in, Output& out) {
    // ANO: every cycle begins with the prompt, written here for the first
    // and after the answer "a" for the others.
    out.put(prompt);
    for (;;) {
        const ProblemRead attempt = read_problem_retrying(in, out);
        if (attempt.status != ReadStatus::read) {
            return;
        }
        put_outcome(out, attempt);
        // The end of the problem's line and the answer "a" on a line of its
        // own, when they are buffered already: no wait comes between the
        // question and the prompt, so they go out as one text. The newline
        // after "a" is white space that the next problem would skip.
        if (in.take_if_buffered("\na\n")) {
            out.put(question_and_prompt);
        } else if (answered_yes(in, out)) {
            out.put(prompt);
        } else {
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

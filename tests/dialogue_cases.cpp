// The table of whole dialogues.
#include "dialogue_cases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch.hpp"

namespace kalkulacka::testing {

namespace {

// The output of one cycle that read a problem: prompt, lines, question.
std::string cycle(const std::string& lines) {
    // The question follows even when the lines are an error message such as zero_divisor. A retry,
    // by contrast, is not followed by the question, so rows with retries spell out their output
    // from prompt, retry and question.
    return prompt + lines + question;
}

// Long batches, each with megabytes of output, across many buffer boundaries.
void add_batch(std::vector<DialogueRow>& rows, const std::string& name, Mix mix,
               std::uint32_t seed) {
    // The batch is generated when the row's dialogue is first asked for, not when the table is
    // built. The lambda captures by copy because name and the other parameters are gone by then.
    rows.emplace_back(name, [=] { return make_batch(name, mix, 16000, seed); });
}

// Each row gives the name, the input, the expected output and the exit status, which is 0
// throughout: bad problems and early ends of input are not failures of the run.
std::vector<DialogueCase> make_cases() {
    using namespace std::string_literals;
    // Far more digits than 64 bits can hold, for the rows that check that an overlong operand is
    // rejected.
    const std::string nines(100, '9');
    // Some operands are chosen to look valid if digits were accumulated with wrap-around:
    // 4294967296 is 2^32 and would become 0 in 32 bits, and 18446744073709551617 is 2^64 + 1 and
    // would become 1 in 64 bits. Literals are split after "\xff", "\0" and "\x1a" because a digit
    // right behind would be taken into the escape. Inputs with a NUL need the s suffix, or the
    // string would end at that byte.
    return {
        // One problem of each kind, answered "n".
        {"Division", "7/2\nn\n", cycle("7/2=3\n7%2=1\n"), 0},
        {"DivisionNegativeDividend", "-7/2\nn\n", cycle("-7/2=-3\n-7%2=-1\n"), 0},
        {"DivisionNegativeDivisor", "7/-2\nn\n", cycle("7/-2=-3\n7%-2=1\n"), 0},
        {"RemainderOnly", "7%2\nn\n", cycle("7%2=1\n"), 0},
        {"RemainderBothNegative", "-7%-2\nn\n", cycle("-7%-2=-1\n"), 0},
        {"DivideByZero", "5/0\nn\n", cycle(zero_divisor), 0},
        {"RemainderByZero", "5%0\nn\n", cycle(zero_divisor), 0},
        {"MultiplyByZero", "5*0\nn\n", cycle("5*0=0\n"), 0},
        {"NegativeSecondOperand", "2--3\nn\n", cycle("2--3=5\n"), 0},
        {"NegativeDifference", "3-5\nn\n", cycle("3-5=-2\n"), 0},
        {"PlusSignAndLeadingZeros", "+007*2\nn\n", cycle("7*2=14\n"), 0},
        {"BlankBeforeSecondNumber", "3+ 4\nn\n", cycle("3+4=7\n"), 0},
        {"BlankAsOperator", "3 +4\nn\n", cycle(unknown_operator), 0},
        {"SignWithoutDigits", "3 + 4\n1+1\nn\n", prompt + retry + "1+1=2\n" + question, 0},
        {"UnknownOperator", "1&1\nn\n", cycle(unknown_operator), 0},
        {"NewlineAsOperator", "5\n3\nn\n", cycle(unknown_operator), 0},
        {"Letters", "abc\n1+1\nn\n", prompt + retry + "1+1=2\n" + question, 0},
        {"RetriesWithoutPrompt", "x\ny\n1+1\nn\n", prompt + retry + retry + "1+1=2\n" + question,
         0},
        {"RestOfLineThrownAway", "2+3 4+5\na\n6*7\nn\n", cycle("2+3=5\n") + cycle("6*7=42\n"), 0},
        {"SecondOperatorThrownAway", "3+4+5\na\n1-1\nn\n", cycle("3+4=7\n") + cycle("1-1=0\n"), 0},
        {"SecondNumberOnNextLine", "3+\n4\nn\n", cycle("3+4=7\n"), 0},
        {"EndAfterProblem", "3+4\n", cycle("3+4=7\n"), 0},
        {"EndWithoutNewline", "3+4", cycle("3+4=7\n"), 0},
        {"AdditionWraps", "2147483647+1\nn\n", cycle("2147483647+1=-2147483648\n"), 0},
        {"SubtractionWraps", "-2147483648-1\nn\n", cycle("-2147483648-1=2147483647\n"), 0},
        {"MultiplicationWraps", "65536*65536\nn\n", cycle("65536*65536=0\n"), 0},
        {"NegationWraps", "-2147483648*-1\nn\n", cycle("-2147483648*-1=-2147483648\n"), 0},

        // The answer.
        {"AnswerYes", "1+1\na\n2*3\nn\n", cycle("1+1=2\n") + cycle("2*3=6\n"), 0},
        {"AnswerUpperCase", "1+1\nA\n2*3\n", cycle("1+1=2\n"), 0},
        {"AnswerEmptyLine", "1+1\n\n2*3\n", cycle("1+1=2\n"), 0},
        {"AnswerAno", "1+1\nano\n2+2\nn\n",
         cycle("1+1=2\n") + prompt + retry + "2+2=4\n" + question, 0},
        {"AnswerEndsInput", "1+1\n", cycle("1+1=2\n"), 0},

        // Input that ends while a problem is read ends the run quietly.
        {"EmptyInput", "", prompt, 0},
        {"OnlyWhiteSpace", "  \n\n\t", prompt, 0},
        {"EndAfterSign", "-", prompt, 0},
        {"EndAfterFirstNumber", "3", prompt, 0},
        {"EndAfterOperator", "3+", prompt, 0},
        {"EndAfterBlank", "3+ ", prompt, 0},
        {"EndAfterSecondSign", "3+-", prompt, 0},
        {"EndAfterRetryWithoutNewline", "abc", prompt + retry, 0},
        {"EndAfterRetry", "3+x\n", prompt + retry, 0},
        {"EndInsideRejectedLine", "3+x", prompt + retry, 0},
        {"SignBeforeNewlineThenEnd", "3+-\n", prompt + retry, 0},
        {"SignBeforeNewlineNextLineIsProblem", "3+-\n4*5\nn\n",
         prompt + retry + "4*5=20\n" + question, 0},

        // The one quotient outside the range.
        {"SmallestDividedByMinusOne", "-2147483648/-1\nn\n",
         cycle("-2147483648/-1=-2147483648\n-2147483648%-1=0\n"), 0},
        {"SmallestRemainderMinusOne", "-2147483648%-1\nn\n", cycle("-2147483648%-1=0\n"), 0},

        // Operands outside the 32-bit range are unreadable.
        {"FirstOperandTooLarge", "2147483648+1\n1+1\nn\n", prompt + retry + "1+1=2\n" + question,
         0},
        {"FirstOperandTooSmall", "-2147483649+1\n1+1\nn\n", prompt + retry + "1+1=2\n" + question,
         0},
        {"SecondOperandTooLarge", "1+4294967296\n1+1\nn\n", prompt + retry + "1+1=2\n" + question,
         0},
        {"HundredNines", "1+" + nines + "\n1+1\nn\n", prompt + retry + "1+1=2\n" + question, 0},
        {"TooLargeAtEnd", "1+" + nines, prompt + retry, 0},
        {"SmallestTimesTen", "-21474836480+1\n1+1\nn\n", prompt + retry + "1+1=2\n" + question, 0},
        {"WrapsPast64Bits", "1+18446744073709551617\n1+1\nn\n",
         prompt + retry + "1+1=2\n" + question, 0},
        {"ManyLeadingZeros", "00000000000000000002147483647+0\nn\n",
         cycle("2147483647+0=2147483647\n"), 0},
        {"SmallestOperand", "-2147483648+0\nn\n", cycle("-2147483648+0=-2147483648\n"), 0},

        // Every byte is data.
        {"CarriageReturnOperator", "1\r1\nn\n", cycle(unknown_operator), 0},
        {"ColonOperator", "1:2\nn\n", cycle(unknown_operator), 0},
        {"ColonAfterTwoDigits", "12:34\nn\n", cycle(unknown_operator), 0},
        {"SlashBeforeDigits", "1+/2\n1+1\nn\n", prompt + retry + "1+1=2\n" + question, 0},
        {"HighByteOperator",
         "1\xff"
         "1\nn\n",
         cycle(unknown_operator), 0},
        {"NulOperator",
         "1\0"
         "1\nn\n"s,
         cycle(unknown_operator), 0},
        {"NulInRejectedLine", "\0abc\n1+1\nn\n"s, prompt + retry + "1+1=2\n" + question, 0},
        // Ctrl-Z ends the input only where typed at a Windows console.
        {"CtrlZStartingLines",
         "\x1a\n1+1\na\n\x1a"
         "2+2\n3+3\nn\n",
         prompt + retry + "1+1=2\n" + question + prompt + retry + "3+3=6\n" + question, 0},
        {"CrlfLines", "1+1\r\na\r\n2+2\r\nn\r\n", cycle("1+1=2\n") + cycle("2+2=4\n"), 0},
        {"WhiteSpaceBeforeNumbers", "\v\f\r\t 1+\v\f\r\t\n 2\nn\n", cycle("1+2=3\n"), 0},
    };
}

}  // namespace

// The name is copied because the case keeps its own. That copy must happen before dialogue is
// moved from, and members are initialised in the order the class declares them, not the order of
// this list. The build function stays empty, which is harmless since the case is already in place.
DialogueRow::DialogueRow(DialogueCase dialogue)
    : name_(dialogue.name), content_(std::make_shared<Content>(Content{{}, std::move(dialogue)})) {}

// The reverse of the other constructor: a build function and no case yet. The name is passed
// separately so that a row can be named without building its dialogue.
DialogueRow::DialogueRow(std::string name, std::function<DialogueCase()> build)
    : name_(std::move(name)), content_(std::make_shared<Content>(Content{std::move(build), {}})) {}

// Builds the case on the first call and returns the stored one afterwards. It can do so in a const
// method because constness stops at the shared_ptr and does not reach the Content it points to.
// Copies of a row that share this Content also share the result, so a batch is generated once for
// them. The check and the store are not locked, so first calls must not overlap in several
// threads. The reference is valid as long as some row holds the Content.
const DialogueCase& DialogueRow::dialogue() const {
    if (!content_->built) {
        content_->built = content_->build();
    }
    return *content_->built;
}

// Meant for outputs already known to differ; equal ones would be reported as differing at their
// end. It shows a short window, since a batch is far too long to print whole.
std::string first_difference(std::string_view actual, std::string_view expected) {
    // The comparison stops at the end of the shorter text. If one output is a prefix of the other,
    // the offset is therefore the shorter length, which substr still accepts for both.
    const auto offset =
        static_cast<std::size_t>(std::ranges::mismatch(actual, expected).in1 - actual.begin());
    // Starts up to 40 bytes before the difference; offset 100 shows bytes 60 to 139. The test
    // keeps the unsigned subtraction from wrapping when the offset is below 40.
    const std::size_t from = offset < 40 ? 0 : offset - 40;
    return "outputs of " + std::to_string(actual.size()) + " and " +
           std::to_string(expected.size()) + " bytes differ from byte " + std::to_string(offset) +
           ": got " + ::testing::PrintToString(std::string(actual.substr(from, 80))) +
           ", expected " + ::testing::PrintToString(std::string(expected.substr(from, 80)));
}

// The table is built once, on the first call, and later calls return the same rows, so a batch
// already built through one of them is not generated again.
const std::vector<DialogueRow>& dialogue_rows() {
    static const std::vector<DialogueRow> rows = [] {
        std::vector<DialogueRow> all;
        // The loop keeps the temporary vector alive until it ends, so the cases can be moved out
        // of it.
        for (DialogueCase& dialogue : make_cases()) {
            all.emplace_back(std::move(dialogue));
        }
        // Fixed seeds make a failing batch repeatable, and the name tells which mix it came from.
        add_batch(all, "BatchOfResults", Mix::results, 1);
        add_batch(all, "BatchOfDivisions", Mix::divisions, 2);
        add_batch(all, "BatchOfMessages", Mix::messages, 3);
        return all;
    }();
    return rows;
}

// Every '\n' gets a '\r' in front, even one that already has it: "a\r\n" becomes "a\r\r\n". Other
// bytes, NUL included, pass unchanged because the loop goes by the view's length.
std::string crlf(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

}  // namespace kalkulacka::testing

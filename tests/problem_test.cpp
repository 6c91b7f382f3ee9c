// Reading numbers and problems: range, signs, white space, and what is left unread.
#include "problem.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "console.hpp"
#include "console_buffers.hpp"
#include "memory_io.hpp"

namespace kalkulacka {
namespace {

// An input over a string, fed a byte at a time so every refill boundary is crossed.
class InputOver {
public:
    // Members are built in the order they are declared, not as listed here: in_ must stay last,
    // since it is built from source_, out_ and buffers_.
    explicit InputOver(std::string_view bytes)
        : source_(bytes, 1), in_(source_, out_, buffers_.input()) {}
    Input& in() { return in_; }

private:
    MemorySource source_;
    MemorySink sink_;
    testing::ConsoleBuffers buffers_;
    Output out_{sink_, buffers_.output()};
    Input in_;
};

struct NumberCase {
    std::string input;
    ReadStatus status;
    std::int32_t value;  // when read
    int next;            // the byte left at the front afterwards
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.input);
}

class ReadNumber : public ::testing::TestWithParam<NumberCase> {};

// The status alone would not show how far read_number went, so the test then peeks at the input: a
// number read too far or not far enough shows up as a different next byte. The value is compared
// only when the row expects a number, so the 0 in other rows means nothing.
TEST_P(ReadNumber, ReadsAndLeavesTheRest) {
    const NumberCase& c = GetParam();
    InputOver input(c.input);
    const NumberRead read = read_number(input.in());
    EXPECT_EQ(read.status, c.status);
    if (c.status == ReadStatus::read) {
        EXPECT_EQ(read.value, c.value);
    }
    EXPECT_EQ(input.in().peek(), c.next);
}

constexpr int end = Input::end;

// A number out of range is still consumed to its last digit: "2147483648;" is malformed and leaves
// ';', while "abc" leaves its 'a'. A sign is consumed even when no digit follows, so "-\n" leaves
// the newline. A lone "-" counts as ended, not malformed, because the input stops before the
// number could be decided. The lowest value is written as -2147483647 - 1 because 2147483648 does
// not fit in a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadNumber,
    ::testing::Values(
        NumberCase{"42x", ReadStatus::read, 42, 'x'},
        NumberCase{"-17+", ReadStatus::read, -17, '+'}, NumberCase{"+5", ReadStatus::read, 5, end},
        NumberCase{"-0 ", ReadStatus::read, 0, ' '},
        NumberCase{" \t\n\v\f\r9\n", ReadStatus::read, 9, '\n'},
        NumberCase{"2147483647", ReadStatus::read, 2147483647, end},
        NumberCase{"-2147483648", ReadStatus::read, -2147483647 - 1, end},
        NumberCase{"0000000000000000000000000002147483647;", ReadStatus::read, 2147483647, ';'},
        NumberCase{"2147483648;", ReadStatus::malformed, 0, ';'},
        NumberCase{"-2147483649;", ReadStatus::malformed, 0, ';'},
        NumberCase{"99999999999999999999999999999999", ReadStatus::malformed, 0, end},
        NumberCase{"abc", ReadStatus::malformed, 0, 'a'},
        NumberCase{"+ 1", ReadStatus::malformed, 0, ' '},
        NumberCase{"-\n", ReadStatus::malformed, 0, '\n'},
        NumberCase{"--1", ReadStatus::malformed, 0, '-'}, NumberCase{"", ReadStatus::ended, 0, end},
        NumberCase{" \n ", ReadStatus::ended, 0, end}, NumberCase{"-", ReadStatus::ended, 0, end}));

// White space is skipped before a number but not before the operator: after 12 the newline itself
// becomes c, and -3 is then read as b.
TEST(ReadProblem, OperatorIsTheVeryNextByte) {
    InputOver input("12\n-3\n");
    const ProblemRead read = read_problem(input.in());
    ASSERT_EQ(read.status, ReadStatus::read);
    EXPECT_EQ(read.problem.a, 12);
    EXPECT_EQ(read.problem.c, '\n');
    EXPECT_EQ(read.problem.b, -3);
    EXPECT_EQ(input.in().peek(), '\n');
}

TEST(ReadProblem, SecondNumberMayFollowWhiteSpaceAndLines) {
    InputOver input("3+ \n\n 4");
    const ProblemRead read = read_problem(input.in());
    ASSERT_EQ(read.status, ReadStatus::read);
    EXPECT_EQ(read.problem.c, '+');
    EXPECT_EQ(read.problem.b, 4);
}

// The missing second number is reported as ended, although a first number and an operator were
// read.
TEST(ReadProblem, EndAfterOperatorIsEnded) {
    InputOver input("3+");
    EXPECT_EQ(read_problem(input.in()).status, ReadStatus::ended);
}

// The 3 and the '+' are consumed, but the byte that cannot start a number stays at the front.
TEST(ReadProblem, MalformedSecondNumberLeavesItsByte) {
    InputOver input("3+x\n");
    EXPECT_EQ(read_problem(input.in()).status, ReadStatus::malformed);
    EXPECT_EQ(input.in().peek(), 'x');
}

}  // namespace
}  // namespace kalkulacka

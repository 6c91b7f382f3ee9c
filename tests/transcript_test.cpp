// The fuzzer's transcript checker: it passes every real dialogue and catches faulty ones.
#include "transcript.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dialogue_cases.hpp"

namespace kalkulacka::testing {
namespace {

// Checks the transcript checker from both sides. The first suite feeds it the expected output of
// each shared dialogue row and wants no fault; the second feeds it hand-written outputs and wants
// one. Both pass only output text to find_transcript_fault, never the input or exit status, so a
// verdict rests on what the output alone shows.
class TranscriptOfCase : public ::testing::TestWithParam<DialogueRow> {};

TEST_P(TranscriptOfCase, IsAccepted) {
    EXPECT_EQ(find_transcript_fault(GetParam().dialogue().output), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, TranscriptOfCase, ::testing::ValuesIn(dialogue_rows()),
                         [](const auto& test) { return test.param.name(); });

struct Faulty {
    // Also the test's name suffix, so it must be unique in the list and hold only letters, digits
    // and underscores.
    std::string name;
    std::string output;
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the struct's
// raw bytes.
void PrintTo(const Faulty& faulty, std::ostream* os) {
    *os << faulty.name;
}

class FaultyTranscript : public ::testing::TestWithParam<Faulty> {};

TEST_P(FaultyTranscript, IsRejected) {
    // Any fault satisfies this, not a particular one, so a row that breaks a second rule by
    // accident would still pass without testing the rule it is named for.
    EXPECT_NE(find_transcript_fault(GetParam().output), std::nullopt);
}

// Some rows are wrong only under 32-bit wrapping or truncating division: 2147483647+1 wraps to
// -2147483648 and 65536*65536 to 0, while -7/2=-4 with -7%2=1 is consistent in itself (-4*2+1=-7)
// but truncation gives -3 and -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultyTranscript,
    ::testing::Values(Faulty{"Empty", ""},
                      Faulty{"NoFinalNewline", prompt + "1+1=2\n" + question + "x"},
                      Faulty{"NoPrompt", "1+1=2\n" + question},
                      Faulty{"WrongSum", prompt + "1+1=3\n" + question},
                      Faulty{"SumNotWrapped", prompt + "2147483647+1=2147483648\n" + question},
                      Faulty{"ProductNotWrapped", prompt + "65536*65536=4294967296\n" + question},
                      Faulty{"QuotientRounded", prompt + "-7/2=-4\n-7%2=1\n" + question},
                      Faulty{"QuotientWithoutRemainder", prompt + "7/2=3\n" + question},
                      Faulty{"RemainderOfOtherOperands", prompt + "7/2=3\n7%3=1\n" + question},
                      Faulty{"RemainderSign", prompt + "-7%2=1\n" + question},
                      Faulty{"DivisionByZeroResult", prompt + "5/0=0\n5%0=0\n" + question},
                      Faulty{"LeadingZero", prompt + "07*2=14\n" + question},
                      Faulty{"NegativeZero", prompt + "-0+1=1\n" + question},
                      Faulty{"PlusSign", prompt + "+7*2=14\n" + question},
                      Faulty{"OperandOutOfRange", prompt + "2147483648+0=0\n" + question},
                      Faulty{"UnknownOperatorAsResult", prompt + "1&1=1\n" + question},
                      Faulty{"NoQuestion", prompt + "1+1=2\n" + prompt},
                      Faulty{"TwoOutcomes", prompt + "1+1=2\n1+1=2\n" + question},
                      Faulty{"RetryAfterOutcome", prompt + "1+1=2\n" + retry + question},
                      Faulty{"UnknownLine", prompt + "Chyba\n" + question}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kalkulacka::testing

// The dialogue over memory, fed whole and in pieces of every refill size.
#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console.hpp"
#include "console_buffers.hpp"
#include "dialogue_cases.hpp"
#include "memory_io.hpp"

namespace kalkulacka::testing {
namespace {

// How the input arrives and how large the buffers are.
struct Layout {
    std::string name;
    std::size_t piece;  // the most bytes one read gives
    std::size_t input_buffer = buffer_size;
    std::size_t output_buffer = buffer_size;
};

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.name;
}

struct MemoryRun {
    std::string output;
    int status;
    bool guards_intact;
    std::size_t reads;
    std::size_t reads_after_end;
    std::size_t writes;
};

// Input from memory whose reads are counted, and those made after it has
// said that the input ended: at a terminal, such a read would wait for the
// end of input a second time.
class CountedSource final : public Source {
public:
    CountedSource(std::string_view bytes, std::size_t piece) : source_(bytes, piece) {}

    std::optional<std::size_t> read(std::span<char> into) override {
        ++reads;
        reads_after_end += ended_ ? 1 : 0;
        const std::optional<std::size_t> count = source_.read(into);
        ended_ = count == 0;
        return count;
    }

    std::size_t reads = 0;
    std::size_t reads_after_end = 0;

private:
    MemorySource source_;
    bool ended_ = false;
};

// Output to memory whose writes are counted.
class CountedSink final : public Sink {
public:
    bool write(std::span<const char> bytes) override {
        ++writes;
        return sink_.write(bytes);
    }

    [[nodiscard]] const std::string& written() const { return sink_.written(); }

    std::size_t writes = 0;

private:
    MemorySink sink_;
};

MemoryRun run_in_memory(const std::string& input, const Layout& layout) {
    CountedSource source(input, layout.piece);
    CountedSink sink;
    ConsoleBuffers buffers(layout.input_buffer, layout.output_buffer);
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    MemoryRun run{};
    run.status = run_dialogue(in, out);
    run.output = sink.written();
    run.guards_intact = buffers.guards_intact();
    run.reads = source.reads;
    run.reads_after_end = source.reads_after_end;
    run.writes = sink.writes;
    return run;
}

constexpr std::size_t whole = std::size_t{1} << 30U;

class DialogueInMemory : public ::testing::TestWithParam<std::tuple<DialogueRow, Layout>> {};

// Every dialogue comes out the same however its input arrives and however
// small the buffers are, and nothing is written outside the buffers. Once
// the input has ended it is not read again. Output is written only when the
// buffer is nearly full, before a read and at the end.
TEST_P(DialogueInMemory, WritesExpectedLines) {
    const auto& [row, layout] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    const MemoryRun run = run_in_memory(dialogue.input, layout);
    EXPECT_TRUE(run.output == dialogue.output) << first_difference(run.output, dialogue.output);
    EXPECT_EQ(run.status, dialogue.status);
    EXPECT_TRUE(run.guards_intact);
    EXPECT_EQ(run.reads_after_end, 0U);
    const std::size_t least_flushed =
        std::max<std::size_t>(layout.output_buffer - smallest_output_buffer, 1);
    EXPECT_LE(run.writes, run.output.size() / least_flushed + run.reads + 1);
}

// The first problem of a run is read a byte at a time, as nothing is
// buffered yet; after one cycle, a problem is mostly read from the
// buffered input at once. The dialogue must come out the same either way.
TEST_P(DialogueInMemory, SameAfterAnEarlierCycle) {
    const auto& [row, layout] = GetParam();
    const DialogueCase& dialogue = row.dialogue();
    const MemoryRun run = run_in_memory("0+0\na\n" + dialogue.input, layout);
    const std::string expected = prompt + "0+0=0\n" + question + dialogue.output;
    EXPECT_TRUE(run.output == expected) << first_difference(run.output, expected);
    EXPECT_EQ(run.status, dialogue.status);
    EXPECT_TRUE(run.guards_intact);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogueInMemory,
    ::testing::Combine(
        ::testing::ValuesIn(dialogue_rows()),
        ::testing::Values(Layout{"Whole", whole}, Layout{"Piece3", 3}, Layout{"Piece1", 1},
                          Layout{"SmallestOutput", whole, buffer_size, smallest_output_buffer},
                          Layout{"SmallBuffers", 5, 7, smallest_output_buffer + 1},
                          Layout{"OddBuffers", whole, 1000, 131},
                          // An input buffer of one byte leaves no room for a sentinel
                          // after it; one of two bytes holds one byte and the sentinel.
                          Layout{"OneByteInput", whole, 1}, Layout{"TwoByteInput", whole, 2})),
    [](const auto& test) {
        return std::get<0>(test.param).name() + "_" + std::get<1>(test.param).name;
    });

// The bytes that follow the input buffer in memory are no input: here they
// are digits, which a scan that ran past a buffer of one or two bytes
// would take as part of a number.
TEST(DialogueBuffers, ReadsNothingPastTheInputBuffer) {
    std::string expected = prompt;
    expected.append("12+3=15\n").append(question).append(prompt);
    expected.append("4*56=224\n").append(question);
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}}) {
        std::array<char, 24> storage{};
        storage.fill('9');
        storage.back() = 'x';
        MemorySource source("12+3\na\n4*56\nn\n");
        MemorySink sink;
        std::array<char, smallest_output_buffer> output{};
        Output out(sink, output);
        Input in(source, out, std::span(storage).first(size));
        EXPECT_EQ(run_dialogue(in, out), 0) << size;
        EXPECT_EQ(sink.written(), expected) << size;
    }
}

// Buffers allocated at exactly their size, so that the sanitizer build
// sees any byte read or written past them; the input buffer is small, so
// that operands often lie near its end.
TEST(DialogueBuffers, ExactlySizedBuffers) {
    for (const DialogueRow& row : dialogue_rows()) {
        const DialogueCase& dialogue = row.dialogue();
        MemorySource source(dialogue.input);
        MemorySink sink;
        std::vector<char> input_buffer(20);
        std::vector<char> output_buffer(smallest_output_buffer);
        Output out(sink, output_buffer);
        Input in(source, out, input_buffer);
        EXPECT_EQ(run_dialogue(in, out), dialogue.status) << row.name();
        EXPECT_TRUE(sink.written() == dialogue.output) << row.name();
    }
}

// A sink that fails every write, as a full device does.
class FailingSink final : public Sink {
public:
    bool write(std::span<const char> /*bytes*/) override { return false; }
};

// A source whose reads fail, as reading a directory does; counts its reads.
class FailingSource final : public Source {
public:
    std::optional<std::size_t> read(std::span<char> /*into*/) override {
        ++reads;
        return std::nullopt;
    }
    int reads = 0;
};

TEST(DialogueFailure, FailedWriteStopsBeforeReading) {
    FailingSource source;
    FailingSink sink;
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    EXPECT_EQ(run_dialogue(in, out), 1);
    EXPECT_EQ(source.reads, 0);
}

// A sink that takes its first write, as a terminal does, and then fails, as
// a device does once it is full.
class SinkFullAfterFirstWrite final : public Sink {
public:
    bool write(std::span<const char> /*bytes*/) override { return writes++ == 0; }

    int writes = 0;
};

// The write fails in mid-batch, when the buffer has filled; what is computed
// after it, until the next read, must be dropped without overrunning the
// buffer, and nothing is written after the failure: a later write could
// leave a gap in the middle of the transcript.
TEST(DialogueFailure, FailedWriteInMidBatch) {
    std::string input;
    for (int i = 0; i < 20000; ++i) {
        input += "-2147483648/-7\na\n";
    }
    MemorySource source(input);
    SinkFullAfterFirstWrite sink;
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    EXPECT_EQ(run_dialogue(in, out), 1);
    EXPECT_EQ(sink.writes, 2);
}

TEST(DialogueFailure, FailedReadEndsWithStatusOne) {
    FailingSource source;
    MemorySink sink;
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    EXPECT_EQ(run_dialogue(in, out), 1);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(sink.written(), prompt);
}

// Enough cycles to fill the buffers many times over, across odd refill sizes.
TEST(DialogueVolume, LongBatchComesOutWhole) {
    std::string input;
    std::string expected;
    for (int i = -50000; i < 50000; ++i) {
        const std::string n = std::to_string(i);
        input.append(n).append("*3\na\n");
        expected.append(prompt).append(n).append("*3=").append(std::to_string(i * 3));
        expected.append("\n").append(question);
    }
    expected += prompt;
    const MemoryRun run = run_in_memory(input, {"Piece4093", 4093});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == expected)
        << "outputs differ; sizes " << run.output.size() << " and " << expected.size();
}

}  // namespace
}  // namespace kalkulacka::testing

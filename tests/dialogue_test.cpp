// The dialogue over memory, fed whole and in pieces of every refill size.
#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "console.hpp"
#include "console_buffers.hpp"
#include "dialogue_cases.hpp"
#include "memory_io.hpp"

namespace kalkulacka::testing {
namespace {

struct MemoryRun {
    std::string output;
    int status;
};

MemoryRun run_in_memory(const std::string& input, std::size_t piece) {
    MemorySource source(input, piece);
    MemorySink sink;
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    const int status = run_dialogue(in, out);
    return {sink.written(), status};
}

class DialogueInMemory : public ::testing::TestWithParam<std::tuple<DialogueCase, std::size_t>> {};

TEST_P(DialogueInMemory, WritesExpectedLines) {
    const auto& [dialogue, piece] = GetParam();
    const MemoryRun run = run_in_memory(dialogue.input, piece);
    EXPECT_EQ(run.output, dialogue.output);
    EXPECT_EQ(run.status, dialogue.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogueInMemory,
                         ::testing::Combine(::testing::ValuesIn(dialogue_cases()),
                                            ::testing::Values(std::size_t{1}, std::size_t{3},
                                                              std::size_t{1} << 20)),
                         [](const auto& test) {
                             return std::get<0>(test.param).name + "_Piece" +
                                    std::to_string(std::get<1>(test.param));
                         });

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
    bool write(std::span<const char> /*bytes*/) override { return writes_++ == 0; }

private:
    int writes_ = 0;
};

// The write fails in mid-batch, when the buffer has filled; what is computed
// after it, until the next read, must be dropped without overrunning the
// buffer.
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
    const MemoryRun run = run_in_memory(input, 4093);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == expected)
        << "outputs differ; sizes " << run.output.size() << " and " << expected.size();
}

}  // namespace
}  // namespace kalkulacka::testing

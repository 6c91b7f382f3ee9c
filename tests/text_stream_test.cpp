// The text streams: CR LF read as a newline, Ctrl-Z ending a console's
// input, newlines written as CR LF; and whole dialogues through them.
#include "text_stream.hpp"

#include <gtest/gtest.h>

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
#include "dialogue.hpp"
#include "dialogue_cases.hpp"
#include "memory_io.hpp"

namespace kalkulacka::testing {
namespace {

// A source that counts how often it is read.
class CountingSource final : public Source {
public:
    explicit CountingSource(std::string_view bytes, std::size_t piece) : memory_(bytes, piece) {}

    std::optional<std::size_t> read(std::span<char> into) override {
        ++reads;
        return memory_.read(into);
    }

    int reads = 0;

private:
    MemorySource memory_;
};

struct ReadCase {
    std::string name;
    std::string bytes;
    bool console;
    std::string text;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ReadCase>& read_cases() {
    static const std::vector<ReadCase> cases{
        {"Empty", "", false, ""},
        {"CrLfIsNewline", "1+1\r\na\r\n", false, "1+1\na\n"},
        {"LfStays", "1+1\na\n", false, "1+1\na\n"},
        {"LoneCrStays", "1\r1\n", false, "1\r1\n"},
        {"CrBeforeCrLf", "a\r\r\nb", false, "a\r\nb"},
        {"CrAtEnd", "abc\r", false, "abc\r"},
        {"CrAtEndAfterNewlines", "\n\n\r", false, "\n\n\r"},
        {"OnlyCr", "\r", false, "\r"},
        {"LfThenCr", "\n\r", false, "\n\r"},
        {"EmptyLines", "\r\n\r\n\n", false, "\n\n\n"},
        {"CtrlZInPipeIsData", "\x1a\r\n1+1\r\n\x1a", false, "\x1a\n1+1\n\x1a"},
        {"CtrlZStartsConsole", "\x1a\r\n1+1\r\n", true, ""},
        {"CtrlZStartsConsoleLine", "1+1\r\n\x1a\r\nn\r\n", true, "1+1\n"},
        {"CtrlZAfterLfLine", "1+1\n\x1ax", true, "1+1\n"},
        {"CtrlZInsideConsoleLine", "1\x1a+1\r\n", true, "1\x1a+1\n"},
        {"CtrlZAfterLoneCr", "a\r\x1a", true, "a\r\x1a"},
        {"ConsoleWithoutCtrlZ", "1+1\r\nn\r\n", true, "1+1\nn\n"},
    };
    return cases;
}

class TextRead : public ::testing::TestWithParam<std::tuple<ReadCase, std::size_t, std::size_t>> {};

// Whatever the pieces the bytes come in and the room each read has, the
// text comes out the same; and once it has ended, nothing more is read.
TEST_P(TextRead, GivesTheText) {
    const auto& [c, piece, room] = GetParam();
    CountingSource binary(c.bytes, piece);
    TextSource source(binary, c.console);
    ConsoleBuffers buffers(room, 0);
    const std::span<char> buffer = buffers.input();
    std::string text;
    for (int reads = 0; reads < 1000; ++reads) {
        const std::optional<std::size_t> count = source.read(buffer);
        ASSERT_TRUE(count.has_value());
        if (*count == 0) {
            break;
        }
        text.append(buffer.data(), *count);
    }
    EXPECT_EQ(text, c.text);
    const int reads = binary.reads;
    EXPECT_EQ(source.read(buffer), std::optional<std::size_t>{0});
    EXPECT_EQ(binary.reads, reads) << "read on after the end";
    EXPECT_TRUE(buffers.guards_intact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextRead,
    ::testing::Combine(::testing::ValuesIn(read_cases()),
                       ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{1} << 20),
                       ::testing::Values(std::size_t{2}, std::size_t{3}, buffer_size)),
    [](const auto& test) {
        return std::get<0>(test.param).name + "_Piece" + std::to_string(std::get<1>(test.param)) +
               "_Room" + std::to_string(std::get<2>(test.param));
    });

// A source whose reads fail after the first.
class FailingAfterFirst final : public Source {
public:
    std::optional<std::size_t> read(std::span<char> into) override {
        if (reads_++ > 0) {
            return std::nullopt;
        }
        into[0] = '\r';
        return 1;
    }

private:
    int reads_ = 0;
};

// A failed read fails the text read, even with a CR held back; and a read
// with no room for a held CR and what follows it fails rather than loses bytes.
TEST(TextRead, FailuresComeThrough) {
    FailingAfterFirst binary;
    TextSource source(binary, false);
    std::array<char, 8> buffer{};
    EXPECT_EQ(source.read(buffer), std::nullopt);
    MemorySource memory("ab");
    TextSource small(memory, false);
    EXPECT_EQ(small.read(std::span(buffer).first(1)), std::nullopt);
}

struct WriteCase {
    std::string name;
    std::vector<std::string> writes;
    std::size_t staging;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class TextWrite : public ::testing::TestWithParam<WriteCase> {};

// Each newline goes out as CR LF, whatever the staging holds at a time.
TEST_P(TextWrite, WritesCrLf) {
    const WriteCase& c = GetParam();
    MemorySink binary;
    ConsoleBuffers buffers(0, c.staging);
    TextSink sink(binary, buffers.output());
    std::string all;
    for (const std::string& text : c.writes) {
        EXPECT_TRUE(sink.write(text));
        all += text;
    }
    EXPECT_EQ(binary.written(), crlf(all));
    EXPECT_TRUE(buffers.guards_intact()) << "written outside the staging";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrite,
    ::testing::Values(WriteCase{"Nothing", {""}, 2}, WriteCase{"OneNewline", {"\n"}, 2},
                      WriteCase{"Lines", {"Zadej\n", "7/2=3\n7%2=1\n"}, 1024},
                      WriteCase{"SmallestStaging", {"ab\n\ncd\n"}, 2},
                      WriteCase{"NewlineAtStagingEdge", {"abc\nd\n", "\n\nxyz"}, 4},
                      WriteCase{"NoNewline", {"abcdefgh"}, 3}, WriteCase{"OneByte", {"x"}, 4},
                      WriteCase{"OddTail", {"abc"}, 3}),
    [](const auto& test) { return test.param.name; });

// A sink that counts its writes.
class CountingSink final : public Sink {
public:
    bool write(std::span<const char> bytes) override {
        ++writes;
        return memory_.write(bytes);
    }

    int writes = 0;

private:
    MemorySink memory_;
};

// Staging twice the size of a text holds it whole however many newlines it
// has, so it goes out in one write, one system call.
TEST(TextWrite, TextThatFitsGoesOutInOneWrite) {
    for (const std::string text : {"\n\n\n\n", "7/2=3\n7%2=1\n", "abc"}) {
        CountingSink binary;
        std::vector<char> staging(2 * text.size());
        TextSink sink(binary, staging);
        EXPECT_TRUE(sink.write(text));
        EXPECT_EQ(binary.writes, 1) << ::testing::PrintToString(text);
    }
}

// A sink that fails every write.
class FailingSink final : public Sink {
public:
    bool write(std::span<const char> /*bytes*/) override { return false; }
};

// A failed write fails the text write, whether it came at the end or when
// the staging was full.
TEST(TextWrite, FailuresComeThrough) {
    FailingSink binary;
    std::array<char, 4> staging{};
    TextSink sink(binary, staging);
    EXPECT_FALSE(sink.write(std::string_view("a\n")));
    EXPECT_FALSE(sink.write(std::string_view("abcdefgh\n")));
}

class TextDialogue : public ::testing::TestWithParam<DialogueRow> {};

// The whole dialogue over text streams, with lines ending in CR LF both
// ways: the same dialogue, each line ending in CR LF.
TEST_P(TextDialogue, RunsAsOverBinaryStreams) {
    const DialogueCase& dialogue = GetParam().dialogue();
    const std::string input = crlf(dialogue.input);
    MemorySource binary_source(input, 5);
    MemorySink binary_sink;
    TextSource source(binary_source, false);
    std::vector<char> staging(2 * buffer_size);
    TextSink sink(binary_sink, staging);
    ConsoleBuffers buffers;
    Output out(sink, buffers.output());
    Input in(source, out, buffers.input());
    EXPECT_EQ(run_dialogue(in, out), dialogue.status);
    const std::string expected = crlf(dialogue.output);
    EXPECT_TRUE(binary_sink.written() == expected)
        << first_difference(binary_sink.written(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextDialogue, ::testing::ValuesIn(dialogue_rows()),
                         [](const auto& test) { return test.param.name(); });

}  // namespace
}  // namespace kalkulacka::testing

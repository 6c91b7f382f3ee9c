// libFuzzer target: the program's dialogue over in-memory input, checked by
// its transcript and by running the same input a byte at a time through
// small buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.hpp"
#include "dialogue.hpp"
#include "memory_io.hpp"
#include "transcript.hpp"

namespace {

struct Run {
    std::string output;
    int status;
};

// Buffer sizes and the most bytes a read gives.
struct Layout {
    std::size_t piece;
    std::size_t input_buffer;
    std::size_t output_buffer;
};

Run run(std::string_view input, const Layout& layout) {
    kalkulacka::MemorySource source(input, layout.piece);
    kalkulacka::MemorySink sink;
    std::vector<char> input_buffer(layout.input_buffer);
    std::vector<char> output_buffer(layout.output_buffer);
    kalkulacka::Output out(sink, output_buffer);
    kalkulacka::Input in(source, out, input_buffer);
    const int status = kalkulacka::run_dialogue(in, out);
    return {sink.written(), status};
}

[[noreturn]] void fault(const std::string& what) {
    static_cast<void>(std::fprintf(stderr, "dialogue fault: %s\n", what.c_str()));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Run whole = run(input, {size, kalkulacka::buffer_size, kalkulacka::buffer_size});
    if (whole.status != 0) {
        fault("status " + std::to_string(whole.status) + " over memory");
    }
    if (const std::optional<std::string> problem =
            kalkulacka::find_transcript_fault(whole.output)) {
        fault(*problem);
    }
    // Small buffers, of sizes that vary with the input, fill and refill
    // many times over even on short inputs.
    const Layout small{1, 1 + size % 7, kalkulacka::smallest_output_buffer + size % 64};
    if (run(input, small).output != whole.output) {
        fault("output differs when the input comes a byte at a time through small buffers");
    }
    return 0;
}

// libFuzzer target: the program's dialogue over in-memory input, checked by
// its transcript and by feeding the same input a byte at a time.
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

Run run(std::string_view input, std::size_t piece) {
    kalkulacka::MemorySource source(input, piece);
    kalkulacka::MemorySink sink;
    std::vector<char> input_buffer(kalkulacka::buffer_size);
    std::vector<char> output_buffer(kalkulacka::buffer_size);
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
    const Run whole = run(input, input.size());
    if (whole.status != 0) {
        fault("status " + std::to_string(whole.status) + " over memory");
    }
    if (const std::optional<std::string> problem =
            kalkulacka::find_transcript_fault(whole.output)) {
        fault(*problem);
    }
    if (run(input, 1).output != whole.output) {
        fault("output differs when the input comes a byte at a time");
    }
    return 0;
}

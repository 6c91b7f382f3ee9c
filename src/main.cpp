// Entry point: runs the dialogue on standard input and standard output.
#include <array>

#include "console.hpp"
#include "dialogue.hpp"
#include "standard_streams.hpp"

namespace {

int converse(kalkulacka::Source& source, kalkulacka::Sink& sink) {
    // Static storage keeps the two buffers off the stack, so that the
    // program runs under a small stack limit. The input buffer's byte more
    // holds the sentinel after a full read.
    static std::array<char, kalkulacka::buffer_size + 1> input_buffer;
    static std::array<char, kalkulacka::buffer_size> output_buffer;
    kalkulacka::Output out(sink, output_buffer);
    kalkulacka::Input in(source, out, input_buffer);
    return kalkulacka::run_dialogue(in, out);
}

}  // namespace

int main() {
    return kalkulacka::with_standard_streams(converse);
}

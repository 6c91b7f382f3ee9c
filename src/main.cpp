// Entry point: runs the dialogue on standard input and standard output.
#include <unistd.h>

#include "console.hpp"
#include "descriptor_io.hpp"
#include "dialogue.hpp"

int main() {
    kalkulacka::SystemCalls calls;
    kalkulacka::DescriptorSource source(STDIN_FILENO, calls);
    kalkulacka::DescriptorSink sink(STDOUT_FILENO, calls);
    kalkulacka::Output out(sink);
    kalkulacka::Input in(source, out);
    return kalkulacka::run_dialogue(in, out);
}

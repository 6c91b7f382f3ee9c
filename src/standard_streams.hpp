// The program's standard input and output, as each system's platform layer gives them.
#pragma once

#include "console.hpp"

namespace kalkulacka {

// What the program does with its standard streams; gives the exit status.
using StreamUser = int (*)(Source& input, Sink& output);

// Calls `run` with standard input as a Source and standard output as a Sink,
// both as text streams are on this system, and gives back what it gives.
// Each system's platform layer (descriptor_io.cpp, windows_io.cpp) defines it.
int with_standard_streams(StreamUser run);

}  // namespace kalkulacka

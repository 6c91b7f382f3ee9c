// The calculator dialogue: prompt, problem, result, and the question to go on.
#pragma once

#include <cstddef>

#include "console.hpp"

namespace kalkulacka {

// The longest result line: three numbers of 11 characters, the operator,
// "=" and a newline.
inline constexpr std::size_t longest_result_line = 3 * 11 + 3;

// The smallest output buffer the dialogue works with: it builds both lines
// of a division in the buffer at once.
inline constexpr std::size_t smallest_output_buffer = 2 * longest_result_line;

// Runs the dialogue until the answer to the continue question is not "a"
// or the input ends, and gives the exit status: 0, or 1 if reading or
// writing failed.
int run_dialogue(Input& in, Output& out);

}  // namespace kalkulacka

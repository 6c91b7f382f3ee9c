// The calculator dialogue: prompt, problem, result, and the question to go on.
#pragma once

#include "console.hpp"

namespace kalkulacka {

// Runs the dialogue until the answer to the continue question is not "a"
// or the input ends, and gives the exit status: 0, or 1 if reading or
// writing failed.
int run_dialogue(Input& in, Output& out);

}  // namespace kalkulacka

// Checks a dialogue's output as a reader can: its lines, their order, and
// each result line against 32-bit arithmetic done here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalkulacka {

// The first fault in `output`, described, or nothing if it is a well-formed
// dialogue: cycles of the prompt, any retries, then the outcome of a problem
// and the continue question; only the last cycle may stop before its
// outcome. Every result line must hold for 32-bit wrap-around arithmetic, and
// a quotient line must be followed by the remainder line of its operands.
std::optional<std::string> find_transcript_fault(std::string_view output);

}  // namespace kalkulacka

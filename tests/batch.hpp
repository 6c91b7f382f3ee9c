// Long generated dialogues whose expected output the test computes itself.
#pragma once

#include <cstdint>
#include <string>

#include "dialogue_cases.hpp"

namespace kalkulacka::testing {

// What a batch is mostly made of.
enum class Mix {
    results,    // result lines of every width, operands typed in every form
    divisions,  // long two-line divisions, to land at every offset before a buffer boundary
    messages,   // retries, zero divisors, unknown operators and "ano" answers among results
};

// A dialogue of `cycles` problems of `mix`, the same for the same `seed`.
// Its expected output is computed from the values of the operands with
// 64-bit arithmetic, independently of the program.
DialogueCase make_batch(std::string name, Mix mix, int cycles, std::uint32_t seed);

}  // namespace kalkulacka::testing

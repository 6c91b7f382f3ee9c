// Whole dialogues, input to output and exit status, shared by the in-memory
// and the end-to-end tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalkulacka::testing {

inline const std::string prompt = "Zadej pocetni priklad:\n";
inline const std::string retry = "Chyba, znovu:\n";
inline const std::string zero_divisor = "Nulou nedelim\n";
inline const std::string unknown_operator = "Chyba zadani!\n";
inline const std::string question = "Chces pokracovat? a-ano: \n";

struct DialogueCase {
    std::string name;
    std::string input;
    std::string output;
    int status;
};

// Lets a failing case name itself in the test output.
inline void PrintTo(const DialogueCase& dialogue, std::ostream* os) {
    *os << dialogue.name;
}

const std::vector<DialogueCase>& dialogue_cases();

}  // namespace kalkulacka::testing

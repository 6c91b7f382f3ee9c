// Whole dialogues, input to output and exit status, shared by the in-memory
// and the end-to-end tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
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

// A row of the table of dialogues. Every test process lists every row, so a
// long batch is built only when a test first asks for it; copies of a row
// share what was built.
class DialogueRow {
public:
    explicit DialogueRow(DialogueCase dialogue);
    DialogueRow(std::string name, std::function<DialogueCase()> build);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const DialogueCase& dialogue() const;

private:
    struct Content {
        std::function<DialogueCase()> build;
        std::optional<DialogueCase> built;
    };

    std::string name_;
    std::shared_ptr<Content> content_;
};

// Lets a failing case name itself in the test output.
inline void PrintTo(const DialogueRow& row, std::ostream* os) {
    *os << row.name();
}

const std::vector<DialogueRow>& dialogue_rows();

// Where `actual` first departs from `expected`, with a little of each around
// it: outputs of megabytes are too long to print whole.
std::string first_difference(std::string_view actual, std::string_view expected);

// `text` with each newline as CR LF, as lines end on Windows.
std::string crlf(std::string_view text);

}  // namespace kalkulacka::testing

// Text streams over binary ones, as a Windows program reads and writes its
// standard streams: CR LF read as a newline, each newline written as CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "console.hpp"

namespace kalkulacka {

// Reads `binary` as text: CR LF reads as a newline; any other CR, and every
// other byte, reads as itself. For a console, Ctrl-Z at the start of a line
// ends the input there, as it does for every Windows console program.
class TextSource final : public Source {
public:
    TextSource(Source& binary, bool console) : binary_(binary), console_(console) {}

    // As Source::read; `into` must hold at least 2 bytes, room for a CR
    // held back from the read before and the byte after it.
    std::optional<std::size_t> read(std::span<char> into) override;

private:
    // Turns the `count` bytes at the front of `into` into text in place and
    // gives how many it made.
    std::size_t translate(std::span<char> into, std::size_t count, bool binary_ended);

    Source& binary_;
    bool console_;
    bool held_return_ = false;  // a CR last in a read, not yet known to start a CR LF
    bool line_start_ = true;
    bool ended_ = false;
};

// Writes text to `binary`, each newline as CR LF, gathered in `staging`
// (at least 2 bytes); twice the size of the text written at once lets each
// write go out in one piece.
class TextSink final : public Sink {
public:
    TextSink(Sink& binary, std::span<char> staging) : binary_(binary), staging_(staging) {}

    bool write(std::span<const char> bytes) override;

private:
    Sink& binary_;
    std::span<char> staging_;  // only the filled part is ever read
};

}  // namespace kalkulacka

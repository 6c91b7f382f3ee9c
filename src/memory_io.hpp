// Console Source and Sink over memory, for tests and fuzzing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console.hpp"

namespace kalkulacka {

// Hands out `bytes` in pieces of at most `piece` bytes, then ends.
class MemorySource final : public Source {
public:
    explicit MemorySource(std::string_view bytes,
                          std::size_t piece = std::numeric_limits<std::size_t>::max())
        : rest_(bytes), piece_(std::max<std::size_t>(piece, 1)) {}

    std::optional<std::size_t> read(std::span<char> into) override {
        const std::size_t count = std::min({into.size(), rest_.size(), piece_});
        std::copy_n(rest_.begin(), count, into.begin());
        rest_.remove_prefix(count);
        return count;
    }

private:
    std::string_view rest_;
    std::size_t piece_;
};

// Keeps everything written to it.
class MemorySink final : public Sink {
public:
    bool write(std::span<const char> bytes) override {
        written_.append(bytes.begin(), bytes.end());
        return true;
    }

    [[nodiscard]] const std::string& written() const { return written_; }

private:
    std::string written_;
};

}  // namespace kalkulacka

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

// Hands out `bytes` in pieces of at most `piece` bytes, then ends. Counts
// the reads, and those made after it has said that the input ended: at a
// terminal, such a read would wait for the end of input a second time.
class MemorySource final : public Source {
public:
    explicit MemorySource(std::string_view bytes,
                          std::size_t piece = std::numeric_limits<std::size_t>::max())
        : rest_(bytes), piece_(std::max<std::size_t>(piece, 1)) {}

    std::optional<std::size_t> read(std::span<char> into) override {
        ++reads_;
        reads_after_end_ += ended_ ? 1 : 0;
        const std::size_t count = std::min({into.size(), rest_.size(), piece_});
        std::copy_n(rest_.begin(), count, into.begin());
        rest_.remove_prefix(count);
        ended_ = count == 0;
        return count;
    }

    [[nodiscard]] std::size_t reads() const { return reads_; }
    [[nodiscard]] std::size_t reads_after_end() const { return reads_after_end_; }

private:
    std::string_view rest_;
    std::size_t piece_;
    std::size_t reads_ = 0;
    std::size_t reads_after_end_ = 0;
    bool ended_ = false;
};

// Keeps everything written to it, and counts the writes.
class MemorySink final : public Sink {
public:
    bool write(std::span<const char> bytes) override {
        ++writes_;
        written_.append(bytes.begin(), bytes.end());
        return true;
    }

    [[nodiscard]] const std::string& written() const { return written_; }
    [[nodiscard]] std::size_t writes() const { return writes_; }

private:
    std::string written_;
    std::size_t writes_ = 0;
};

}  // namespace kalkulacka

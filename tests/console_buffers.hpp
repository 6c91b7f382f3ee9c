// Buffers for the console streams under test, guarded against writes outside them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "console.hpp"

namespace kalkulacka::testing {

// The input and output buffers of one console. Each lies between guard
// bytes that the program never writes, so a test can tell that nothing was
// written outside a buffer.
class ConsoleBuffers {
public:
    explicit ConsoleBuffers(std::size_t input_size = buffer_size,
                            std::size_t output_size = buffer_size)
        : input_(input_size + 2 * guard, fill), output_(output_size + 2 * guard, fill) {}

    std::span<char> input() { return inside(input_); }
    std::span<char> output() { return inside(output_); }

    [[nodiscard]] bool guards_intact() const { return intact(input_) && intact(output_); }

private:
    static constexpr std::size_t guard = 64;
    static constexpr char fill = '\xa5';

    static std::span<char> inside(std::vector<char>& storage) {
        return std::span(storage).subspan(guard, storage.size() - 2 * guard);
    }

    static bool intact(std::span<const char> storage) {
        const auto is_fill = [](char c) { return c == fill; };
        return std::ranges::all_of(storage.first(guard), is_fill) &&
               std::ranges::all_of(storage.last(guard), is_fill);
    }

    std::vector<char> input_;
    std::vector<char> output_;
};

}  // namespace kalkulacka::testing

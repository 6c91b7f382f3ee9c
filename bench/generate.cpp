// Writes a batch dialogue for the benchmark: N cycles of one mix of input, each answered "a" but
// the last.
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

using Random = std::mt19937_64;

constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view operators = "+-*/%";

std::int32_t uniform(Random& random, std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}

bool chance(Random& random, double p) {
    return std::bernoulli_distribution(p)(random);
}

template <typename Items>
auto pick(Random& random, const Items& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, std::size(items) - 1)(random)];
}

// Half the operands anywhere in the 32-bit range, half small.
std::int32_t batch_operand(Random& random) {
    std::uniform_int_distribution<std::int32_t> anywhere(smallest, largest);
    std::uniform_int_distribution<std::int32_t> small(-999, 999);
    std::bernoulli_distribution coin;
    return coin(random) ? anywhere(random) : small(random);
}

// Within 1000 of either end of the range.
std::int32_t limit_operand(Random& random) {
    return chance(random, 0.5) ? uniform(random, smallest, smallest + 999)
                               : uniform(random, largest - 999, largest);
}

void append_number(std::string& text, std::int32_t n) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.begin(), digits.end(), n);
    text.append(digits.data(), result.ptr);
}

void append_white_space(std::string& text, Random& random, int count, std::string_view kinds) {
    for (int i = 0; i < count; ++i) {
        text += pick(random, kinds);
    }
}

// The operator of cycle `i`: the five in turn.
char cycling_operator(long i) {
    return operators[static_cast<std::size_t>(i) % operators.size()];
}

void append_problem(std::string& text, std::int32_t a, char c, std::int32_t b) {
    append_number(text, a);
    text += c;
    append_number(text, b);
}

// The answer of cycle `i` of `problems`: "a" but for the last.
void append_answer(std::string& text, long i, long problems) {
    text += i + 1 < problems ? "\na\n" : "\nn\n";
}

void batch_cycle(std::string& text, Random& random, long i, long problems) {
    // Both operands are drawn before either is written, as the batch always has been.
    const std::int32_t a = batch_operand(random);
    const std::int32_t b = batch_operand(random);
    append_problem(text, a, cycling_operator(i), b);
    append_answer(text, i, problems);
}

void small_cycle(std::string& text, Random& random, long i, long problems) {
    const std::int32_t a = uniform(random, 0, 9);
    append_problem(text, a, cycling_operator(i), uniform(random, 0, 9));
    append_answer(text, i, problems);
}

void limits_cycle(std::string& text, Random& random, long i, long problems) {
    const std::int32_t a = limit_operand(random);
    append_problem(text, a, cycling_operator(i), limit_operand(random));
    append_answer(text, i, problems);
}

// Lines that are no problem, each answered by a retry.
constexpr std::array<std::string_view, 5> junk_lines = {
    "x\n", "12+y\n", "99999999999*2\n", "-+4\n", "7- -\n",
};

// Every cycle may hold any of the dialogue's detours: a retry before the
// problem, a zero divisor, an unknown operator, junk after the problem, and
// the answer "ano", whose "no" is read as a problem and retried. The
// operands are small, so that the detours weigh more than the digits.
void errors_cycle(std::string& text, Random& random, long i, long problems) {
    if (chance(random, 0.4)) {
        text += pick(random, junk_lines);
    }
    const std::int32_t a = uniform(random, -999, 999);
    char c = cycling_operator(i);
    std::int32_t b = uniform(random, -999, 999);
    if (chance(random, 0.2)) {
        c = pick(random, std::string_view("&x^ =!"));
    } else if (chance(random, 0.25)) {
        b = 0;
    }
    append_problem(text, a, c, b);
    if (chance(random, 0.3)) {
        text += pick(random, std::array<std::string_view, 3>{" 4+5", "junk", "+1"});
    }
    if (i + 1 == problems) {
        text += "\nn\n";
    } else {
        text += chance(random, 0.3) ? "\nano\n" : "\na\n";
    }
}

// 32 to 96 bytes of white space before each number, newlines included, and
// 0 to 32 after the second, before the end of its line.
void space_cycle(std::string& text, Random& random, long i, long problems) {
    constexpr std::string_view any_space = " \t\n\v\f\r";
    constexpr std::string_view line_space = " \t\v\f\r";
    append_white_space(text, random, uniform(random, 32, 96), any_space);
    append_number(text, batch_operand(random));
    text += cycling_operator(i);
    append_white_space(text, random, uniform(random, 32, 96), any_space);
    append_number(text, batch_operand(random));
    append_white_space(text, random, uniform(random, 0, 32), line_space);
    append_answer(text, i, problems);
}

using Cycle = void (*)(std::string&, Random&, long, long);

struct Mix {
    std::string_view name;
    Cycle cycle;
};

constexpr std::array<Mix, 5> mixes = {{
    {"batch", batch_cycle},
    {"small", small_cycle},
    {"limits", limits_cycle},
    {"errors", errors_cycle},
    {"space", space_cycle},
}};

bool write_all(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int usage() {
    static_cast<void>(
        std::fputs("usage: generate PROBLEMS [batch|small|limits|errors|space]\n", stderr));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        return usage();
    }
    long problems = 0;
    const std::string_view count = argv[1];
    const auto parsed = std::from_chars(count.begin(), count.end(), problems);
    if (parsed.ec != std::errc{} || parsed.ptr != count.end() || problems < 1) {
        return usage();
    }
    const std::string_view name = argc == 3 ? argv[2] : "batch";
    Cycle cycle = nullptr;
    for (const Mix& mix : mixes) {
        if (mix.name == name) {
            cycle = mix.cycle;
        }
    }
    if (cycle == nullptr) {
        return usage();
    }
    // A fixed seed, so that every run measures the same batch.
    Random random(20261222);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::string text;
    for (long i = 0; i < problems; ++i) {
        cycle(text, random, i, problems);
        if (text.size() > (1U << 20U)) {
            if (!write_all(text)) {
                return 1;
            }
            text.clear();
        }
    }
    return write_all(text) ? 0 : 1;
}

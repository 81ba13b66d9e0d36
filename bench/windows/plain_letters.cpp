#include "plain_letters.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace bench {

namespace {

std::vector<std::uint8_t> PlainRandomLetters(std::int32_t n) {
    static std::mt19937 engine;
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<std::uint8_t> letters(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        int x;
        do {
            x = static_cast<int>(std::floor(static_cast<double>(uniform(engine)) * 125.0));
        } while (!((x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z')));
        letters[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x);
    }
    return letters;
}

}  // namespace

std::int32_t WINAPI PlainReturnStr(std::int32_t count, char** textRef) {
    const auto letters = PlainRandomLetters(count);
    std::memcpy(*textRef, letters.data(), letters.size());
    return static_cast<std::int32_t>(letters.size());
}

}  // namespace bench

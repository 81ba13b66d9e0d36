#pragma once
// The letter algorithm written the straightforward way, the baseline of both
// benchmarks: one draw per loop turn, a branch per rejection, std::mt19937
// behind a uniform float distribution.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

inline std::vector<std::uint8_t> BaselineLetters(std::int32_t n, std::mt19937& engine) {
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<std::uint8_t> letters(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        for (;;) {
            const auto x = static_cast<std::int32_t>(std::floor(static_cast<double>(uniform(engine)) * 125.0));
            if ((x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z')) {
                letters[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x);
                break;
            }
        }
    }
    return letters;
}

}  // namespace bench

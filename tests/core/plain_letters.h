#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "random_source.h"

namespace qualden_test {

// The single-precision value in [0, 1) that a draw's numerator stands for.
inline float UnitValue(std::uint32_t numerator) { return static_cast<float>(numerator) * 0x1p-24f; }

// The letter algorithm as written down, one draw per turn in floating point:
// the yardstick for the fast path. Leaves `position` after the last draw used.
inline std::vector<std::uint8_t> PlainLetters(std::size_t count, std::uint64_t& position) {
    std::vector<std::uint8_t> letters;
    letters.reserve(count);
    while (letters.size() < count) {
        const float r = UnitValue(qualden::RandomSource::DrawAt(position++));
        const auto x = static_cast<std::int32_t>(std::floor(static_cast<double>(r) * 125.0));
        if ((x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z')) letters.push_back(static_cast<std::uint8_t>(x));
    }
    return letters;
}

}  // namespace qualden_test

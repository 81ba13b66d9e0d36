#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "random_source.h"

namespace qualden_test {

// The single-precision value in [0, 1) that a draw's numerator stands for.
inline float UnitValue(std::uint32_t numerator) { return static_cast<float>(numerator) * 0x1p-24f; }

// The letter algorithm as written down, in floating point: the letter a
// draw's numerator gives, or 0 when the draw is taken again.
inline std::uint8_t PlainLetterOf(std::uint32_t numerator) {
    const float r = UnitValue(numerator);
    const auto x = static_cast<std::int32_t>(std::floor(static_cast<double>(r) * 125.0));
    return ((x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z')) ? static_cast<std::uint8_t>(x) : 0;
}

// The letters of that algorithm taken one draw per turn: the yardstick for the
// fast path. Leaves `position` after the last draw used.
inline std::vector<std::uint8_t> PlainLetters(std::size_t count, std::uint64_t& position) {
    std::vector<std::uint8_t> letters;
    letters.reserve(count);
    while (letters.size() < count) {
        if (const auto letter = PlainLetterOf(qualden::RandomSource::DrawAt(position++))) letters.push_back(letter);
    }
    return letters;
}

}  // namespace qualden_test

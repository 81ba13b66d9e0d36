#pragma once

#include <cstdint>
#include <vector>

#include "random_source.h"

namespace qualden {

// The process-wide sequence that the exports draw from.
RandomSource& LibraryRandomSource() noexcept;

// n random ASCII letters (A-Z, a-z). Each draw r from the source becomes
// floor(r * 125); values outside the two letter ranges are drawn again.
// Raises Overflow for n = INT32_MIN, IndexOutOfRange for any other n < 1.
std::vector<std::uint8_t> RandomLetters(std::int32_t n, RandomSource& source = LibraryRandomSource());

// The letter a 0..124 value stands for, or 0 when the draw is rejected.
constexpr std::uint8_t LetterFor(std::uint32_t value) noexcept {
    const bool upper = value - 'A' <= 'Z' - 'A';
    const bool lower = value - 'a' <= 'z' - 'a';
    return (upper || lower) ? static_cast<std::uint8_t>(value) : 0;
}

// floor(ToFloat(k) * 125.0) in integers: k * 2^-24 * 125 is exact, so
// the floor is (k * 125) >> 24 and no floating-point status can arise.
constexpr std::uint32_t ScaledDraw(std::uint32_t numerator) noexcept {
    return (numerator * 125u) >> RandomSource::kBits;
}

}  // namespace qualden

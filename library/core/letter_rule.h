#pragma once
// How one draw becomes a letter or is drawn again: the rule every kernel
// implements, written once for single words. Always inlined, like what the
// kernels use of RandomSource, so that no copy built for a wider level can
// stand in for another level's.
// Spelled again for the vector units in letter_kernel_sse.h (SSE2, SSE4.1),
// letter_kernel_avx2.cpp and letter_kernel_avx512.cpp.

#include <cstdint>

#include "random_source.h"

namespace qualden {

// floor(r * 125.0) for r = k * 2^-24, in integers: the product is exact, so
// the floor is (k * 125) >> 24 and no floating-point status can arise.
[[gnu::always_inline]] constexpr std::uint32_t ScaledDraw(std::uint32_t numerator) noexcept {
    return (numerator * 125u) >> RandomSource::kBits;
}

// A 0..124 value is a letter when it lies in 65..90 or 97..122; setting bit 5
// folds the upper-case range onto the lower-case one.
[[gnu::always_inline]] constexpr bool IsLetterValue(std::uint32_t value) noexcept {
    return (value | 0x20u) - 'a' <= 'z' - 'a';
}

}  // namespace qualden

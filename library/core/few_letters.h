#pragma once
// A few letters one word at a time, for the calls that want so few that a
// vector block, and a claim larger than the draws they use, would cost more
// than the letters. Always inlined into the base level's code.

#include <cstddef>
#include <cstdint>

#include "letter_rule.h"
#include "random_source.h"

namespace qualden {

// Writes the letters of the draws at position, position + 1, ... to
// out[0, count) and returns the draws used, up to the one that gave the last
// letter; 0, with out unspecified, when that takes more than about `limit`
// draws or would cross a wrap of the low word, which the kernels handle.
// Four words at a time with no branch inside them: how many of them are
// letters is a coin toss a branch would mostly guess wrong.
[[gnu::always_inline]] inline std::uint64_t FewLetters(std::uint64_t position, std::uint64_t limit, std::uint8_t* out,
                                                       std::size_t count) noexcept {
    constexpr std::uint32_t kGroup = 4;
    const auto low = static_cast<std::uint32_t>(position);
    if (std::uint64_t{low} + limit + kGroup > std::uint64_t{1} << 32) return 0;
    const std::uint32_t first = low + RandomSource::HighWordOffset(position);
    std::size_t filled = 0;
    std::uint32_t used = 0;
    std::uint8_t pastCount;  // where the draws after the last letter go
    for (std::uint32_t drawn = 0; drawn < limit; drawn += kGroup) {
#pragma GCC unroll 4
        for (std::uint32_t i = 0; i < kGroup; ++i) {
            const std::uint32_t value = ScaledDraw(RandomSource::Mix(first + drawn + i) >> (32 - RandomSource::kBits));
            const std::uint32_t letter = IsLetterValue(value);
            *(filled < count ? out + filled : &pastCount) = static_cast<std::uint8_t>(value);
            // Masks rather than a condition, which a compiler would make a branch.
            const std::uint32_t last = letter & static_cast<std::uint32_t>(filled + 1 == count);
            used |= (drawn + i + 1) & (0u - last);
            filled += letter;
        }
        if (filled >= count) return used;
    }
    return 0;
}

}  // namespace qualden

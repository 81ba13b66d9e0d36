#pragma once
// One letter, four words at a time, for the calls that want a single letter:
// a vector block, and a claim larger than the draws they use, would cost
// more than the letter. Always inlined into the base level's code.

#include <cstdint>

#include "letter_rule.h"
#include "random_source.h"

namespace qualden {

// Writes the letter of the first draw from `position` on that gives one to
// *out and returns the draws used, through that one; returns 0, with nothing
// written, when that takes more than about `limit` draws or would cross a
// wrap of the low word, which the kernels handle. Draws are made four at a
// time with one branch a group: a group holds a letter nine times in ten, so
// the branch is mostly guessed right, and which of the four gives the letter
// takes no branch.
[[gnu::always_inline]] inline std::uint64_t OneLetter(std::uint64_t position, std::uint64_t limit,
                                                      std::uint8_t* out) noexcept {
    constexpr std::uint32_t kGroup = 4;
    const auto low = static_cast<std::uint32_t>(position);
    if (std::uint64_t{low} + limit + kGroup > std::uint64_t{1} << 32) return 0;
    const std::uint32_t first = low + RandomSource::HighWordOffset(position);
    for (std::uint32_t drawn = 0; drawn < limit; drawn += kGroup) {
        std::uint32_t values = 0;  // one byte per draw
        std::uint32_t letters = 0;
        for (std::uint32_t i = 0; i < kGroup; ++i) {
            const std::uint32_t value = ScaledDraw(RandomSource::Mix(first + drawn + i) >> (32 - RandomSource::kBits));
            values |= value << (8 * i);
            letters |= std::uint32_t{IsLetterValue(value)} << i;
        }
        if (letters != 0) {
            const auto i = static_cast<std::uint32_t>(__builtin_ctz(letters));
            *out = static_cast<std::uint8_t>(values >> (8 * i));
            return std::uint64_t{drawn} + i + 1;
        }
    }
    return 0;
}

}  // namespace qualden

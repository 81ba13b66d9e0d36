#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "random_letters.h"
#include "random_source.h"

namespace qualden {

// 1 for each 0..124 draw that stands for a letter, so that accepting a draw
// is an addition rather than a branch.
inline constexpr auto kIsLetter = [] {
    std::array<std::uint8_t, 128> table{};
    for (std::uint32_t value = 0; value < table.size(); ++value) table[value] = LetterFor(value) != 0;
    return table;
}();

// Positions to claim for `letters` more letters: the expected 125/52 draws
// per letter and a margin, so that most calls take one atomic step.
constexpr std::uint64_t DrawsToClaim(std::size_t letters) noexcept {
    return letters + letters * 73 / 52 + letters / 64 + 64;
}

// Fills `out` with the letters of the draws at the positions claimed from
// `source`, in position order; the result is the same as taking one draw at a
// time. `Source` is RandomSource, or in tests a wrapper that watches its claims.
template <typename Source>
void FillLetters(std::span<std::uint8_t> out, Source& source) {
    constexpr std::size_t kRun = RandomSource::kRunLength;
    std::uint8_t* const letters = out.data();
    const std::size_t count = out.size();
    std::size_t filled = 0;
    std::uint32_t numerators[kRun];
    while (filled < count) {
        const std::uint64_t block = DrawsToClaim(count - filled);
        const std::uint64_t end = source.Claim(block) + block;
        std::uint64_t position = end - block;
        // Whole runs while one cannot overshoot: a run yields at most kRun letters,
        // so every store lands inside `out` and rejected ones are overwritten.
        while (end - position >= kRun && count - filled >= kRun) {
            RandomSource::DrawRun(position, numerators);
            for (const std::uint32_t numerator : numerators) {
                const std::uint32_t value = ScaledDraw(numerator);
                letters[filled] = static_cast<std::uint8_t>(value);
                filled += kIsLetter[value];
            }
            position += kRun;
        }
        // One draw at a time, so that the claim is used up to the last letter needed.
        // Positions compare with != so that a claim may wrap past 2^64.
        while (position != end && filled < count) {
            if (const auto letter = LetterFor(ScaledDraw(RandomSource::DrawAt(position++)))) {
                letters[filled++] = letter;
            }
        }
        source.GiveBack(end, position);
    }
}

}  // namespace qualden

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "letter_kernels.h"
#include "random_source.h"

namespace qualden {

// Up to this many letters a call first fills from the position as it finds it
// and then moves the position past exactly the draws it used, in one atomic
// step; larger calls, and small ones that lose that step twice to other
// threads, claim positions ahead and give back the unused rest.
inline constexpr std::size_t kExactFillLimit = 4096;

// Positions to claim for `letters` more letters: the expected 125/52 draws
// per letter and a margin, so that most claims are enough.
constexpr std::uint64_t DrawsToClaim(std::size_t letters) noexcept {
    return letters + letters * 73 / 52 + letters / 64 + 64;
}

// Fills `out` with the letters of draws no other call uses, in position order;
// the result is the same as taking one draw at a time, and calls that do not
// overlap continue one unbroken sequence. Writes only into `out` and takes no
// memory of its own. `Source` is RandomSource, or in tests a wrapper that
// watches its steps.
template <typename Source>
void FillLetters(std::span<std::uint8_t> out, Source& source, FillKernel fill = ChosenKernel()) noexcept {
    std::uint8_t* const letters = out.data();
    const std::size_t count = out.size();
    if (count == 0) return;
    if (count <= kExactFillLimit) {
        std::uint64_t at = source.Position();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const FillResult result = fill(at, UINT64_MAX, letters, count);
            if (source.TryAdvance(at, at + result.draws)) return;
            // Another call took these positions first: what was written is
            // overwritten from the position it left.
        }
    }
    std::size_t filled = 0;
    while (filled < count) {
        const std::uint64_t block = DrawsToClaim(count - filled);
        const std::uint64_t first = source.Claim(block);
        const FillResult result = fill(first, block, letters + filled, count - filled);
        filled += result.letters;
        source.GiveBack(first + block, first + result.draws);
    }
}

}  // namespace qualden

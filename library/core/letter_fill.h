#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "letter_kernels.h"
#include "random_source.h"

namespace qualden {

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
//
// The claim comes before the letters are made and the give-back after, so
// that the shared position is held for no longer than each atomic step: a
// call that filled from the position as it found it and then tried to move it
// past exactly the draws it used would lose that step to other threads most
// of the time once several call at once, and their total would collapse.
template <typename Source>
void FillLetters(std::span<std::uint8_t> out, Source& source, FillKernel fill = ChosenKernel()) noexcept {
    std::uint8_t* const letters = out.data();
    const std::size_t count = out.size();
    if (count == 0) return;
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

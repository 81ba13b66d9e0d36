#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "few_letters.h"
#include "letter_kernels.h"
#include "random_source.h"

namespace qualden {

// Positions to claim for `letters` more letters: the expected 125/52 draws
// per letter and a margin, so that most claims are enough.
constexpr std::uint64_t DrawsToClaim(std::size_t letters) noexcept {
    return letters + letters * 73 / 52 + letters / 64 + 64;
}

// Up to this many letters a call draws first and takes its draws after, in
// one atomic step rather than a claim and a give-back. Beyond one letter the
// words drawn one at a time cost more here than a claim and a vector block.
constexpr std::size_t kFewLetters = 1;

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
// A few letters make that attempt once, as their draws are few and a lost
// step costs little, and then go the way of the claim.
template <typename Source>
void FillLetters(std::span<std::uint8_t> out, Source& source, FillKernel fill = ChosenKernel()) noexcept {
    std::uint8_t* const letters = out.data();
    const std::size_t count = out.size();
    if (count == 0) return;
    if (count <= kFewLetters) {
        // From where the position stands, taken in one atomic step if no other
        // call moved it meanwhile; one that did sends this call the long way.
        const std::uint64_t first = source.Position();
        const std::uint64_t used = FewLetters(first, DrawsToClaim(count), letters, count);
        if (used != 0 && source.TryTake(first, first + used)) return;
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

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "one_letter.h"
#include "letter_kernels.h"
#include "random_source.h"

namespace qualden {

// Positions to claim for `letters` more letters: the expected 125/52 draws
// per letter and a margin of 3 to 6 sqrt(letters), 1.6 to 3.3 standard
// deviations of that count (about 1.84 sqrt(letters)). Few claims then fall
// short, and when another claim comes between a claim and its give-back,
// little of it goes to no caller.
//
// Worked in 64 bits: letters * 73 overflows a 32-bit size_t from 59 M on.
constexpr std::uint64_t DrawsToClaim(std::size_t letters) noexcept {
    const std::uint64_t count = letters;
    const auto halfWidth = (std::bit_width(count) + 1) / 2;
    return count + count * 73 / 52 + (std::uint64_t{3} << halfWidth);
}

// The draws a single letter tries from where the position stands before it
// goes the way of the claim: one in 10^15 needs more.
inline constexpr std::uint64_t kOneLetterDraws = 64;

// The claims of FillLetters (below), for what a single step does not serve.
template <typename Source>
void FillClaimed(std::span<std::uint8_t> out, Source& source, FillKernel fill) noexcept {
    std::uint8_t* const letters = out.data();
    const std::size_t count = out.size();
    std::size_t filled = 0;
    while (filled < count) {
        const std::uint64_t block = DrawsToClaim(count - filled);
        const std::uint64_t first = source.Claim(block);
        const FillResult result = fill(first, block, letters + filled, count - filled);
        filled += result.letters;
        source.GiveBack(first + block, first + result.draws);
    }
}

// Fills `out` with the letters of draws no other call uses, in position order;
// the result is the same as taking one draw at a time, and calls that do not
// overlap continue one unbroken sequence. Writes only into `out` and takes no
// memory of its own. `Source` is RandomSource, or in tests a wrapper that
// watches its steps; `choose` gives the kernel (ChosenKernel by default), and
// is asked only when a single letter does not do without one.
//
// A fill claims its draws before it makes their letters and gives back what
// it did not use after. The shared position is then held for no longer than
// each atomic step: a call that filled from the position as it found it and
// then tried to move it past exactly the draws it used would lose that step
// to other threads most of the time once several call at once, and their
// total would collapse. A single letter alone makes that attempt, once, as
// its draws are few and a lost step costs little; then it claims as well.
template <typename Source, typename Choose = FillKernel (*)() noexcept>
[[gnu::always_inline]] inline void FillLetters(std::span<std::uint8_t> out, Source& source,
                                               Choose choose = ChosenKernel) noexcept {
    if (out.empty()) return;
    if (out.size() == 1) {
        // Drawn from where the position stands and taken in one atomic step
        // if no other call moved it meanwhile, rather than a claim and a
        // give-back; a call that lost that step goes the long way.
        const std::uint64_t first = source.PositionGuess();
        const std::uint64_t used = OneLetter(first, kOneLetterDraws, out.data());
        if (used != 0 && source.TryTake(first, first + used)) return;
    }
    FillClaimed(out, source, choose());
}

}  // namespace qualden

#pragma once
// The letters of a count as the exports make them, without the library
// around them: for the tests, the fuzz target and the checks of the kernels
// under Wine.

#include <cstddef>
#include <cstdint>

#include "letter_fill.h"
#include "letter_kernels.h"
#include "random_letters.h"
#include "random_source.h"

namespace qualden_test {

// Writes n letters to destination[0, n) and nothing else, from `source`, with
// `fill` (none: this processor's kernel); a bad n fails as LetterCount says,
// before anything is drawn or written.
inline qualden::Checked<std::size_t> RandomLetters(std::int32_t n, std::uint8_t* destination,
                                                   qualden::RandomSource& source,
                                                   qualden::FillKernel fill = nullptr) noexcept {
    const auto count = qualden::LetterCount(n);
    if (count) {
        qualden::FillLetters({destination, *count}, source,
                             [fill]() noexcept { return fill != nullptr ? fill : qualden::ChosenKernel(); });
    }
    return count;
}

}  // namespace qualden_test

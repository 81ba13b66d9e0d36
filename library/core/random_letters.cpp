/*
 * Checks the count before destination or source is touched; the callable puts off ChosenKernel
 * until a kernel is requested and none was given.
 */
#include "random_letters.h"

#include "letter_fill.h"

namespace qualden {

Checked<std::size_t> RandomLetters(std::int32_t n, std::uint8_t* destination, RandomSource& source,
                                   FillKernel fill) noexcept {
    const auto count = LetterCount(n);
    if (count)
        FillLetters({destination, *count}, source,
                    [fill]() noexcept { return fill != nullptr ? fill : ChosenKernel(); });
    return count;
}

}  // namespace qualden

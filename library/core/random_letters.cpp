#include "random_letters.h"

#include "checked_math.h"
#include "letter_fill.h"

namespace qualden {

Checked<std::size_t> LetterCount(std::int32_t n) noexcept {
    const auto upperBound = CheckedSub(n, 1);
    if (!upperBound) return upperBound.failure();
    if (*upperBound < 0) return Failure{ErrorKind::IndexOutOfRange};
    return static_cast<std::size_t>(n);
}

Checked<std::size_t> RandomLetters(std::int32_t n, std::uint8_t* destination, RandomSource& source,
                                   FillKernel fill) noexcept {
    const auto count = LetterCount(n);
    if (count) FillLetters({destination, *count}, source, fill);
    return count;
}

}  // namespace qualden

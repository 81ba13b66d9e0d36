#pragma once

#include <cstddef>
#include <cstdint>

#include "checked_math.h"
#include "letter_kernels.h"
#include "random_source.h"
#include "failure.h"

namespace qualden {

// The number of letters a count asks for: Overflow for n = INT32_MIN,
// IndexOutOfRange for any other n < 1.
constexpr Checked<std::size_t> LetterCount(std::int32_t n) noexcept {
    const auto upperBound = CheckedSub(n, 1);
    if (!upperBound) return upperBound.failure();
    if (*upperBound < 0) return Failure{ErrorKind::IndexOutOfRange};
    return static_cast<std::size_t>(n);
}

// Writes n random ASCII letters (A-Z, a-z) to destination[0, n) and nothing
// else. Each draw r from the source becomes floor(r * 125); values outside the
// two letter ranges are drawn again. A bad n fails as LetterCount says,
// before anything is drawn or written. No `fill` means this processor's.
Checked<std::size_t> RandomLetters(std::int32_t n, std::uint8_t* destination, RandomSource& source,
                                   FillKernel fill = nullptr) noexcept;

}  // namespace qualden

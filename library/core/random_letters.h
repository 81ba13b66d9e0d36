#pragma once

#include <cstddef>
#include <cstdint>

#include "checked_math.h"
#include "failure.h"

namespace qualden {

// The number of letters a count asks for: Overflow for n = INT32_MIN,
// IndexOutOfRange for any other n < 1. Checked before anything is drawn or
// written; FillLetters (letter_fill.h) then writes them.
constexpr Checked<std::size_t> LetterCount(std::int32_t n) noexcept {
    const auto upperBound = CheckedSub(n, 1);
    if (!upperBound) return upperBound.failure();
    if (*upperBound < 0) return Failure{ErrorKind::IndexOutOfRange};
    return static_cast<std::size_t>(n);
}

}  // namespace qualden

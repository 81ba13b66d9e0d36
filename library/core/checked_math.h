#pragma once

#include <cstdint>

#include "failure.h"

namespace qualden {

// 32-bit signed arithmetic that reports overflow instead of wrapping.
constexpr Checked<std::int32_t> CheckedAdd(std::int32_t a, std::int32_t b) noexcept {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return Failure{ErrorKind::Overflow};
    return sum;
}

constexpr Checked<std::int32_t> CheckedSub(std::int32_t a, std::int32_t b) noexcept {
    std::int32_t difference;
    if (__builtin_sub_overflow(a, b, &difference)) return Failure{ErrorKind::Overflow};
    return difference;
}

}  // namespace qualden

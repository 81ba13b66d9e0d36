#pragma once

#include <cstddef>
#include <span>

#include "failure.h"

namespace qualden {

// The payload of a length-prefixed string addressed by its payload pointer:
// `length` bytes at `payload`, with the length read as a signed 32-bit
// little-endian value from the four bytes before it. Zero bytes inside count
// as payload and no terminator is looked for. A null pointer is the empty
// payload. Fails with Overflow when the prefix address or length - 1 wraps,
// and IndexOutOfRange for a prefix below 1.
Checked<std::span<const std::byte>> PrefixedPayload(const void* payload) noexcept;

}  // namespace qualden

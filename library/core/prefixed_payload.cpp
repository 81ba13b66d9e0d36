/*
 * Reads the length stored just before a payload and returns both as a span, checking the address
 * before it touches the prefix.
 */
#include "prefixed_payload.h"

#include <cstdint>
#include <cstring>

#include "checked_math.h"

namespace qualden {

Checked<std::span<const std::byte>> PrefixedPayload(const void* payload) noexcept {
    if (payload == nullptr) return std::span<const std::byte>{};
    constexpr std::uintptr_t kPrefixSize = sizeof(std::int32_t);
    const auto address = reinterpret_cast<std::uintptr_t>(payload);
    if (address < kPrefixSize) return Failure{ErrorKind::Overflow};

    std::int32_t length;
    // Copied bytewise, since the prefix may lie at an unaligned address.
    std::memcpy(&length, reinterpret_cast<const void*>(address - kPrefixSize), sizeof length);
    // INT32_MIN - 1 overflows; 0 gives -1 and fails below; 1 passes.
    const auto upperBound = CheckedSub(length, 1);
    if (!upperBound) return upperBound.failure();
    if (*upperBound < 0) return Failure{ErrorKind::IndexOutOfRange};
    return std::span<const std::byte>{static_cast<const std::byte*>(payload), static_cast<std::size_t>(length)};
}

}  // namespace qualden

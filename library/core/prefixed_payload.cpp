#include "prefixed_payload.h"

#include <cstdint>
#include <cstring>

#include "checked_math.h"

namespace qualden {

std::span<const std::byte> PrefixedPayload(const void* payload) {
    if (payload == nullptr) return {};
    constexpr std::uintptr_t kPrefixSize = sizeof(std::int32_t);
    const auto address = reinterpret_cast<std::uintptr_t>(payload);
    if (address < kPrefixSize) throw RunTimeError(ErrorKind::Overflow);

    std::int32_t length;
    std::memcpy(&length, reinterpret_cast<const void*>(address - kPrefixSize), sizeof length);
    if (CheckedSub(length, 1) < 0) throw RunTimeError(ErrorKind::IndexOutOfRange);
    return {static_cast<const std::byte*>(payload), static_cast<std::size_t>(length)};
}

}  // namespace qualden

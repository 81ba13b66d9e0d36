// Input: four bytes of length prefix, then the payload bytes. The prefix need
// not match the payload; only what PrefixedPayload reports is checked, and the
// payload is read only where the input really holds it.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "prefixed_payload.h"
#include "failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(std::int32_t)) return 0;
    std::int32_t prefix;
    std::memcpy(&prefix, data, sizeof prefix);
    const std::size_t held = size - sizeof prefix;

    // Exactly the input's size, so the prefix read is bounded on both sides.
    const auto bytes = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(bytes.get(), data, size);
    const void* payload = bytes.get() + sizeof prefix;

    const auto checked = qualden::PrefixedPayload(payload);
    if (checked) {
        const auto read = *checked;
        if (prefix < 1 || read.data() != payload || read.size() != static_cast<std::size_t>(prefix)) std::abort();
        if (read.size() <= held && std::memcmp(read.data(), data + sizeof prefix, read.size()) != 0) std::abort();
    } else {
        const auto wanted = prefix == INT32_MIN ? qualden::ErrorKind::Overflow : qualden::ErrorKind::IndexOutOfRange;
        if (prefix >= 1 || checked.failure().kind != wanted) std::abort();
    }
    return 0;
}

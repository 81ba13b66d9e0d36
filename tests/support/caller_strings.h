#pragma once
// Strings as a caller hands them to the library: ANSI BSTRs made by the
// system allocator, and hand-made prefixed buffers for prefixes and layouts
// the allocator would never produce.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>
#include <oleauto.h>

#include "all_letters.h"

namespace qualden_test {

// An ANSI BSTR owned by the test: `bytes` as payload, prefix and terminator
// written by SysAllocStringByteLen.
class AnsiBstr {
public:
    explicit AnsiBstr(std::string_view bytes)
        : payload_(reinterpret_cast<char*>(SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size())))) {}
    ~AnsiBstr() { SysFreeString(reinterpret_cast<BSTR>(payload_)); }
    AnsiBstr(const AnsiBstr&) = delete;
    AnsiBstr& operator=(const AnsiBstr&) = delete;

    // The payload pointer, as the library takes it.
    char* payload() const noexcept { return payload_; }
    UINT byteLength() const noexcept { return SysStringByteLen(reinterpret_cast<BSTR>(payload_)); }

private:
    char* payload_;
};

// Four prefix bytes (any signed value, little-endian) followed by `body`, with
// nothing added: no terminator unless `body` ends in one.
class PrefixedBuffer {
public:
    PrefixedBuffer(std::int32_t prefix, std::string_view body) : bytes_(sizeof prefix + body.size()) {
        std::memcpy(bytes_.data(), &prefix, sizeof prefix);
        std::memcpy(bytes_.data() + sizeof prefix, body.data(), body.size());
    }
    const char* payload() const noexcept { return bytes_.data() + sizeof(std::int32_t); }

private:
    std::vector<char> bytes_;
};

// Text in the active ANSI code page, as a caller converts it before the call.
inline std::string ToAnsi(std::wstring_view text) {
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

// Bytes in hex for failure messages.
inline std::string Hex(const void* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (i != 0) text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

}  // namespace qualden_test

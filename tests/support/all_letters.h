#pragma once
// Whether text holds the library's letters (A-Z, a-z) and nothing else, as
// bytes written into caller memory or as characters a box shows.

#include <cstddef>
#include <string_view>

namespace qualden_test {

inline bool IsLetter(unsigned c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline bool AllLetters(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (!IsLetter(bytes[i])) return false;
    }
    return true;
}

inline bool AllLetters(std::wstring_view text) {
    for (wchar_t c : text) {
        if (!IsLetter(c)) return false;
    }
    return true;
}

}  // namespace qualden_test

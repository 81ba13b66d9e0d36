#include "number_text.h"

namespace qualden {

std::wstring DecimalText(std::int64_t value) {
    // Works on the magnitude as unsigned, so that the most negative value has one.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    wchar_t digits[21];
    wchar_t* first = digits + 21;
    do {
        *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = L'-';
    return std::wstring(first, digits + 21);
}

std::wstring HexText(std::uint32_t value) {
    std::wstring text = L"0x00000000";
    for (std::size_t i = text.size(); value != 0; value >>= 4) text[--i] = L"0123456789ABCDEF"[value & 0xF];
    return text;
}

}  // namespace qualden

/*
 * Turns integers into decimal and hexadecimal text, taking the lowest digit first and filling the
 * room from its end.
 */
#include "number_text.h"

namespace qualden {

wchar_t* FormatDecimal(std::int64_t value, wchar_t (&room)[kDecimalRoom]) noexcept {
    // Works on the magnitude as unsigned, so that the most negative value has one.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The most negative value needs 19 digits and a minus sign, exactly the 20 places there are.
    wchar_t* first = room + kDecimalRoom;
    do {
        *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = L'-';
    return first;
}

std::wstring DecimalText(std::int64_t value) {
    wchar_t room[kDecimalRoom];
    const wchar_t* const first = FormatDecimal(value, room);
    return std::wstring(first, static_cast<std::size_t>(room + kDecimalRoom - first));
}

std::wstring HexText(std::uint32_t value) {
    std::wstring text = L"0x00000000";
    // 0x2F writes F, then 2, and the zeros already there complete 0x0000002F.
    for (std::size_t i = text.size(); value != 0; value >>= 4) text[--i] = L"0123456789ABCDEF"[value & 0xF];
    return text;
}

}  // namespace qualden

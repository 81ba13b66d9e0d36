#pragma once
// Numbers as text, written out by hand: the standard formatting functions
// bring the whole wide printf into the binaries.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qualden {

// Room for the decimal text of any 64-bit value.
inline constexpr std::size_t kDecimalRoom = 20;

// Digits, with a leading minus sign for negative values and no leading space,
// written at the end of `room`; returns where they start. Allocates nothing.
wchar_t* FormatDecimal(std::int64_t value, wchar_t (&room)[kDecimalRoom]) noexcept;

// The same as a string.
std::wstring DecimalText(std::int64_t value);

// "0x" and eight upper-case hex digits.
std::wstring HexText(std::uint32_t value);

}  // namespace qualden

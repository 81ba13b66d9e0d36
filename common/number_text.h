#pragma once
// Numbers as text, written out by hand: the standard formatting functions
// bring the whole wide printf into the binaries.

#include <cstdint>
#include <string>

namespace qualden {

// Digits, with a leading minus sign for negative values and no leading space.
std::wstring DecimalText(std::int64_t value);

// "0x" and eight upper-case hex digits.
std::wstring HexText(std::uint32_t value);

}  // namespace qualden

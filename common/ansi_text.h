#pragma once

#include <string>
#include <string_view>

namespace qualden {

// Text in the active ANSI code page, converted with the system default
// locale; zero bytes and zero characters map to each other.
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);

}  // namespace qualden

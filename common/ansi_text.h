#pragma once

#include <string>
#include <string_view>

namespace qualden {

// Text in the active ANSI code page, converted with the system default
// locale; zero bytes and zero characters map to each other.
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);

// The same conversions into room the caller gives, allocating nothing, for
// paths that must not throw. Each returns the units written (no terminator
// added), or -1 when they do not fit.
int AnsiToWideInto(std::string_view bytes, wchar_t* out, int room) noexcept;
int WideToAnsiInto(std::wstring_view text, char* out, int room) noexcept;

// The room WideToAnsiInto needs for `text`.
int AnsiLengthOf(std::wstring_view text) noexcept;

}  // namespace qualden

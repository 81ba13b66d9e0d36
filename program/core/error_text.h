#pragma once
// What the error box says when a press could not finish.

#include <cstdint>
#include <string>

namespace varnick {

inline constexpr const wchar_t* kLibraryFileName = L"Qualden.dll";

// The library file could not be loaded; `systemError` is the system's error number.
std::wstring LibraryNotLoadedText(std::uint32_t systemError);

// The library has no export `exportName`.
std::wstring ExportNotFoundText(const std::wstring& exportName, std::uint32_t systemError);

// A library function raised the exception `code`.
std::wstring LibraryErrorText(std::uint32_t code);

// Fixed texts, so that reporting a failure needs no memory of its own.
inline constexpr const wchar_t* kOutOfMemoryText = L"内存不足,操作未完成。";
inline constexpr const wchar_t* kUnexpectedErrorText = L"发生意外错误,操作未完成。";

}  // namespace varnick

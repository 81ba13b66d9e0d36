#pragma once
// The texts the button actions hand to their boxes.

#include <cstdint>
#include <string>

#include "number_text.h"

namespace varnick {

inline constexpr const wchar_t* kProgramTitle = L"Varnick";
inline constexpr const wchar_t* kTextPassedIn = L"测试字符串参数传入";
inline constexpr const wchar_t* kLengthLabel = L"返回字符串长度 = ";
inline constexpr const wchar_t* kLpstrContentLabel = L"返回字符串内容(LPSTR) = ";
inline constexpr const wchar_t* kBstrContentLabel = L"返回字符串内容(BSTR) = ";

// Length line, an empty line, then the content line. `content` goes in whole,
// zero characters included.
std::wstring ReturnedStringPrompt(std::int32_t length, const wchar_t* contentLabel, const std::wstring& content);

}  // namespace varnick

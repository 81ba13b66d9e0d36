#pragma once
// The five library functions as the program declares them. Each is bound by
// file name and export name at its first call and kept for the process; the
// library is not loaded before that call and is never unloaded after it.
// A failed binding, or an exception the library raises, arrives as a
// ProgramError once every temporary of the call has been released.

#include <cstdint>
#include <string>

#include <windows.h>
#include <oaidl.h>

namespace varnick::library {

// `text` goes in by value, as the payload of a temporary ANSI BSTR.
void TestMsgboxVB(VARIANT* result, const std::wstring& text);

void TestMsgbox(VARIANT* result);

std::int32_t TestAddNum(std::int32_t a, std::int32_t b);

std::int32_t TestReturnByte(std::int32_t count, char* buffer);

// `text` goes in by reference: afterwards it holds what the library left in
// the temporary ANSI BSTR, as far as its length prefix reaches.
std::int32_t TestReturnStr(std::int32_t count, std::wstring& text);

}  // namespace varnick::library

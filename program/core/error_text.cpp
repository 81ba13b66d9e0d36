/*
 * Builds the sentences shown in an error box by setting the library's file name and an error
 * number into fixed Chinese text. System errors appear only as a decimal number, while an
 * exception code is also put into words by LibraryErrorKind.
 */
#include "error_text.h"

#include "number_text.h"
#include "qualden_codes.h"

namespace varnick {

using qualden::DecimalText;
using qualden::HexText;

namespace {

// The kind each of the library's codes reports.
const wchar_t* LibraryErrorKind(std::uint32_t code) {
    switch (code) {
        case QUALDEN_E_OVERFLOW:
            return L"溢出";
        case QUALDEN_E_INDEX:
            return L"下标越界";
        case QUALDEN_E_FLOATING_POINT:
            return L"浮点错误";
        case QUALDEN_E_OUT_OF_MEMORY:
            return L"内存不足";
        case QUALDEN_E_INVALID_POINTER:
            return L"无效指针";
        case QUALDEN_E_SYSTEM_FUNCTION:
            return L"无法绑定系统函数";
        default:
            // A code outside the list still gets a sentence; the hex number that LibraryErrorText
            // adds is then its only detail.
            return L"未知错误";
    }
}

}  // namespace

std::wstring LibraryNotLoadedText(std::uint32_t systemError) {
    // The first piece must be a std::wstring, since + cannot join two wide character pointers.
    return std::wstring(L"无法加载 ") + kLibraryFileName + L"(系统错误 " + DecimalText(systemError) + L")。";
}

std::wstring ExportNotFoundText(const std::wstring& exportName, std::uint32_t systemError) {
    return std::wstring(L"在 ") + kLibraryFileName + L" 中找不到函数 " + exportName + L"(系统错误 " +
           DecimalText(systemError) + L")。";
}

std::wstring LibraryErrorText(std::uint32_t code) {
    return std::wstring(kLibraryFileName) + L" 报告错误:" + LibraryErrorKind(code) + L"(" + HexText(code) + L")。";
}

}  // namespace varnick

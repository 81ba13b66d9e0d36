#include "error_text.h"

#include "number_text.h"

namespace varnick {
namespace {

// The codes of the library's header, with the kind each one reports.
const wchar_t* LibraryErrorKind(std::uint32_t code) {
    switch (code) {
        case 0xE0AD0001u: return L"溢出";
        case 0xE0AD0002u: return L"下标越界";
        case 0xE0AD0003u: return L"浮点错误";
        case 0xE0AD0004u: return L"内存不足";
        case 0xE0AD0005u: return L"无效指针";
        default: return L"未知错误";
    }
}

}  // namespace

std::wstring LibraryNotLoadedText(std::uint32_t systemError) {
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

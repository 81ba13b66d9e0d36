/*
 * Pins the exact wording of the load, lookup and library error messages by comparing whole strings
 * for fixed codes.
 */
#include <gtest/gtest.h>

#include "error_text.h"

namespace varnick {
namespace {

TEST(ErrorText, NamesTheLibraryAndTheSystemError) {
    EXPECT_EQ(LibraryNotLoadedText(126), L"无法加载 Qualden.dll(系统错误 126)。");
    EXPECT_EQ(ExportNotFoundText(L"TestAddNum", 127), L"在 Qualden.dll 中找不到函数 TestAddNum(系统错误 127)。");
}

TEST(ErrorText, NamesTheKindAndTheCodeOfALibraryError) {
    // Library codes appear as 0x and eight uppercase hex digits, unlike the decimal system errors
    // above; 0xE0AD00FF gets the unknown-error wording.
    const struct {
        std::uint32_t code;
        const wchar_t* text;
    } cases[] = {
        {0xE0AD0001u, L"Qualden.dll 报告错误:溢出(0xE0AD0001)。"},
        {0xE0AD0002u, L"Qualden.dll 报告错误:下标越界(0xE0AD0002)。"},
        {0xE0AD0003u, L"Qualden.dll 报告错误:浮点错误(0xE0AD0003)。"},
        {0xE0AD0004u, L"Qualden.dll 报告错误:内存不足(0xE0AD0004)。"},
        {0xE0AD0005u, L"Qualden.dll 报告错误:无效指针(0xE0AD0005)。"},
        {0xE0AD0006u, L"Qualden.dll 报告错误:无法绑定系统函数(0xE0AD0006)。"},
        {0xE0AD00FFu, L"Qualden.dll 报告错误:未知错误(0xE0AD00FF)。"},
    };
    // std::hex prints a failing row's code in the table's base.
    for (const auto& c : cases) EXPECT_EQ(LibraryErrorText(c.code), c.text) << std::hex << c.code;
}

}  // namespace
}  // namespace varnick

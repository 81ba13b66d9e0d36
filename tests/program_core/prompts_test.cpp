/*
 * Checks how a length, a label and content are joined into one prompt, including content that ends
 * in zero characters.
 */
#include <gtest/gtest.h>

#include "prompts.h"

namespace varnick {
namespace {

TEST(ReturnedStringPrompt, PutsAnEmptyLineBetweenLengthAndContent) {
    // The length is printed as passed: 40, though the content has 4 characters.
    EXPECT_EQ(ReturnedStringPrompt(40, kBstrContentLabel, L"abcd"),
              L"返回字符串长度 = 40\r\n\r\n返回字符串内容(BSTR) = abcd");
}

TEST(ReturnedStringPrompt, KeepsTrailingZeroCharactersOfTheContent) {
    std::wstring content = L"ABCDEFGHIJKLMNOPQRST";
    content.append(2, L'\0');
    const std::wstring prompt = ReturnedStringPrompt(20, kLpstrContentLabel, content);
    const std::wstring head = L"返回字符串长度 = 20\r\n\r\n返回字符串内容(LPSTR) = ";
    // 20 letters plus 2 zeros; a mismatch stops here, before the indexing below.
    ASSERT_EQ(prompt.size(), head.size() + 22);
    EXPECT_EQ(prompt.substr(0, head.size()), head);
    EXPECT_EQ(prompt.substr(head.size()), content);
    EXPECT_EQ(prompt[prompt.size() - 1], L'\0');
    EXPECT_EQ(prompt[prompt.size() - 2], L'\0');
}

}  // namespace
}  // namespace varnick

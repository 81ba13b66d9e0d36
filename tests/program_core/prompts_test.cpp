#include <gtest/gtest.h>

#include "box_texts.h"
#include "prompts.h"

namespace varnick {
namespace {

TEST(ReturnedStringPrompt, PutsAnEmptyLineBetweenLengthAndContent) {
    EXPECT_EQ(ReturnedStringPrompt(40, kBstrContentLabel, L"abcd"), BOX_RETURNED_HEAD(L"40", BOX_BSTR_LABEL) L"abcd");
}

TEST(ReturnedStringPrompt, KeepsTrailingZeroCharactersOfTheContent) {
    std::wstring content = L"ABCDEFGHIJKLMNOPQRST";
    content.append(2, L'\0');
    const std::wstring prompt = ReturnedStringPrompt(20, kLpstrContentLabel, content);
    const std::wstring head = BOX_RETURNED_HEAD(L"20", BOX_LPSTR_LABEL);
    ASSERT_EQ(prompt.size(), head.size() + 22);
    EXPECT_EQ(prompt.substr(0, head.size()), head);
    EXPECT_EQ(prompt.substr(head.size()), content);
    EXPECT_EQ(prompt[prompt.size() - 1], L'\0');
    EXPECT_EQ(prompt[prompt.size() - 2], L'\0');
}

}  // namespace
}  // namespace varnick

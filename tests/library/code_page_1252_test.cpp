// What the ANSI conversion at the boundary does when the caller's system runs
// code page 1252 instead of 936: text that 1252 cannot hold does not survive.
#include <string>

#include "bound_library.h"
#include "box_texts.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "message_box.h"

using namespace qualden_test;

namespace {

const std::wstring kCaption = BOX_LIBRARY_CAPTION;

}  // namespace

TEST(CodePage1252, TheSystemRunsCodePage1252) { EXPECT_EQ(GetACP(), UINT{1252}); }

TEST(CodePage1252, MsgboxLosesTheCjkCharactersOnTheWayToMessageBoxA) {
    VARIANT record;
    record.vt = VT_I4;
    qualden_test::BoxWatcher watcher;
    EXPECT_EQ(Library().msgbox(&record), &record);
    const auto seen = watcher.Seen();
    EXPECT_EQ(seen.size(), std::size_t{1});
    if (seen.empty()) return;
    // 1252 has none of these characters; each becomes the default '?'.
    EXPECT_EQ(seen[0].caption, std::wstring(L"?............"));
    EXPECT_EQ(seen[0].text, std::wstring(L"??????...??\?------ API"));
    EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
}

TEST(CodePage1252, MsgboxVBDecodesThePayloadAs1252) {
    struct Row {
        const char* story;
        std::string payload;
        std::wstring wanted;
    };
    const Row rows[] = {
        // The passed-in text's 936 bytes, read one byte per character.
        {"the test text's 936 bytes", BOX_PASSED_IN_TEXT_936,
         L"\u00B2\u00E2\u00CA\u00D4\u00D7\u00D6\u00B7\u00FB\u00B4"
         L"\u00AE\u00B2\u00CE\u00CA\u00FD\u00B4\u00AB\u00C8\u00EB"},
        {"0xE9 arrives as U+00E9", "caf\xE9", L"caf\u00E9"},
        {"0x80 arrives as the euro sign", "\x80", L"\u20AC"},
        {"what the caller converted from the CJK text", ToAnsi(BOX_PASSED_IN_TEXT), L"?????????"},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        const AnsiBstr text(row.payload);
        VARIANT record;
        record.vt = VT_I4;
        qualden_test::BoxWatcher watcher;
        const Raised raised = CallRaising([&] { Library().msgboxVB(&record, text.payload()); });
        EXPECT_EQ(raised.code, DWORD{0});
        const auto seen = watcher.Seen();
        EXPECT_EQ(seen.size(), std::size_t{1});
        if (seen.empty()) continue;
        EXPECT_EQ(seen[0].text, row.wanted);
        // The caption never passes through the code page.
        EXPECT_EQ(seen[0].caption, kCaption);
        EXPECT_TRUE(seen[0].hasIcon);
        EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
    }
}

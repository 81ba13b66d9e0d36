// What the ANSI conversion at the boundary does when the caller's system runs
// code page 1252 instead of 936: text that 1252 cannot hold does not survive.
#include <string>

#include "box_texts.h"
#include "caller_strings.h"
#include "bound_library.h"
#include "message_box.h"
#include "call_raising.h"
#include "wine_test.h"

using namespace qualden_test;

namespace {

const std::wstring kCaption = BOX_LIBRARY_CAPTION;

}  // namespace

TEST_CASE(TheSystemRunsCodePage1252) { CHECK_EQ(GetACP(), UINT{1252}); }

TEST_CASE(MsgboxLosesTheCjkCharactersOnTheWayToMessageBoxA) {
    VARIANT record;
    record.vt = VT_I4;
    qualden_test::BoxWatcher watcher;
    CHECK_EQ(Library().msgbox(&record), &record);
    const auto seen = watcher.Seen();
    CHECK_EQ(seen.size(), std::size_t{1});
    if (seen.empty()) return;
    // 1252 has none of these characters; each becomes the default '?'.
    CHECK_EQ(seen[0].caption, std::wstring(L"?............"));
    CHECK_EQ(seen[0].text, std::wstring(L"??????...??\?------ API"));
    CHECK_EQ(record.vt, VARTYPE{VT_EMPTY});
}

TEST_CASE(MsgboxVBDecodesThePayloadAs1252) {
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
        CHECK_EQ(raised.code, DWORD{0});
        const auto seen = watcher.Seen();
        CHECK_EQ(seen.size(), std::size_t{1});
        if (seen.empty()) continue;
        CHECK_EQ(seen[0].text, row.wanted);
        // The caption never passes through the code page.
        CHECK_EQ(seen[0].caption, kCaption);
        CHECK(seen[0].hasIcon);
        CHECK_EQ(record.vt, VARTYPE{VT_EMPTY});
    }
}

WINE_TEST_MAIN

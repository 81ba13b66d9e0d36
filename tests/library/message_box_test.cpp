// TestMsgbox and TestMsgboxVB: the real boxes, read and dismissed through
// their own controls, and the VARIANT record each hands back.
#include <cstring>
#include <optional>
#include <string>

#include "bound_library.h"
#include "box_texts.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "message_box.h"
#include "owner_window.h"

using namespace qualden_test;
using namespace std::string_literals;

namespace {

const std::wstring kCaption = BOX_LIBRARY_CAPTION;
const std::wstring kApiText = BOX_API_TEXT;

const std::string kGbkPayload = BOX_PASSED_IN_TEXT_936;

// A record the export must overwrite: anything but VT_EMPTY.
VARIANT FilledRecord() {
    VARIANT record;
    std::memset(&record, 0xCD, sizeof record);
    record.vt = VT_I4;
    return record;
}

// Checks one dismissed box against what the caller should have seen.
void CheckBox(const std::vector<qualden_test::SeenBox>& seen, const std::wstring& text, bool icon, HWND owner,
              qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    EXPECT_EQ(seen.size(), std::size_t{1});
    if (seen.empty()) return;
    const auto& box = seen.front();
    EXPECT_EQ(box.caption, kCaption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.hasIcon, icon);
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.buttonIds.size(), std::size_t{1});
    if (!box.buttonIds.empty()) {
        EXPECT_EQ(box.buttonIds.front(), IDOK);
    }
}

}  // namespace

TEST(MessageBoxes, TheCallerConvertsTheTestTextToEighteenBytes) {
    EXPECT_EQ(GetACP(), UINT{936});
    const std::string converted = ToAnsi(BOX_PASSED_IN_TEXT);
    EXPECT_EQ(Hex(converted.data(), converted.size()), Hex(kGbkPayload.data(), kGbkPayload.size()));
}

TEST(MessageBoxes, MsgboxShowsTheFixedTextWithoutIconOrOwner) {
    // Twice without a window, then once while the caller has an active
    // window: the box never takes an owner.
    for (int call = 0; call < 3; ++call) {
        qualden_test::Context context("call ", call);
        std::optional<OwnerWindow> window;
        if (call == 2) {
            window.emplace();
            EXPECT_EQ(GetActiveWindow(), window->get());
        }
        VARIANT record = FilledRecord();
        VARIANT* returned = nullptr;
        qualden_test::BoxWatcher watcher;
        const Raised raised = CallRaising([&] { returned = Library().msgbox(&record); });
        EXPECT_EQ(raised.code, DWORD{0});
        CheckBox(watcher.Seen(), kApiText, false, nullptr);
        EXPECT_EQ(returned, &record);
        EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
    }
}

TEST(MessageBoxes, MsgboxVBShowsTheCallersTextWithTheInformationIcon) {
    const AnsiBstr gbk(ToAnsi(BOX_PASSED_IN_TEXT));
    const AnsiBstr withZero("AB\0C"s);
    const PrefixedBuffer unterminated(3, "XYZ!!!!!");  // no zero byte after the payload
    const PrefixedBuffer shortPrefix(2, "ABCD\0"s);
    const AnsiBstr oneByte("x");
    struct Row {
        const char* story;
        const char* payload;
        std::wstring wanted;
    };
    const Row rows[] = {
        {"the 18 bytes of the test text", gbk.payload(), BOX_PASSED_IN_TEXT},
        {"null payload: empty text", nullptr, L""},
        // The decoded text keeps its zero; the box shows what comes before it.
        {"65,66,0,67 with prefix 4", withZero.payload(), L"AB"},
        {"payload with no terminator", unterminated.payload(), L"XYZ"},
        {"prefix shorter than the terminated text", shortPrefix.payload(), L"AB"},
        {"one byte", oneByte.payload(), L"x"},
    };
    EXPECT_EQ(gbk.byteLength(), UINT{18});
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        VARIANT record = FilledRecord();
        VARIANT* returned = nullptr;
        qualden_test::BoxWatcher watcher;
        const Raised raised = CallRaising([&] { returned = Library().msgboxVB(&record, row.payload); });
        EXPECT_EQ(raised.code, DWORD{0});
        CheckBox(watcher.Seen(), row.wanted, true, nullptr);
        EXPECT_EQ(returned, &record);
        EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
    }
}

TEST(MessageBoxes, MsgboxVBIsModalToTheCallersActiveWindow) {
    OwnerWindow window;
    EXPECT_EQ(GetActiveWindow(), window.get());
    const AnsiBstr text("owned");
    VARIANT record = FilledRecord();
    qualden_test::BoxWatcher watcher;
    const Raised raised = CallRaising([&] { Library().msgboxVB(&record, text.payload()); });
    EXPECT_EQ(raised.code, DWORD{0});
    CheckBox(watcher.Seen(), L"owned", true, window.get());
    EXPECT_TRUE(IsWindowEnabled(window.get()));
    EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
}

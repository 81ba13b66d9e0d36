// Varnick as the installer left it: started from its installed path, each of
// the five buttons pressed once, each box read and dismissed.
//   installed_varnick "C:\...\Varnick.exe"

#include <string>

#include "all_letters.h"
#include "box_texts.h"
#include "gtest_support.h"
#include "message_box.h"
#include "running_varnick.h"

namespace {

// Set by wmain before the tests run, since a test body takes no arguments.
std::wstring installedVarnick;

TEST(InstalledVarnick, TheFiveActionsOfTheInstalledProgram) {
    qualden_test::RunningVarnick varnick(installedVarnick);
    EXPECT_TRUE(varnick.started());
    HWND form = varnick.WaitForForm();
    EXPECT_TRUE(form != nullptr);
    // The expectation above only records the failure, and without a form there are no buttons to
    // press.
    if (form == nullptr) return;

    struct BoxRow {
        const wchar_t* caption;
        std::wstring textStart;  // the whole text, unless letters follow
        std::size_t letters;
    };
    // In the order of the form's buttons: row i is what pressing button i must show.
    const BoxRow rows[] = {
        {BOX_LIBRARY_CAPTION, BOX_PASSED_IN_TEXT, 0},
        {BOX_LIBRARY_CAPTION, BOX_API_TEXT, 0},
        {BOX_PROGRAM_CAPTION, BOX_SUM_TEXT, 0},
        {BOX_PROGRAM_CAPTION, BOX_RETURNED_HEAD(L"20", BOX_LPSTR_LABEL), 20},
        {BOX_PROGRAM_CAPTION, BOX_RETURNED_HEAD(L"40", BOX_BSTR_LABEL), 40},
    };
    const auto buttons = qualden_test::Buttons(form);
    EXPECT_EQ(buttons.size(), std::size(rows));
    // Bounded by both sizes, because a wrong button count is recorded above but does not end the
    // test.
    for (std::size_t i = 0; i < buttons.size() && i < std::size(rows); ++i) {
        qualden_test::Context context("Command", i + 1);
        // Posted, not sent: a sent click would return only after its handler, which is held up by
        // the open box that this same thread has yet to dismiss.
        PostMessageW(buttons[i], BM_CLICK, 0, 0);
        const auto box = qualden_test::DismissNextBox(varnick.pid(), 20000);
        EXPECT_TRUE(box.has_value());
        if (!box) continue;
        EXPECT_EQ(box->caption, std::wstring(rows[i].caption));
        if (rows[i].letters == 0) {
            EXPECT_EQ(box->text, rows[i].textStart);
            continue;
        }
        EXPECT_EQ(box->text.substr(0, rows[i].textStart.size()), rows[i].textStart);
        // substr throws when it starts past the end, so for a text shorter than its head the start
        // is held to the text's size; that gives an empty string, and the length check below
        // reports it.
        const std::wstring got = box->text.substr(std::min(box->text.size(), rows[i].textStart.size()));
        EXPECT_EQ(got.size(), rows[i].letters);
        EXPECT_TRUE(qualden_test::AllLetters(got));
    }
    // A fresh prefix holds no other Qualden.dll than the installed one.
    EXPECT_TRUE(varnick.HasModule(L"Qualden.dll"));
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: installed_varnick VARNICK_EXE\n", stderr);
        return 2;
    }
    installedVarnick = argv[1];
    return qualden_test::RunTests(argc, argv);
}

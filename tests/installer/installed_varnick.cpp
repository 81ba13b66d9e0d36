// Varnick as the installer left it: started from its installed path, each of
// the five buttons pressed once, each box read and dismissed.
//   installed_varnick "C:\...\Varnick.exe"

#include <string>

#include "message_box.h"
#include "running_varnick.h"
#include "wine_test.h"

namespace {

// Drives the installed program through its window and compares what each message box says. wmain
// stores the path argument here before RunAll, since the test case takes no parameters of its own.
// The case then starts that path, finds the form, and pairs each button with the table row at the
// same index, so the order of the rows is part of the check.
std::wstring installedVarnick;

// Empty text passes, so the caller checks the length separately. Only the ASCII ranges count,
// whatever the locale.
bool IsLetters(const std::wstring& text) {
    for (wchar_t c : text) {
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))) return false;
    }
    return true;
}

TEST_CASE(TheFiveActionsOfTheInstalledProgram) {
    qualden_test::RunningVarnick varnick(installedVarnick);
    CHECK(varnick.started());
    HWND form = varnick.WaitForForm();
    CHECK(form != nullptr);
    if (form == nullptr) return;

    const std::wstring lengthLabel = L"返回字符串长度 = ";
    struct BoxRow {
        const wchar_t* caption;
        std::wstring textStart;  // the whole text, unless letters follow
        std::size_t letters;
    };
    // The escaped question mark keeps the compiler from seeing a trigraph in the question marks
    // and dash.
    const BoxRow rows[] = {
        {L"呃............", L"测试字符串参数传入", 0},
        {L"呃............", L"貌似弹出来鸟...??\?------ API", 0},
        {L"Varnick", L"10000", 0},
        {L"Varnick", lengthLabel + L"20\r\n\r\n返回字符串内容(LPSTR) = ", 20},
        {L"Varnick", lengthLabel + L"40\r\n\r\n返回字符串内容(BSTR) = ", 40},
    };
    const auto buttons = qualden_test::Buttons(form);
    CHECK_EQ(buttons.size(), std::size(rows));
    for (std::size_t i = 0; i < buttons.size() && i < std::size(rows); ++i) {
        qualden_test::Context context("Command", i + 1);
        // Posted, not sent: a sent click could wait on the open box and never reach the dismissal
        // below.
        PostMessageW(buttons[i], BM_CLICK, 0, 0);
        const auto box = qualden_test::DismissNextBox(varnick.pid(), 20000);
        CHECK(box.has_value());
        if (!box) continue;
        CHECK_EQ(box->caption, std::wstring(rows[i].caption));
        if (rows[i].letters == 0) {
            CHECK_EQ(box->text, rows[i].textStart);
            continue;
        }
        CHECK_EQ(box->text.substr(0, rows[i].textStart.size()), rows[i].textStart);
        // The clamp keeps substr from throwing when the box text is shorter than the expected
        // start; got is then empty and the size check fails.
        const std::wstring got = box->text.substr(std::min(box->text.size(), rows[i].textStart.size()));
        CHECK_EQ(got.size(), rows[i].letters);
        CHECK(IsLetters(got));
    }
    // A fresh prefix holds no other Qualden.dll than the installed one.
    CHECK(varnick.HasModule(L"Qualden.dll"));
    CHECK_EQ(varnick.CloseAndWait(form), DWORD{0});
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: installed_varnick VARNICK_EXE\n", stderr);
        return 2;
    }
    installedVarnick = argv[1];
    return qualden_test::RunAll();
}

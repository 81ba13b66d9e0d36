// Drives the real Varnick.exe through its window only: layout, font, tab
// order, each button's box, the library's late loading, the error box, the
// end of the process. Run with "--dpi N" to insist on the system DPI.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "all_letters.h"
#include "box_texts.h"
#include "font_probe.h"
#include "gtest_support.h"
#include "icon_probe.h"
#include "message_box.h"
#include "owners.h"
#include "replacing_library.h"
#include "resource.h"
#include "running_varnick.h"

namespace {

using qualden_test::Buttons;
using qualden_test::RunningVarnick;
using qualden_test::WaitFor;
using qualden_test::WindowText;

constexpr DWORD kBoxTimeoutMs = 20000;

int wantedDpi = 0;  // from the command line; 0: whatever the system has

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// A 96-dpi pixel value at the system's DPI, rounded half away from zero.
int Scaled(int pixels96) { return MulDiv(pixels96, SystemDpi(), 96); }

struct ButtonRow {
    const wchar_t* caption;
    RECT rect96;  // left, top, right, bottom in client pixels at 96 dpi
};

const ButtonRow kButtonRows[] = {
    {L"消息框测试(VB)", {21, 12, 265, 46}},
    {L"消息框测试(API)", {21, 48, 265, 82}},
    {L"两数相加测试", {21, 84, 265, 118}},
    {L"返回指定长度随机字符串测试(LPSTR)", {21, 120, 265, 154}},
    {L"返回指定长度随机字符串测试(BSTR)", {21, 156, 265, 190}},
};

std::wstring VarnickPath() { return qualden_test::OwnFolder() + L"Varnick.exe"; }

HWND FocusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

// A box as the user saw it, with its icon told apart inside the program.
struct Seen : qualden_test::SeenBox {
    BoxIcon icon = BoxIcon::NoBox;
};

// Waits for the next box of `varnick`, reads it and its icon and dismisses it.
std::optional<Seen> DismissNextBox(RunningVarnick& varnick) {
    BoxIcon icon = BoxIcon::NoBox;
    const auto box = qualden_test::DismissNextBox(varnick.pid(), kBoxTimeoutMs, [&](HWND shown) {
        BoxIconProbe probe{shown, BoxIcon::NoBox};
        const std::wstring probeDll = qualden_test::OwnFolder() + L"varnick_icon_probe.dll";
        if (varnick.RunInside(probeDll, "ReadBoxIcon", &probe, sizeof probe)) icon = probe.icon;
    });
    if (!box) return std::nullopt;
    Seen seen;
    static_cast<qualden_test::SeenBox&>(seen) = *box;
    seen.icon = icon;
    return seen;
}

// Form1 of a Varnick just started, once it is shown; null, a failure at the
// caller's line, when it is not.
HWND ShownForm(RunningVarnick& varnick, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    EXPECT_TRUE(varnick.started());
    const HWND form = varnick.WaitForForm();
    EXPECT_TRUE(form != nullptr);
    return form;
}

// Checks whether the library is loaded in `varnick`, where its modules can
// be listed at all (see RunningVarnick::HasModule).
void ExpectLibraryLoaded(const RunningVarnick& varnick, bool expected, qualden_test::Where where = {}) {
    if constexpr (RunningVarnick::kListsModules) {
        const qualden_test::CalledFrom scope(where);
        EXPECT_EQ(varnick.HasModule(L"Qualden.dll"), expected);
    }
}

// Presses button `index` and returns the box it shows, dismissed.
std::optional<Seen> Press(RunningVarnick& varnick, HWND form, std::size_t index, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    const auto buttons = Buttons(form);
    if (index >= buttons.size()) return std::nullopt;
    PostMessageW(buttons[index], BM_CLICK, 0, 0);
    return DismissNextBox(varnick);
}

// Presses button `index` and checks the text of the box it shows.
void PressAndExpect(RunningVarnick& varnick, HWND form, std::size_t index, const std::wstring& text,
                    qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    const auto box = Press(varnick, form, index);
    EXPECT_TRUE(box.has_value());
    if (box) {
        EXPECT_EQ(box->text, text);
    }
}

// A folder of its own under the temporary folder holding a copy of Varnick.exe
// and, when given, a Qualden.dll copied from `library` in the build folder;
// removed again at the end.
class ScratchFolder {
public:
    ScratchFolder(const wchar_t* name, const wchar_t* library, bool withProgram = true) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + name + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        if (withProgram) Copy(VarnickPath(), L"Varnick.exe");
        if (library != nullptr) Copy(qualden_test::OwnFolder() + library, L"Qualden.dll");
    }
    ~ScratchFolder() {
        for (const auto& file : files_) DeleteFileW(file.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring Varnick() const { return folder_ + L"Varnick.exe"; }
    const std::wstring& Folder() const { return folder_; }
    bool Holds(const wchar_t* file) const {
        return GetFileAttributesW((folder_ + file).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // For files the program makes there.
    void WillHold(const wchar_t* file) { files_.push_back(folder_ + file); }

    void Copy(const std::wstring& from, const wchar_t* as) {
        const std::wstring to = folder_ + as;
        EXPECT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE));
        files_.push_back(to);
    }

private:
    std::wstring folder_;
    std::vector<std::wstring> files_;
};

TEST(VarnickWindow, RunsAtTheWantedDpi) {
    if (wantedDpi != 0) {
        EXPECT_EQ(SystemDpi(), wantedDpi);
    }
}

TEST(VarnickWindow, CarriesItsIconVersionAndDpiAwareness) {
    const qualden::unique_hmodule image(LoadLibraryExW(VarnickPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const HMODULE exe = image.get();
    EXPECT_TRUE(exe != nullptr);
    if (exe == nullptr) return;
    HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(IDI_VARNICK), RT_GROUP_ICON);
    EXPECT_TRUE(group != nullptr);
    if (group != nullptr) {
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
        WORD count = 0;
        std::memcpy(&count, bytes + 4, 2);
        EXPECT_EQ(count, WORD{3});
        struct Wanted {
            int size, colours, bits;
        } const wanted[] = {{32, 2, 1}, {32, 16, 4}, {16, 16, 4}};
        for (int i = 0; i < count && i < 3; ++i) {
            qualden_test::Context row("icon image ", i);
            const BYTE* entry = bytes + 6 + 14 * i;  // GRPICONDIRENTRY
            WORD bits = 0;
            std::memcpy(&bits, entry + 6, 2);
            EXPECT_EQ(int{entry[0]}, wanted[i].size);
            EXPECT_EQ(int{entry[1]}, wanted[i].size);
            EXPECT_EQ(int{entry[2]}, wanted[i].colours);
            EXPECT_EQ(int{bits}, wanted[i].bits);
        }
    }
    // Without the DPI-aware declaration the system would scale the window as a
    // bitmap instead of the program laying it out at the real DPI.
    HRSRC manifest = FindResourceW(exe, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    EXPECT_TRUE(manifest != nullptr);
    if (manifest != nullptr) {
        const std::string text(static_cast<const char*>(LockResource(LoadResource(exe, manifest))),
                               SizeofResource(exe, manifest));
        const std::size_t aware = text.find("<dpiAware");
        EXPECT_TRUE(aware != std::string::npos && text.find(">true</dpiAware>", aware) != std::string::npos);
    }

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(VarnickPath().c_str(), &ignored);
    std::vector<BYTE> info(size);
    EXPECT_TRUE(size != 0 && GetFileVersionInfoW(VarnickPath().c_str(), 0, size, info.data()));
    void* value = nullptr;
    UINT length = 0;
    EXPECT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404B0\\FileVersion", &value, &length));
    if (value != nullptr) {
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), std::wstring(L"1.00"));
    }
}

TEST(VarnickWindow, ShowsForm1WithItsButtonsFontAndTabOrder) {
    RunningVarnick varnick(VarnickPath());
    const HWND form = ShownForm(varnick);
    if (form == nullptr) return;

    const LONG frame = GetWindowLongW(form, GWL_STYLE);
    EXPECT_EQ(frame & WS_OVERLAPPEDWINDOW, LONG{WS_OVERLAPPEDWINDOW});
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, LONG{Scaled(284)});
    EXPECT_EQ(client.bottom, LONG{Scaled(197)});

    const auto buttons = Buttons(form);
    EXPECT_EQ(buttons.size(), std::size_t{5});
    FontProbe probe{};
    for (std::size_t i = 0; i < buttons.size() && i < 5; ++i) {
        qualden_test::Context row("Command", i + 1);
        probe.buttons[i] = buttons[i];
        wchar_t className[32] = {};
        GetClassNameW(buttons[i], className, 32);
        EXPECT_EQ(std::wstring(className), std::wstring(L"Button"));
        EXPECT_EQ(WindowText(buttons[i]), std::wstring(kButtonRows[i].caption));
        const LONG style = GetWindowLongW(buttons[i], GWL_STYLE);
        EXPECT_EQ(style & 0x0F, LONG{BS_PUSHBUTTON});
        EXPECT_TRUE((style & WS_TABSTOP) != 0);
        RECT rect{};
        GetWindowRect(buttons[i], &rect);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
        const RECT& want = kButtonRows[i].rect96;
        EXPECT_EQ(rect.left, LONG{Scaled(want.left)});
        EXPECT_EQ(rect.top, LONG{Scaled(want.top)});
        EXPECT_EQ(rect.right - rect.left, LONG{Scaled(want.right - want.left)});
        EXPECT_EQ(rect.bottom - rect.top, LONG{Scaled(want.bottom - want.top)});
    }

    // Tab walks the buttons in order and wraps round.
    // The window may be shown a moment before its first button takes the focus.
    HWND first = buttons.empty() ? nullptr : buttons[0];
    EXPECT_TRUE(WaitFor([&] { return FocusOf(varnick.threadId()) == first; }, 5000));
    EXPECT_EQ(FocusOf(varnick.threadId()), first);
    for (std::size_t step = 1; step <= buttons.size(); ++step) {
        qualden_test::Context row("Tab press ", step);
        HWND want = buttons[step % buttons.size()];
        PostMessageW(FocusOf(varnick.threadId()), WM_KEYDOWN, VK_TAB, 0);
        PostMessageW(FocusOf(varnick.threadId()), WM_KEYUP, VK_TAB, 0xC0000000);
        EXPECT_TRUE(WaitFor([&] { return FocusOf(varnick.threadId()) == want; }, 5000));
        EXPECT_EQ(FocusOf(varnick.threadId()), want);
    }

    ExpectLibraryLoaded(varnick, false);

    EXPECT_TRUE(varnick.RunInside(qualden_test::OwnFolder() + L"varnick_font_probe.dll", "ReadButtonFonts", &probe,
                                  sizeof probe));
    for (int i = 0; i < kProbedButtons; ++i) {
        qualden_test::Context row("font of Command", i + 1);
        const LOGFONTW& font = probe.fonts[i];
        EXPECT_TRUE(probe.read[i]);
        EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(L"宋体"));
        EXPECT_EQ(font.lfHeight, LONG{-Scaled(12)});
        EXPECT_EQ(font.lfWeight, LONG{400});
        EXPECT_EQ(int{font.lfCharSet}, 134);
        EXPECT_TRUE(!font.lfItalic && !font.lfUnderline && !font.lfStrikeOut);
    }

    // The title bar and the task switcher show the program's own icon, not the default one.
    FormIconProbe icons{form, FALSE, FALSE, TRUE};
    EXPECT_TRUE(varnick.RunInside(qualden_test::OwnFolder() + L"varnick_icon_probe.dll", "ReadFormIcons", &icons,
                                  sizeof icons));
    EXPECT_TRUE(icons.bigIsProgram);
    EXPECT_TRUE(icons.smallIsProgram);
    EXPECT_TRUE(!icons.bigIsDefault);

    // Closed without a press: the library was never loaded.
    ExpectLibraryLoaded(varnick, false);
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

// Space on the focused button does what a click does. Each button is reached
// with Tab in a fresh window, so that every press starts from a window no box
// has been shown over; keeping the focus across a box is the next test's.
TEST(VarnickWindow, EachButtonAnswersSpaceAsItAnswersAClick) {
    const struct {
        const wchar_t* caption;
        const wchar_t* textStart;
    } rows[] = {
        {BOX_LIBRARY_CAPTION, BOX_PASSED_IN_TEXT},     {BOX_LIBRARY_CAPTION, BOX_API_TEXT},
        {BOX_PROGRAM_CAPTION, BOX_SUM_TEXT},           {BOX_PROGRAM_CAPTION, BOX_LENGTH_LABEL L"20"},
        {BOX_PROGRAM_CAPTION, BOX_LENGTH_LABEL L"40"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        qualden_test::Context context("Space on Command", i + 1);
        RunningVarnick varnick(VarnickPath());
        const HWND form = ShownForm(varnick);
        if (form == nullptr) continue;
        const auto buttons = Buttons(form);
        EXPECT_EQ(buttons.size(), std::size(rows));
        if (buttons.size() != std::size(rows)) continue;
        EXPECT_TRUE(WaitFor([&] { return FocusOf(varnick.threadId()) == buttons[0]; }, 5000));
        for (std::size_t step = 1; step <= i; ++step) {
            PostMessageW(buttons[step - 1], WM_KEYDOWN, VK_TAB, 0x000F0001);
            PostMessageW(buttons[step - 1], WM_KEYUP, VK_TAB, 0xC00F0001);
            EXPECT_TRUE(WaitFor([&] { return FocusOf(varnick.threadId()) == buttons[step]; }, 5000));
        }
        const HWND focused = FocusOf(varnick.threadId());
        EXPECT_EQ(focused, buttons[i]);
        PostMessageW(focused, WM_KEYDOWN, VK_SPACE, 0x00390001);
        PostMessageW(focused, WM_KEYUP, VK_SPACE, 0xC0390001);
        const auto box = DismissNextBox(varnick);
        EXPECT_TRUE(box.has_value());
        if (box) {
            EXPECT_EQ(box->caption, std::wstring(rows[i].caption));
            EXPECT_EQ(box->text.substr(0, std::wcslen(rows[i].textStart)), std::wstring(rows[i].textStart));
        }
        EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
    }
}

// When a box closes and Form1 is active again, the focus is back on the
// button that showed it, so that a second Space shows the box again and Tab
// goes on from there. Wine without a window manager activates no window once
// an ownerless box is gone, and now and then not the owner of an owned one:
// the test activates Form1 then, as a desktop would.
TEST(VarnickWindow, EachButtonKeepsTheFocusAcrossItsBox) {
    RunningVarnick varnick(VarnickPath());
    HWND form = varnick.WaitForForm();
    EXPECT_TRUE(form != nullptr);
    if (form == nullptr) return;
    const auto buttons = Buttons(form);
    EXPECT_EQ(buttons.size(), std::size(kButtonRows));
    if (buttons.size() != std::size(kButtonRows)) return;
    const auto focusIs = [&](HWND want) { return WaitFor([&] { return FocusOf(varnick.threadId()) == want; }, 5000); };
    EXPECT_TRUE(focusIs(buttons[0]));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) {
            const HWND focused = FocusOf(varnick.threadId());
            PostMessageW(focused, WM_KEYDOWN, VK_TAB, 0x000F0001);
            PostMessageW(focused, WM_KEYUP, VK_TAB, 0xC00F0001);
            EXPECT_TRUE(focusIs(buttons[i]));
        }
        for (int press = 1; press <= 2; ++press) {
            qualden_test::Context context("Command", i + 1, ", Space ", press);
            // The keys go where the keyboard is: a lost focus shows no box.
            const HWND focused = FocusOf(varnick.threadId());
            PostMessageW(focused, WM_KEYDOWN, VK_SPACE, 0x00390001);
            PostMessageW(focused, WM_KEYUP, VK_SPACE, 0xC0390001);
            const auto box = qualden_test::DismissNextBox(varnick.pid(), kBoxTimeoutMs);
            EXPECT_TRUE(box.has_value());
            if (!box) continue;
            if (GetForegroundWindow() != form) SetForegroundWindow(form);
            EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == form; }, 5000));
            EXPECT_TRUE(focusIs(buttons[i]));
            EXPECT_EQ(FocusOf(varnick.threadId()), buttons[i]);
        }
    }
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

TEST(VarnickWindow, EachButtonShowsItsBoxAndTheLibraryLoadsOnTheFirstPress) {
    RunningVarnick varnick(VarnickPath());
    const HWND form = ShownForm(varnick);
    if (form == nullptr) return;
    ExpectLibraryLoaded(varnick, false);

    struct BoxRow {
        std::size_t button;
        const wchar_t* caption;
        std::wstring textStart;  // whole text, unless letters follow
        std::size_t letters;
        BoxIcon icon;
        bool ownedByForm;
    };
    const BoxRow rows[] = {
        {0, BOX_LIBRARY_CAPTION, BOX_PASSED_IN_TEXT, 0, BoxIcon::Information, false},
        {1, BOX_LIBRARY_CAPTION, BOX_API_TEXT, 0, BoxIcon::None, false},
        {2, BOX_PROGRAM_CAPTION, BOX_SUM_TEXT, 0, BoxIcon::None, true},
        {3, BOX_PROGRAM_CAPTION, BOX_RETURNED_HEAD(L"20", BOX_LPSTR_LABEL), 20, BoxIcon::None, true},
        {4, BOX_PROGRAM_CAPTION, BOX_RETURNED_HEAD(L"40", BOX_BSTR_LABEL), 40, BoxIcon::None, true},
    };
    std::vector<std::pair<std::size_t, std::wstring>> letters;  // button, letters its box showed
    for (int round = 0; round < 2; ++round) {
        for (const auto& row : rows) {
            qualden_test::Context context("round ", round, ", Command", row.button + 1);
            const auto box = Press(varnick, form, row.button);
            EXPECT_TRUE(box.has_value());
            if (!box) continue;
            EXPECT_EQ(box->caption, std::wstring(row.caption));
            EXPECT_EQ(box->hasIcon, row.icon != BoxIcon::None);
            EXPECT_EQ(static_cast<int>(box->icon), static_cast<int>(row.icon));
            EXPECT_EQ(box->buttons.size(), std::size_t{1});
            if (row.ownedByForm) {
                EXPECT_EQ(box->owner, form);
            }
            if (row.letters == 0) {
                EXPECT_EQ(box->text, row.textStart);
                continue;
            }
            // The box ends its text at the first zero character, so the two
            // zeros after the LPSTR letters do not show.
            EXPECT_EQ(box->text.substr(0, row.textStart.size()), row.textStart);
            const std::wstring got = box->text.substr(std::min(box->text.size(), row.textStart.size()));
            EXPECT_EQ(got.size(), row.letters);
            EXPECT_TRUE(qualden_test::AllLetters(got));
            letters.emplace_back(row.button, got);
        }
        ExpectLibraryLoaded(varnick, true);
        EXPECT_TRUE(IsWindow(form));
    }
    // Only the same button's letters, being as many, could come out alike.
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (std::size_t j = i + 1; j < letters.size(); ++j) {
            if (letters[i].first != letters[j].first) continue;
            qualden_test::Context context("letters of box ", i, " and ", j);
            EXPECT_TRUE(letters[i].second != letters[j].second);
        }
    }
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

// One press and the box it must bring: an error box with exactly `text`, or
// the action's own box, whose text starts with `text`.
struct PressRow {
    std::size_t button;
    std::wstring text;
    bool error;
};

// Starts the Varnick in `folder` and presses the rows' buttons in turn, twice
// round: every box is Varnick's own, owned by Form1, an error box has the
// error icon and comes alone, and the window outlives every error.
void CheckPresses(const ScratchFolder& folder, const std::vector<PressRow>& rows, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    RunningVarnick varnick(folder.Varnick());
    const HWND form = ShownForm(varnick);
    if (form == nullptr) return;
    for (int round = 1; round <= 2; ++round) {
        for (const auto& row : rows) {
            qualden_test::Context context("round ", round, ", Command", row.button + 1);
            const auto box = Press(varnick, form, row.button);
            EXPECT_TRUE(box.has_value());
            if (!box) continue;
            EXPECT_EQ(box->caption, std::wstring(BOX_PROGRAM_CAPTION));
            EXPECT_EQ(box->hasIcon, row.error);
            EXPECT_EQ(static_cast<int>(box->icon), static_cast<int>(row.error ? BoxIcon::Error : BoxIcon::None));
            EXPECT_EQ(box->owner, form);
            EXPECT_TRUE(IsWindow(form));
            if (!row.error) {
                EXPECT_EQ(box->text.substr(0, row.text.size()), row.text);
                continue;
            }
            EXPECT_EQ(box->text, row.text);
            // An error box comes alone.
            EXPECT_TRUE(!WaitFor([&] { return FindBoxOf(varnick.pid()) != nullptr; }, 300));
        }
    }
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

TEST(VarnickWindow, WithoutTheLibraryEveryPressShowsTheErrorBox) {
    ScratchFolder folder(L"varnick_without_library", nullptr);
    const std::wstring text = L"无法加载 Qualden.dll(系统错误 126)。";
    CheckPresses(folder, {{0, text, true}, {1, text, true}, {2, text, true}, {3, text, true}, {4, text, true}});
}

TEST(VarnickWindow, MissingExportsAndLibraryExceptionsShowTheErrorBox) {
    ScratchFolder folder(L"varnick_with_stub_library", L"stub_library\\Qualden.dll");
    CheckPresses(folder, {
                             {0, L"在 Qualden.dll 中找不到函数 TestMsgboxVB(系统错误 127)。", true},
                             {1, L"在 Qualden.dll 中找不到函数 TestMsgbox(系统错误 127)。", true},
                             {2, L"Qualden.dll 报告错误:溢出(0xE0AD0001)。", true},
                             {4, L"Qualden.dll 报告错误:下标越界(0xE0AD0002)。", true},
                         });
}

TEST(VarnickWindow, ALibraryLackingOneExportFailsOnlyItsButton) {
    ScratchFolder folder(L"varnick_lacking_export", L"lacking_export\\Qualden.dll");
    folder.Copy(qualden_test::OwnFolder() + L"Qualden.dll", L"QualdenReal.dll");
    CheckPresses(folder, {
                             {3, L"在 Qualden.dll 中找不到函数 TestReturnByte(系统错误 127)。", true},
                             {2, BOX_SUM_TEXT, false},
                             {4, BOX_LENGTH_LABEL L"40", false},
                         });
}

// A failed binding keeps nothing: once the library is there, the same button works.
TEST(VarnickWindow, AFailedBindingIsTriedAgainOnTheNextPress) {
    ScratchFolder folder(L"varnick_library_arrives", nullptr);
    RunningVarnick varnick(folder.Varnick());
    const HWND form = ShownForm(varnick);
    if (form == nullptr) return;
    PressAndExpect(varnick, form, 2, L"无法加载 Qualden.dll(系统错误 126)。");
    folder.Copy(qualden_test::OwnFolder() + L"Qualden.dll", L"Qualden.dll");
    PressAndExpect(varnick, form, 2, BOX_SUM_TEXT);
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

// A Qualden.dll in the working directory only is never loaded: the press
// shows the load-error box, the planted file never runs, and once a copy
// sits beside the program that one is used.
TEST(VarnickWindow, ALibraryPlantedInTheWorkingDirectoryIsNeverLoaded) {
    ScratchFolder program(L"varnick_beside_nothing", nullptr);
    ScratchFolder working(L"varnick_planted_working_dir", L"planted_library\\Qualden.dll", false);
    working.WillHold(L"planted_ran");
    RunningVarnick varnick(program.Varnick(), working.Folder());
    const HWND form = ShownForm(varnick);
    if (form == nullptr) return;
    PressAndExpect(varnick, form, 2, L"无法加载 Qualden.dll(系统错误 126)。");
    ExpectLibraryLoaded(varnick, false);
    EXPECT_TRUE(!working.Holds(L"planted_ran"));

    program.Copy(qualden_test::OwnFolder() + L"Qualden.dll", L"Qualden.dll");
    PressAndExpect(varnick, form, 2, BOX_SUM_TEXT);
    EXPECT_TRUE(!working.Holds(L"planted_ran"));
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

// A library that replaces the string it gets by reference: the program shows
// the replacement's letters, frees the replacement once and never frees the
// old string again; a null left in its place reads as an empty string.
TEST(VarnickWindow, AStringReplacedByTheLibraryIsShownAndFreedOnce) {
    ScratchFolder folder(L"varnick_with_replacing_library", L"replacing_library\\Qualden.dll");
    RunningVarnick varnick(folder.Varnick());
    const HWND form = ShownForm(varnick);
    if (form == nullptr) return;
    const std::wstring letters(std::begin(kReplacementLetters), std::end(kReplacementLetters) - 1);
    for (LONG press = 1; press <= kReplacingCalls + 1; ++press) {
        qualden_test::Context context("press ", press);
        const bool replaced = press <= kReplacingCalls;
        const auto box = Press(varnick, form, 4);
        EXPECT_TRUE(box.has_value());
        if (box) {
            EXPECT_EQ(box->text, BOX_RETURNED_HEAD(L"40", BOX_BSTR_LABEL) + (replaced ? letters : L""));
        }
        FreeCounts counts{};
        EXPECT_TRUE(varnick.RunInside(folder.Folder() + L"Qualden.dll", "ReadFrees", &counts, sizeof counts));
        EXPECT_EQ(counts.calls, press);
        EXPECT_EQ(counts.oldFreedAfter, LONG{0});
        EXPECT_EQ(counts.newFreed, std::min(press, kReplacingCalls));
    }
    EXPECT_EQ(varnick.CloseAndWait(form), DWORD{0});
}

}  // namespace

int main(int argc, char** argv) {
    SetProcessDPIAware();  // so that sizes read from outside are real pixels
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--dpi") == 0) wantedDpi = std::atoi(argv[i + 1]);
    }
    return qualden_test::RunTests(argc, argv);
}

// The demonstration that the run command gives where there is no display:
// starts Varnick, presses each button, prints what each box says, dismisses
// it, then presses a button of a copy that has no library beside it. Saves
// pictures of Form1 (form1.bmp), of each box (box1.bmp to box5.bmp) and of
// the error box (missing_library.bmp) in OUTPUT_FOLDER.
//   varnick_demo OUTPUT_FOLDER

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "message_box.h"
#include "running_varnick.h"

namespace {

using qualden_test::RunningVarnick;

void Print(const std::wstring& text) {
    std::string bytes(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    std::fputs(bytes.c_str(), stdout);
    std::fflush(stdout);
}

// Copies what the screen shows of `window` into a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::wstring& path) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    const bool read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) != 0;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    return std::fclose(out) == 0;
}

// Whether `window` or one of its children still has something to paint.
bool PaintPending(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) return true;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetUpdateRect(child, nullptr, FALSE)) return true;
    }
    return false;
}

// Repaints `window`, another thread's, and waits until it has painted all of
// it: a loaded machine can take longer than any fixed pause.
void RepaintAndWait(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    qualden_test::WaitFor([&] { return !PaintPending(window); }, 10000);
    Sleep(300);
}

// Presses `button` of the running `varnick`, prints what its box says,
// saves a picture of the box as `path` and dismisses it.
bool PressAndSave(const RunningVarnick& varnick, HWND button, const std::wstring& path) {
    Print(L"\"" + qualden_test::WindowText(button) + L"\"\n");
    PostMessageW(button, BM_CLICK, 0, 0);
    bool saved = false;
    const auto seen = qualden_test::DismissNextBox(varnick.pid(), 20000, [&](HWND box) {
        RepaintAndWait(box);
        saved = SaveScreenshot(box, path);
    });
    if (!seen) {
        Print(L"  no box appeared\n");
        return false;
    }
    Print(L"  caption: " + seen->caption + L"\n  text:    " + seen->text + L"\n");
    return saved;
}

// Form1 of the program at `exePath`, pictured; then the boxes of `buttons`
// (indexes into Form1's buttons), each saved as the matching name.
bool Demonstrate(const std::wstring& exePath, const std::wstring& folder, const std::vector<std::size_t>& buttons,
                 const std::vector<std::wstring>& names, bool pictureForm) {
    RunningVarnick varnick(exePath);
    HWND form = varnick.WaitForForm();
    if (form == nullptr) {
        std::fputs("Varnick's window did not appear\n", stderr);
        return false;
    }
    RepaintAndWait(form);
    bool saved = !pictureForm || SaveScreenshot(form, folder + L"form1.bmp");
    const auto all = qualden_test::Buttons(form);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] >= all.size()) return false;
        Print(L"Command" + std::to_wstring(buttons[i] + 1) + L" ");
        saved = PressAndSave(varnick, all[buttons[i]], folder + names[i]) && saved;
    }
    const DWORD exitCode = varnick.CloseAndWait(form);
    Print(L"Form1 closed, Varnick ended with exit code " + std::to_wstring(exitCode) + L"\n");
    return saved && exitCode == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fputs("usage: varnick_demo OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const std::wstring folder = std::wstring(argv[1]) + L"\\";
    bool ok = Demonstrate(qualden_test::OwnFolder() + L"Varnick.exe", folder, {0, 1, 2, 3, 4},
                          {L"box1.bmp", L"box2.bmp", L"box3.bmp", L"box4.bmp", L"box5.bmp"}, true);

    // A copy of the program alone in a folder of its own: its first press
    // cannot load the library.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring alone = std::wstring(temp) + L"varnick_demo_alone\\";
    CreateDirectoryW(alone.c_str(), nullptr);
    const std::wstring copy = alone + L"Varnick.exe";
    if (CopyFileW((qualden_test::OwnFolder() + L"Varnick.exe").c_str(), copy.c_str(), FALSE)) {
        Print(L"Without Qualden.dll: ");
        ok = Demonstrate(copy, folder, {2}, {L"missing_library.bmp"}, false) && ok;
    } else {
        ok = false;
    }
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(alone.c_str());
    return ok ? 0 : 1;
}

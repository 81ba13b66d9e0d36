// The demonstration that the run command gives where there is no display:
// starts Varnick, presses each button, prints what each box says, dismisses
// it, and saves pictures of the window and of one box as BMP files.
//   varnick_demo OUTPUT_FOLDER

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "message_box.h"
#include "running_varnick.h"

namespace {

using varnick_test::RunningVarnick;
using varnick_test::WaitFor;

// Converts to UTF-8 in two passes, the first only measuring. The length -1 makes both count the
// terminator, so `bytes` ends in a zero that fputs stops at. The flush lets each line out as its
// step happens.
void Print(const std::wstring& text) {
    std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                                                   nullptr)),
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
    // The source is the screen, not the window's own drawing, so anything lying over the window is
    // in the picture too.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GetDIBits needs a bitmap that is not selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height means rows stored bottom-up, the usual order in a BMP file.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // BMP rows are padded to a multiple of 4 bytes: a width of 101 needs 303 and takes 304.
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
    // The pixels follow the two headers directly, at 14 + 40 = 54, as 24-bit images need no colour
    // table.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    return std::fclose(out) == 0;
}

}  // namespace

// Returns 2 for wrong usage, and 1 when the window is missing, a picture fails or Varnick ends
// with a nonzero code.
int wmain(int argc, wchar_t** argv) {
    // Binary mode keeps "\n" as it is and the UTF-8 bytes unchanged.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fputs("usage: varnick_demo OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const std::wstring folder = std::wstring(argv[1]) + L"\\";
    RunningVarnick varnick(varnick_test::OwnFolder() + L"Varnick.exe");
    HWND form = varnick.WaitForForm();
    if (form == nullptr) {
        std::fputs("Varnick's window did not appear\n", stderr);
        return 1;
    }
    // Let the first paint finish before the picture is taken.
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(500);
    bool saved = SaveScreenshot(form, folder + L"form1.bmp");

    const auto buttons = varnick_test::Buttons(form);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Print(L"Command" + std::to_wstring(i + 1) + L" \"" + varnick_test::WindowText(buttons[i]) + L"\"\n");
        // Posted, not sent: a sent click would return only after its handler, which waits on the
        // box that this loop has yet to dismiss.
        PostMessageW(buttons[i], BM_CLICK, 0, 0);
        HWND box = nullptr;
        if (!WaitFor([&] { return (box = wine_test::FindBox(varnick.pid())) != nullptr; })) {
            Print(L"  no box appeared\n");
            continue;
        }
        Sleep(300);
        // The fifth button's box is the one pictured. `saved` stands last so that the picture is
        // taken even if the first one failed, and that failure is kept.
        if (i == 4) saved = SaveScreenshot(box, folder + L"box.bmp") && saved;
        const wine_test::SeenBox seen = wine_test::ReadBox(box);
        Print(L"  caption: " + seen.caption + L"\n  text:    " + seen.text + L"\n");
        wine_test::PressOk(box);
        // The old box must be gone before the next click, or FindBox could return it again.
        WaitFor([&] { return !IsWindow(box); });
    }
    const DWORD exitCode = varnick.CloseAndWait(form);
    Print(L"Form1 closed, Varnick ended with exit code " + std::to_wstring(exitCode) + L"\n");
    return saved && exitCode == 0 ? 0 : 1;
}

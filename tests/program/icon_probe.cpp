// Loaded into a running Varnick by the window test: reads the icon of a
// message box and the icons of Form1's window, and compares them with the
// system's icons and the program's own resource, which only code inside that
// process can do.

#include <vector>

#include <windows.h>

#include "box_search.h"
#include "icon_probe.h"

namespace {

// The icon drawn at `size` on black and on white, as 32-bit pixels: two icons
// alike in both are the same picture and mask.
std::vector<DWORD> Pixels(HICON icon, int size) {
    std::vector<DWORD> pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        DeleteDC(dc);
        return pixels;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, size, size};
    for (int background : {BLACK_BRUSH, WHITE_BRUSH}) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(background)));
        DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        GdiFlush();
        const auto* drawn = static_cast<const DWORD*>(bits);
        pixels.insert(pixels.end(), drawn, drawn + size * size);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

bool SamePicture(HICON a, HICON b, int size) {
    if (a == nullptr || b == nullptr) return false;
    const auto first = Pixels(a, size);
    return !first.empty() && first == Pixels(b, size);
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI ReadBoxIcon(void* parameter) {
    auto* probe = static_cast<BoxIconProbe*>(parameter);
    if (!IsWindow(probe->box)) {
        probe->icon = BoxIcon::NoBox;
        return 1;
    }
    const auto shown = reinterpret_cast<HICON>(SendDlgItemMessageW(probe->box, BOX_ICON_ID, STM_GETICON, 0, 0));
    const struct {
        const wchar_t* id;
        BoxIcon icon;
    } system[] = {
        {IDI_INFORMATION, BoxIcon::Information},
        {IDI_ERROR, BoxIcon::Error},
        {IDI_WARNING, BoxIcon::Warning},
        {IDI_QUESTION, BoxIcon::Question},
    };
    probe->icon = shown == nullptr ? BoxIcon::None : BoxIcon::Other;
    const int size = GetSystemMetrics(SM_CXICON);
    for (const auto& row : system) {
        HICON icon = LoadIconW(nullptr, row.id);
        if (shown != nullptr && (shown == icon || SamePicture(shown, icon, size))) {
            probe->icon = row.icon;
            break;
        }
    }
    return 1;
}

extern "C" __declspec(dllexport) DWORD WINAPI ReadFormIcons(void* parameter) {
    auto* probe = static_cast<FormIconProbe*>(parameter);
    HINSTANCE program = GetModuleHandleW(nullptr);
    // What the window shows: an icon set on it, else its class's.
    auto shown = [&](WPARAM which, int classIndex) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(probe->form, WM_GETICON, which, 0));
        if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(probe->form, classIndex));
        return icon;
    };
    const HICON big = shown(ICON_BIG, GCLP_HICON);
    const HICON small = shown(ICON_SMALL, GCLP_HICONSM);
    const int bigSize = GetSystemMetrics(SM_CXICON);
    const int smallSize = GetSystemMetrics(SM_CXSMICON);

    HICON programBig = LoadIconW(program, MAKEINTRESOURCEW(1));
    probe->bigIsProgram = programBig != nullptr && (big == programBig || SamePicture(big, programBig, bigSize));
    probe->bigIsDefault = big != nullptr && SamePicture(big, LoadIconW(nullptr, IDI_APPLICATION), bigSize);
    auto programSmall =
        static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, smallSize, smallSize, 0));
    probe->smallIsProgram =
        small != nullptr && IconWidth(small) == smallSize && SamePicture(small, programSmall, smallSize);
    if (programSmall) DestroyIcon(programSmall);
    return 1;
}

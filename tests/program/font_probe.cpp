// Loaded into a running Varnick by the window test: reads back the font each
// button was given, which only code inside that process can do.

#include <windows.h>

#include "font_probe.h"

extern "C" __declspec(dllexport) DWORD WINAPI ReadButtonFonts(void* parameter) {
    auto* probe = static_cast<FontProbe*>(parameter);
    for (int i = 0; i < kProbedButtons; ++i) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(probe->buttons[i], WM_GETFONT, 0, 0));
        probe->read[i] = font != nullptr && GetObjectW(font, sizeof probe->fonts[i], &probe->fonts[i]) != 0;
    }
    return 1;
}

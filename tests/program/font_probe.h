#pragma once
// What the window test hands the font probe inside Varnick, and gets back.

#include <windows.h>

inline constexpr int kProbedButtons = 5;

struct FontProbe {
    HWND buttons[kProbedButtons];    // in
    LOGFONTW fonts[kProbedButtons];  // out
    BOOL read[kProbedButtons];       // out: the button had a font and it was read
};

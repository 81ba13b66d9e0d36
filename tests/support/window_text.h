#pragma once
// What a person reads on a window, and waiting for the screen to change.

#include <string>

#include <windows.h>

namespace qualden_test {

// The window's text (a caption, a control's label), whatever its length.
inline std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// Polls `condition` every 20 ms until it holds or `timeoutMs` has passed.
template <class Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

}  // namespace qualden_test

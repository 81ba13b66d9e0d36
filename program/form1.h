#pragma once
// The program's one window: five push buttons, laid out in twips and scaled
// to the window's DPI, each running its action when clicked.

#include <array>

#include <windows.h>

#include "form_layout.h"
#include "owners.h"

namespace varnick {

class Form1 {
public:
    Form1() = default;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Creates and shows the window; false when the system refused.
    bool Create(HINSTANCE instance, int showCommand);
    HWND window() const noexcept { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateButtons(HINSTANCE instance, int dpi);

    HWND window_ = nullptr;
    qualden::unique_hfont font_;
    std::array<HWND, kButtons.size()> buttons_{};
    HWND lastFocus_ = nullptr;  // the button to give the focus back to on activation
};

}  // namespace varnick

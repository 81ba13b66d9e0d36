#pragma once
// A visible top-level window of the test thread, made its active window, the
// way a caller's form is active when it calls the library.

#include <windows.h>

namespace qualden_test {

class OwnerWindow {
public:
    OwnerWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        classAtom_ = RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, kClassName, L"caller", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        SetForegroundWindow(window_);
        SetActiveWindow(window_);
        Pump();
    }
    ~OwnerWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
        if (classAtom_ != 0) UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        Pump();
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND get() const noexcept { return window_; }

private:
    static constexpr const wchar_t* kClassName = L"QualdenTestCaller";

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    ATOM classAtom_ = 0;
    HWND window_ = nullptr;
};

}  // namespace qualden_test

/*
 * Creates the main window with its push buttons and handles its messages. Create registers the
 * class, makes the window hidden, sizes it once its DPI can be asked, adds the buttons and only
 * then shows it. WindowProc finds the Form1 object through the window's user data, and
 * HandleMessage turns a click into an action from kButtons. The window keeps a bare pointer to the
 * object, so the object must outlive it.
 */
#include "form1.h"

#include <cwchar>

#include "button_actions.h"
#include "resource.h"
#include "twips.h"

namespace varnick {
namespace {

constexpr const wchar_t* kClassName = L"VarnickForm1";
// Used both to create the window and to compute its frame; the two must agree or the client area
// comes out the wrong size.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// GetDpiForWindow is newer than the oldest system the program runs on.
int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once, on the first call; a null result is kept too, and later calls then go
    // straight to the screen's DPI.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

HFONT CreateButtonFont(int dpi) {
    LOGFONTW font{};
    // A negative height asks for character height rather than cell height: 9 points at 96 dpi give
    // -12.
    font.lfHeight = -PointsToPixels(kButtonFontPoints, dpi);
    font.lfWeight = kButtonFontWeight;
    font.lfCharSet = static_cast<BYTE>(kButtonFontCharset);
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // The structure starts zeroed and the last element is never written, so the name stays
    // terminated.
    wcsncpy(font.lfFaceName, kButtonFontFace, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

}  // namespace

bool Form1::Create(HINSTANCE instance, int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VARNICK));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VARNICK), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour is given as a class brush by its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) return false;

    // Passes this object to WindowProc, which stores the handle in window_ before the call
    // returns, so the result is only tested for null.
    if (CreateWindowExW(kExStyle, kClassName, kFormCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, instance, this) == nullptr) {
        return false;
    }
    const int dpi = WindowDpi(window_);
    // At 96 dpi the client area is 284 by 197 pixels. AdjustWindowRectEx then moves the edges
    // outward, left and top below zero, which is why the size is taken from differences.
    RECT frame{0, 0, TwipsToPixels(kClientWidthTwips, dpi), TwipsToPixels(kClientHeightTwips, dpi)};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!CreateButtons(instance, dpi)) return false;
    ShowWindow(window_, showCommand);
    // Comes after ShowWindow, since default handling of activation puts the focus on the form
    // itself.
    SetFocus(buttons_[0]);
    return true;
}

bool Form1::CreateButtons(HINSTANCE instance, int dpi) {
    // WM_SETFONT does not hand over ownership, so font_ must keep the font for as long as the
    // buttons use it.
    font_.reset(CreateButtonFont(dpi));
    // Created in tab order: the dialog keys follow the order of the children.
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const TwipsRect& r = kButtons[i].rect;
        // For a child window the menu argument carries the control id, which comes back in the low
        // word of WM_COMMAND.
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtons[i].id));
        buttons_[i] = CreateWindowExW(0, L"BUTTON", kButtons[i].caption, kButtonStyle, TwipsToPixels(r.left, dpi),
                                      TwipsToPixels(r.top, dpi), TwipsToPixels(r.width, dpi),
                                      TwipsToPixels(r.height, dpi), window_, id, instance, nullptr);
        if (buttons_[i] == nullptr) return false;
        SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    return true;
}

LRESULT CALLBACK Form1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Must be set before HandleMessage runs, because that passes window_ to DefWindowProcW.
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, have no object yet.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            if (HIWORD(wParam) != BN_CLICKED) break;
            for (const ButtonLayout& button : kButtons) {
                if (button.id == LOWORD(wParam)) {
                    RunButtonAction(button.action, window_);
                    return 0;
                }
            }
            break;
        }
        // As a dialog does: the button that had the focus when a box took it
        // gets it back, so that Space and Tab go on where they were.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                // IsChild is false for the form itself, so a remembered button is not replaced by
                // the form.
                if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
            } else if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
                SetFocus(lastFocus_);
                // Skips DefWindowProcW, which would move the focus from the button to the form.
                return 0;
            }
            break;
        case WM_DESTROY:
            // Posts WM_QUIT, on which a GetMessageW loop ends.
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace varnick

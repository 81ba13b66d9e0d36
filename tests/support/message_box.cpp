#include "message_box.h"

#include "window_text.h"

namespace qualden_test {
namespace {

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Pressing OK closes a box at once; a box still there after this is stuck.
constexpr DWORD kBoxGoneMs = 5000;

// Waits about `ms` for `stop` (a plain sleep without one); whether it came.
bool Stopped(HANDLE stop, DWORD ms) {
    if (stop == nullptr) {
        Sleep(ms);
        return false;
    }
    return WaitForSingleObject(stop, ms) != WAIT_TIMEOUT;
}

}  // namespace

SeenBox ReadBox(HWND box) {
    SeenBox seen;
    seen.caption = WindowText(box);
    seen.text = WindowText(GetDlgItem(box, BOX_TEXT_ID));
    seen.hasIcon = SendDlgItemMessageW(box, BOX_ICON_ID, STM_GETICON, 0, 0) != 0;
    seen.owner = GetWindow(box, GW_OWNER);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == L"Button" && IsWindowVisible(child)) {
            seen.buttons.push_back(WindowText(child));
            seen.buttonIds.push_back(GetDlgCtrlID(child));
        }
    }
    return seen;
}

namespace {

// DismissNextBox, which also gives up once `stop` (when given) is signalled
// and shows `whileShown` what it read.
std::optional<SeenBox> DismissBox(DWORD pid, DWORD timeoutMs, HANDLE stop,
                                  const std::function<void(HWND, const SeenBox&)>& whileShown) {
    const DWORD start = GetTickCount();
    do {
        if (HWND box = FindBoxOf(pid)) {
            SeenBox seen = ReadBox(box);
            whileShown(box, seen);
            PressBoxOk(box);
            const DWORD pressed = GetTickCount();
            while (IsWindow(box) && GetTickCount() - pressed < kBoxGoneMs) Sleep(10);
            return seen;
        }
    } while (!Stopped(stop, 20) && GetTickCount() - start < timeoutMs);
    return std::nullopt;
}

}  // namespace

std::optional<SeenBox> DismissNextBox(DWORD pid, DWORD timeoutMs, const std::function<void(HWND)>& whileShown) {
    return DismissBox(pid, timeoutMs, nullptr, [&](HWND box, const SeenBox&) {
        if (whileShown) whileShown(box);
    });
}

BoxWatcher::BoxWatcher() {
    InitializeCriticalSection(&lock_);
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
}

BoxWatcher::~BoxWatcher() {
    SetEvent(stop_.get());
    WaitForSingleObject(thread_.get(), INFINITE);
    DeleteCriticalSection(&lock_);
}

std::vector<SeenBox> BoxWatcher::Seen() {
    EnterCriticalSection(&lock_);
    auto seen = seen_;
    LeaveCriticalSection(&lock_);
    return seen;
}

DWORD WINAPI BoxWatcher::Run(void* self) {
    auto& watcher = *static_cast<BoxWatcher*>(self);
    // Each box is on record before it is dismissed, so before the call that
    // showed it returns.
    const auto record = [&](HWND, const SeenBox& seen) {
        EnterCriticalSection(&watcher.lock_);
        watcher.seen_.push_back(seen);
        LeaveCriticalSection(&watcher.lock_);
    };
    while (DismissBox(GetCurrentProcessId(), INFINITE, watcher.stop_.get(), record)) {
    }
    return 0;
}

}  // namespace qualden_test

#include "message_box.h"

#include "box_search.h"
#include "window_text.h"

namespace qualden_test {
namespace {

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace

HWND FindBox(DWORD pid) { return FindBoxOf(pid); }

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

void PressOk(HWND box) { PressBoxOk(box); }

std::optional<SeenBox> DismissNextBox(DWORD pid, DWORD timeoutMs, const std::function<void(HWND)>& whileShown) {
    const DWORD start = GetTickCount();
    do {
        if (HWND box = FindBox(pid)) {
            SeenBox seen = ReadBox(box);
            if (whileShown) whileShown(box);
            PressOk(box);
            while (IsWindow(box) && GetTickCount() - start < timeoutMs) Sleep(10);
            return seen;
        }
        Sleep(20);
    } while (GetTickCount() - start < timeoutMs);
    return std::nullopt;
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
    while (WaitForSingleObject(watcher.stop_.get(), 20) == WAIT_TIMEOUT) {
        HWND box = FindBox(GetCurrentProcessId());
        if (box == nullptr) continue;
        SeenBox seen = ReadBox(box);
        EnterCriticalSection(&watcher.lock_);
        watcher.seen_.push_back(seen);
        LeaveCriticalSection(&watcher.lock_);
        PressOk(box);
        for (int i = 0; i < 500 && IsWindow(box); ++i) Sleep(10);
    }
    return 0;
}

}  // namespace qualden_test

#pragma once
// Varnick.exe started as a user would start it, and what a person (or a
// tool) can see of it from outside: its window, its modules, its end.

#include <string>
#include <vector>

#include <windows.h>

namespace varnick_test {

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

std::wstring WindowText(HWND window);

// Form1's buttons, in the order of its children (the tab order).
std::vector<HWND> Buttons(HWND form);

// The folder this test program runs from, with a trailing backslash.
std::wstring OwnFolder();

class RunningVarnick {
public:
    // Starts `exePath` with `workingFolder` as the current directory, or
    // when that is empty its own folder.
    explicit RunningVarnick(const std::wstring& exePath, const std::wstring& workingFolder = {});
    ~RunningVarnick();  // ends the process if it is still running
    RunningVarnick(const RunningVarnick&) = delete;
    RunningVarnick& operator=(const RunningVarnick&) = delete;

    bool started() const noexcept { return process_ != nullptr; }
    DWORD pid() const noexcept { return pid_; }
    HANDLE process() const noexcept { return process_; }
    DWORD threadId() const noexcept { return threadId_; }

    // Form1 once it is shown, or null after the timeout.
    HWND WaitForForm();

    // Whether a module of that file name (case ignored) is loaded in it.
    bool HasModule(const std::wstring& fileName) const;

    // Loads `dllPath` into it and runs its export `exportName` (a thread
    // routine) there on `bytes`, which are copied in and back out.
    bool RunInside(const std::wstring& dllPath, const char* exportName, void* bytes, std::size_t size);

    // Closes Form1 and waits for the process to end; its exit code, or
    // STILL_ACTIVE if it did not end.
    DWORD CloseAndWait(HWND form);

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    DWORD threadId_ = 0;
};

}  // namespace varnick_test

#pragma once
// Varnick.exe started as a user would start it, and what a person (or a
// tool) can see of it from outside: its window, its modules, its end.

#include <string>
#include <vector>

#include <windows.h>

#include "child_process.h"
#include "program_paths.h"
#include "window_text.h"

namespace qualden_test {

// Form1's buttons, in the order of its children (the tab order).
std::vector<HWND> Buttons(HWND form);

class RunningVarnick {
public:
    // Starts `exePath` with `workingFolder` as the current directory, or
    // when that is empty its own folder.
    explicit RunningVarnick(const std::wstring& exePath, const std::wstring& workingFolder = {});

    bool started() const noexcept { return child_.started(); }
    DWORD pid() const noexcept { return child_.pid(); }
    HANDLE process() const noexcept { return child_.handle(); }
    DWORD threadId() const noexcept { return child_.threadId(); }

    // Form1 once it is shown, or null after the timeout.
    HWND WaitForForm();

    // Whether a module of that file name (case ignored) is loaded in it.
    // Only where kListsModules: the ARM64 Wine refuses every module snapshot
    // (ERROR_ACCESS_DENIED), its own process's too.
    bool HasModule(const std::wstring& fileName) const;
#if defined(__aarch64__)
    static constexpr bool kListsModules = false;
#else
    static constexpr bool kListsModules = true;
#endif

    // Loads `dllPath` into it and runs its export `exportName` (a thread
    // routine's signature; nonzero for success) on its window thread, on
    // `bytes` (at most 4 KiB), which are copied in and back out.
    bool RunInside(const std::wstring& dllPath, const char* exportName, void* bytes, std::size_t size);

    // Closes Form1 and waits for the process to end; its exit code, or
    // STILL_ACTIVE if it did not end.
    DWORD CloseAndWait(HWND form);

private:
    qualden_test::ChildProcess child_;  // ended on destruction if still running
};

}  // namespace qualden_test

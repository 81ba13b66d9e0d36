#pragma once
// A process a test starts, and starting one to wait for its exit code.

#include <functional>
#include <string>

#include <windows.h>

#include "owners.h"

namespace qualden_test {

class ChildProcess {
public:
    // Starts `commandLine` in `folder` (the test's own current directory when
    // empty), with `output` as its standard output when given, held before
    // its first instruction until Resume() when `suspended`; started() says
    // whether the system could.
    explicit ChildProcess(std::wstring commandLine, const std::wstring& folder = {}, HANDLE output = nullptr,
                          bool suspended = false);
    ~ChildProcess() { End(); }
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) noexcept = default;

    bool started() const noexcept { return static_cast<bool>(process_); }
    HANDLE handle() const noexcept { return process_.get(); }
    DWORD pid() const noexcept { return pid_; }
    DWORD threadId() const noexcept { return threadId_; }

    // Its exit code, or STILL_ACTIVE if it has not ended within `timeoutMs`.
    DWORD WaitForExit(DWORD timeoutMs) const;
    // Lets a child started suspended run; nothing for one already running.
    void Resume() noexcept;
    // Ends it, with an exit code no test expects, if it is still running.
    void End() const noexcept;

private:
    qualden::unique_handle process_;
    qualden::unique_handle suspendedThread_;
    DWORD pid_ = 0;
    DWORD threadId_ = 0;
};

// Runs `commandLine` to its end; its exit code, or kDidNotRun when it could
// not start or did not end within `timeoutMs` (it is ended then).
inline constexpr DWORD kDidNotRun = 0xFFFFFFFF;
DWORD RunAndWait(const std::wstring& commandLine, DWORD timeoutMs = 60000);

struct CapturedRun {
    bool started = false;
    DWORD exitCode = kDidNotRun;  // also when it did not end in time
    std::string output;           // what it wrote to its standard output
};

// Runs `commandLine` in `folder` (empty: this process's current directory)
// with its standard output captured, to its end or for `timeoutMs`;
// `beforeItRuns`, when given, is called with the child's id while it is
// still suspended, before its first instruction (to prepare what it will
// find, say); `whileRunning`, when given, is called once it runs, before the
// wait (to answer the windows it shows, say).
CapturedRun RunCapturing(std::wstring commandLine, const std::wstring& folder = {}, DWORD timeoutMs = 60000,
                         const std::function<void(const ChildProcess&)>& whileRunning = {},
                         const std::function<void(DWORD pid)>& beforeItRuns = {});

}  // namespace qualden_test

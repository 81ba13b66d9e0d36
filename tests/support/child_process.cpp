#include "child_process.h"

#include <utility>

namespace qualden_test {

ChildProcess::ChildProcess(std::wstring commandLine, const std::wstring& folder, HANDLE output, bool suspended) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, output != nullptr,
                        suspended ? CREATE_SUSPENDED : 0, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                        &info)) {
        return;
    }
    process_.reset(info.hProcess);
    qualden::unique_handle thread(info.hThread);
    if (suspended) suspendedThread_ = std::move(thread);
    pid_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
}

void ChildProcess::Resume() noexcept {
    if (suspendedThread_) ResumeThread(suspendedThread_.get());
    suspendedThread_.reset();
}

void ChildProcess::End() const noexcept {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), kDidNotRun);
        // TerminateProcess does not wait for the process to be gone, so allow it up to ten
        // seconds.
        WaitForSingleObject(process_.get(), 10000);
    }
}

DWORD ChildProcess::WaitForExit(DWORD timeoutMs) const {
    // Also the result for a child that never started.
    DWORD code = STILL_ACTIVE;
    if (process_ && WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process_.get(), &code);
    }
    return code;
}

DWORD RunAndWait(const std::wstring& commandLine, DWORD timeoutMs) {
    const ChildProcess child(commandLine);
    if (!child.started()) return kDidNotRun;
    const DWORD code = child.WaitForExit(timeoutMs);
    return code == STILL_ACTIVE ? kDidNotRun : code;
}

CapturedRun RunCapturing(std::wstring commandLine, const std::wstring& folder, DWORD timeoutMs,
                         const std::function<void(const ChildProcess&)>& whileRunning,
                         const std::function<void(DWORD pid)>& beforeItRuns) {
    CapturedRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Room for all the output, so that the child can end before it is read.
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) return run;
    const qualden::unique_handle reader(readEnd);
    qualden::unique_handle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    ChildProcess child(std::move(commandLine), folder, writeEnd, static_cast<bool>(beforeItRuns));
    writer.reset();  // the child holds the only write end now, so reading ends with it
    if (!child.started()) return run;
    run.started = true;
    if (beforeItRuns) {
        beforeItRuns(child.pid());
        child.Resume();
    }
    if (whileRunning) whileRunning(child);
    const DWORD code = child.WaitForExit(timeoutMs);
    // A child that hangs is ended, and reported as not having run.
    if (code == STILL_ACTIVE) child.End();
    run.exitCode = code == STILL_ACTIVE ? kDidNotRun : code;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) run.output.append(chunk, got);
    return run;
}

}  // namespace qualden_test

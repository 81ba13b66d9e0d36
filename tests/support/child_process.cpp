#include "child_process.h"

namespace wine_test {

ChildProcess::ChildProcess(std::wstring commandLine, const std::wstring& folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return;
    }
    process_.reset(info.hProcess);
    const qualden::unique_handle thread(info.hThread);
    pid_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
}

ChildProcess::~ChildProcess() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 10000);
    }
}

DWORD ChildProcess::WaitForExit(DWORD timeoutMs) const {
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

}  // namespace wine_test

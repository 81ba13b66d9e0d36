#include "child_process.h"

namespace qualden_test {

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

CapturedRun RunCapturing(std::wstring commandLine, const std::wstring& folder, DWORD timeoutMs) {
    CapturedRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Room for all the output, so that the child can end before it is read.
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) return run;
    const qualden::unique_handle reader(readEnd);
    qualden::unique_handle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return run;
    }
    const qualden::unique_handle process(info.hProcess);
    const qualden::unique_handle thread(info.hThread);
    writer.reset();  // the child holds the only write end now, so reading ends with it
    run.started = true;
    // A child that hangs is ended, with an exit code no caller expects.
    if (WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.get(), &run.exitCode);
    } else {
        TerminateProcess(process.get(), kDidNotRun);
        WaitForSingleObject(process.get(), INFINITE);
    }
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) run.output.append(chunk, got);
    return run;
}

}  // namespace qualden_test

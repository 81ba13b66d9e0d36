#pragma once
// Runs this test program again in a new process with arguments, for what can
// only be seen from outside: a fresh process's state, or how one ends.

#include <cstdint>
#include <string>

#include <windows.h>

namespace qualden_test {

struct ChildResult {
    bool started = false;
    DWORD exitCode = 0;
    std::string output;  // what it wrote to its standard output
};

inline ChildResult RunSelf(const std::wstring& arguments, DWORD timeoutMs = 20'000) {
    ChildResult result;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return result;

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Room for all the output, so that the child can end before it is read.
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION started{};
    std::wstring commandLine = L"\"" + std::wstring(path, length) + L"\" " + arguments;
    const BOOL created = CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &started);
    CloseHandle(writeEnd);  // the child holds the only write end now, so reading ends with it
    if (!created) {
        CloseHandle(readEnd);
        return result;
    }
    result.started = true;
    // A child that hangs is ended, with an exit code no row expects.
    if (WaitForSingleObject(started.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(started.hProcess, 0xDEAD);
        WaitForSingleObject(started.hProcess, INFINITE);
    }
    GetExitCodeProcess(started.hProcess, &result.exitCode);
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) result.output.append(chunk, got);
    CloseHandle(readEnd);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return result;
}

}  // namespace qualden_test

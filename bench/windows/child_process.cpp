/*
 * Starts a program as a child process and either times how long it takes to show a window with a
 * given caption or collects what it writes to standard output. Both paths quote the program path
 * into the command line, run the child in the program's own folder and keep its handles in owners
 * that close them on return. The timing path repeats a window search until it finds a match, the
 * child ends or the time runs out, and then makes sure the child is gone before it returns.
 */
#include "child_process.h"

#include <vector>

#include "stopwatch.h"
#include "owners.h"

namespace bench {

namespace {

using qualden::unique_handle;

struct WindowSearch {
    DWORD pid;
    const std::wstring* caption;
    HWND found;
};

// Returning TRUE lets the enumeration go on; FALSE ends it, so the first match is the one kept.
BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search.pid || !IsWindowVisible(window)) return TRUE;
    // Holds 63 characters and the terminator; longer window texts are cut, so the caption looked
    // for must fit in that.
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    if (*search.caption != text) return TRUE;
    search.found = window;
    return FALSE;
}

HWND FindShownWindow(DWORD pid, const std::wstring& caption) {
    WindowSearch search{pid, &caption, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// `C:\a\b.exe` gives `C:\a`, and a bare `b.exe` gives `.`, the current folder.
std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

}  // namespace

std::optional<double> SecondsToWindow(const std::wstring& program, const std::wstring& caption, DWORD timeoutMs) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write to its command line, so it gets a modifiable string of its own.
    std::wstring commandLine = L"\"" + program + L"\"";
    const std::wstring folder = FolderOf(program);
    // Taken before CreateProcessW, so the cost of creating the process is part of the result.
    const long long start = CounterNow();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &started)) {
        return std::nullopt;
    }
    const unique_handle process(started.hProcess);
    const unique_handle thread(started.hThread);

    std::optional<double> seconds;
    HWND window = nullptr;
    while (SecondsSince(start) * 1000.0 < timeoutMs) {
        window = FindShownWindow(started.dwProcessId, caption);
        if (window != nullptr) {
            seconds = SecondsSince(start);
            break;
        }
        if (WaitForSingleObject(process.get(), 1) == WAIT_OBJECT_0) break;  // ended without it
    }
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0) TerminateProcess(process.get(), 1);
    // TerminateProcess only requests the end, so this waits until the process has really gone.
    WaitForSingleObject(process.get(), INFINITE);
    return seconds;
}

std::optional<std::string> OutputOf(const std::wstring& program, DWORD timeoutMs, const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return std::nullopt;
    const unique_handle reader(readEnd);
    unique_handle writer(writeEnd);
    // The pipe was made with both ends inheritable; the child is to get the write end alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION started{};
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    const std::wstring folder = FolderOf(program);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                        &startup, &started)) {
        return std::nullopt;
    }
    const unique_handle process(started.hProcess);
    const unique_handle thread(started.hThread);
    writer.reset();  // the child holds the only write end now, so reading ends with it

    std::string output;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) output.append(chunk, got);
    if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        return std::nullopt;
    }
    // Starts as a failure, so an exit code that cannot be read gives null too.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.get(), &exitCode);
    if (exitCode != 0) return std::nullopt;
    return output;
}

}  // namespace bench

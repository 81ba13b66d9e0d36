/*
 * Runs programs as child processes in their own folders and reports one result for each: the time
 * until a captioned window shows, the time until the program ends, or its captured output. The
 * qualden_test helpers start the child, wait for it and capture its output, while this code adds
 * the clock and the window search. For the run time and the output, a nonzero exit code means no
 * result.
 */
#include "timed_start.h"

#include "child_process.h"
#include "program_paths.h"
#include "stopwatch.h"
#include "window_text.h"

namespace bench {

namespace {

struct WindowSearch {
    DWORD pid;
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The process is compared first, so the text is fetched only from visible windows of the
    // child.
    if (pid != search.pid || !IsWindowVisible(window) || qualden_test::WindowText(window) != *search.caption) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

HWND FindShownWindow(DWORD pid, const std::wstring& caption) {
    WindowSearch search{pid, &caption, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring CommandLine(const std::wstring& program, const std::wstring& arguments) {
    // `C:\a b\c.exe` with `-x` becomes `"C:\a b\c.exe" -x`; the quotes keep a path with spaces in
    // one piece.
    return L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
}

}  // namespace

std::optional<double> SecondsToWindow(const std::wstring& program, const std::wstring& caption, DWORD timeoutMs) {
    // Read before the child is constructed, so that process creation is timed as well.
    const long long start = CounterNow();
    const qualden_test::ChildProcess child(CommandLine(program, {}), qualden_test::FolderOf(program));
    if (!child.started()) return std::nullopt;

    std::optional<double> seconds;
    HWND window = nullptr;
    while (SecondsSince(start) * 1000.0 < timeoutMs) {
        window = FindShownWindow(child.pid(), caption);
        if (window != nullptr) {
            seconds = SecondsSince(start);
            break;
        }
        if (WaitForSingleObject(child.handle(), 1) == WAIT_OBJECT_0) break;  // ended without it
    }
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    child.WaitForExit(5000);  // ended on destruction if it is still there
    return seconds;
}

std::optional<double> SecondsToRun(const std::wstring& program, const std::wstring& arguments) {
    const long long start = CounterNow();
    const qualden_test::ChildProcess child(CommandLine(program, arguments), qualden_test::FolderOf(program));
    if (!child.started()) return std::nullopt;
    const DWORD code = child.WaitForExit(INFINITE);
    const double seconds = SecondsSince(start);
    if (code != 0) return std::nullopt;
    return seconds;
}

std::optional<std::string> OutputOf(const std::wstring& program, DWORD timeoutMs, const std::wstring& arguments) {
    auto run = qualden_test::RunCapturing(CommandLine(program, arguments), qualden_test::FolderOf(program), timeoutMs);
    if (!run.started || run.exitCode != 0) return std::nullopt;
    // A member of a local is not moved implicitly on return, so without the move the output would
    // be copied.
    return std::move(run.output);
}

}  // namespace bench

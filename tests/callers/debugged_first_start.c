/* Starts a copy of itself as caller_parent.exe starts a caller, under itself
 * as debugger, and lets it end: the first process that a fresh prefix starts
 * under a debugger is this throwaway one, never a caller the tests judge.
 *   debugged_first_start.exe          debugged_first_start.exe --child
 * Says how the start went; ends with 0 either way, as it judges nothing. */
#include <stdio.h>
#include <wchar.h>

#include <windows.h>

int wmain(int argc, WCHAR** argv) {
    if (argc > 1 && wcscmp(argv[1], L"--child") == 0) return 0;
    WCHAR self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(NULL, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        fprintf(stderr, "cannot find this program's file (error %lu)\n", GetLastError());
        return 0;
    }
    WCHAR line[MAX_PATH + 16];
    _snwprintf(line, sizeof line / sizeof line[0], L"\"%ls\" --child", self);
    line[sizeof line / sizeof line[0] - 1] = L'\0';
    STARTUPINFOW startup = {.cb = sizeof startup};
    PROCESS_INFORMATION child = {0};
    if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, DEBUG_ONLY_THIS_PROCESS, NULL, NULL, &startup, &child)) {
        printf("the first debugged start failed (error %lu)\n", GetLastError());
        return 0;
    }
    CloseHandle(child.hThread);
    for (;;) {
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, INFINITE)) break;
        DWORD status = DBG_CONTINUE;
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile != NULL) {
            CloseHandle(event.u.CreateProcessInfo.hFile);
        } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile != NULL) {
            CloseHandle(event.u.LoadDll.hFile);
        } else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                   event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
            status = DBG_EXCEPTION_NOT_HANDLED;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    printf("the first debugged start ran and ended with %lu\n", exitCode);
    return 0;
}

/*
 * Finds a process's dialog by walking the top-level windows, and answers it with posted messages,
 * so the caller does not wait for the box's thread to handle them.
 */
#include "box_search.h"

#include <wchar.h>

typedef struct Search {
    DWORD pid;
    HWND found;
} Search;

static BOOL CALLBACK VisitWindow(HWND window, LPARAM param) {
    Search* search = (Search*)param;
    DWORD pid = 0;
    WCHAR className[16] = {0};
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") != 0) return TRUE;
    search->found = window;
    /* FALSE ends the enumeration, so the first match is the one kept. */
    return FALSE;
}

HWND FindBoxOf(DWORD pid) {
    Search search = {pid, NULL};
    EnumWindows(VisitWindow, (LPARAM)&search);
    return search.found;
}

void PressBoxOk(HWND box) {
    HWND ok = GetDlgItem(box, IDOK);
    if (ok != NULL) {
        PostMessageW(ok, BM_CLICK, 0, 0);
    } else {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

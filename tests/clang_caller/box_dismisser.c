/*
 * Polls for a message box on a second thread, records what it shows in the caller's BoxDismisser
 * and presses OK. Start must precede the call that blocks on the box. The struct must outlive the
 * thread, which writes to it without a lock until FinishDismissing has waited for it.
 */
#include "box_dismisser.h"

#include <string.h>

#include "box_search.h"

static DWORD WINAPI WatchForBox(void* param) {
    BoxDismisser* dismisser = param;
    SeenBox* seen = &dismisser->seen;
    const DWORD start = GetTickCount();
    HWND box = NULL;
    while ((box = FindBoxOf(GetCurrentProcessId())) == NULL) {
        /* Unsigned subtraction keeps the elapsed time right when the tick count wraps. */
        if (GetTickCount() - start >= dismisser->timeoutMs) return 0;
        Sleep(10);
    }
    seen->found = true;
    GetWindowTextW(box, seen->caption, (int)(sizeof seen->caption / sizeof(WCHAR)));
    GetDlgItemTextW(box, BOX_TEXT_ID, seen->text, (int)(sizeof seen->text / sizeof(WCHAR)));
    seen->hasIcon = SendDlgItemMessageW(box, BOX_ICON_ID, STM_GETICON, 0, 0) != 0;
    PressBoxOk(box);
    /* Gone before the next box is looked for, so it cannot be found twice. */
    while (IsWindow(box) && GetTickCount() - start < dismisser->timeoutMs) Sleep(10);
    return 0;
}

bool StartDismissingNextBox(BoxDismisser* dismisser, DWORD timeoutMs) {
    memset(dismisser, 0, sizeof *dismisser);
    dismisser->timeoutMs = timeoutMs;
    dismisser->thread = CreateThread(NULL, 0, WatchForBox, dismisser, 0, NULL);
    return dismisser->thread != NULL;
}

SeenBox FinishDismissing(BoxDismisser* dismisser) {
    /* After a failed start there is no thread to wait for, and the zeroed record is returned. */
    if (dismisser->thread != NULL) {
        WaitForSingleObject(dismisser->thread, INFINITE);
        CloseHandle(dismisser->thread);
        dismisser->thread = NULL;
    }
    return dismisser->seen;
}

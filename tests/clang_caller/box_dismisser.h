/* Reads and dismisses the next message box of this process from a thread of
 * its own, while the calling thread is blocked in the export showing it. */
#ifndef CLANG_CALLER_BOX_DISMISSER_H
#define CLANG_CALLER_BOX_DISMISSER_H

#include <stdbool.h>

#include <windows.h>

typedef struct SeenBox {
    bool found;
    WCHAR caption[128];
    WCHAR text[256]; /* the prompt static (id 0xFFFF) */
    bool hasIcon;    /* the icon static (id 0x440) holds an icon */
} SeenBox;

typedef struct BoxDismisser {
    HANDLE thread;
    DWORD timeoutMs;
    SeenBox seen;
} BoxDismisser;

/* Starts watching for a box; gives up after `timeoutMs` without one. */
bool StartDismissingNextBox(BoxDismisser* dismisser, DWORD timeoutMs);

/* Waits for the watcher to finish and returns what it saw. */
SeenBox FinishDismissing(BoxDismisser* dismisser);

#endif

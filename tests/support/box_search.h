/* Finding a process's message box, for the test programs written in C. */
#ifndef QUALDEN_TEST_BOX_SEARCH_H
#define QUALDEN_TEST_BOX_SEARCH_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The first visible message box ("#32770" dialog) of process `pid`, or NULL. */
HWND FindBoxOf(DWORD pid);

#ifdef __cplusplus
}
#endif

#endif

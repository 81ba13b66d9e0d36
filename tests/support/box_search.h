/* Finding, reading and dismissing a process's message box, shared by the
 * test programs in C and C++. */
#ifndef QUALDEN_TEST_BOX_SEARCH_H
#define QUALDEN_TEST_BOX_SEARCH_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The controls of a message box: its prompt static and its icon static. The
 * icon static exists even in a box without an icon; STM_GETICON then gives
 * NULL. */
enum { BOX_TEXT_ID = 0xFFFF, BOX_ICON_ID = 0x440 };

/* The first visible message box ("#32770" dialog) of process `pid`, or NULL. */
HWND FindBoxOf(DWORD pid);

/* Presses the box's OK (or only) button, as a click would. */
void PressBoxOk(HWND box);

#ifdef __cplusplus
}
#endif

#endif

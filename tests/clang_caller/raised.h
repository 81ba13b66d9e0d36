/* Catches the Win32 exception that a Qualden export raises, in plain C, for a
 * compiler without __try/__except on this target. */
#ifndef CLANG_CALLER_RAISED_H
#define CLANG_CALLER_RAISED_H

#include <windows.h>

/* Calls fn(context). Returns 0 when it returned, or the code of the library's
 * exception (0xE0ADxxxx) that it raised; other exceptions go on as usual.
 * The frames skipped by the jump back must hold nothing to clean up. */
DWORD CallCatchingRaised(void (*fn)(void*), void* context);

#endif

#pragma once
// A unit in C beside catch_test.cpp: guarded calls in one language around
// guarded calls in the other.

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// fn(nullptr) in a guarded call made in C, for the library's codes.
DWORD CatchTestCallInC(void (*fn)(void*));

// Raises QUALDEN_E_OVERFLOW, from C.
void CatchTestRaiseOverflow(void* unused);

// A guarded call made in C++ around a C raise; its code lands here.
void CatchTestCatchInCxx(void* unused);
extern DWORD g_catchTestCaughtInCxx;

#ifdef __cplusplus
}
#endif

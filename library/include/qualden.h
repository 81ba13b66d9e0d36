/*
 * qualden.h - the plain exports of Qualden.dll.
 *
 * Bind them by name (GetProcAddress) or link with the import library. All use
 * the Win32 API calling convention (WINAPI): arguments pushed right to left,
 * removed by the callee.
 *
 * Strings. TestMsgboxVB and TestReturnStr take an "ANSI BSTR": a BSTR whose
 * payload holds bytes in the active ANSI code page instead of UTF-16, made for
 * example with SysAllocStringByteLen. It is addressed by its payload pointer;
 * the byte length is the 32-bit value just before it. The library reads or
 * writes payload bytes only and never allocates, frees or re-prefixes a string.
 *
 * Results. TestMsgbox and TestMsgboxVB store an empty VARIANT (VT_EMPTY) in the
 * record the caller passes first, and return that record's address.
 *
 * Errors. An export that fails returns nothing: it raises a noncontinuable
 * Win32 exception (RaiseException) with one of the codes of qualden_codes.h,
 * after it has released its own temporaries and before it has written to
 * caller memory or shown a box. Catch them with __try/__except (MSVC,
 * clang-cl), QualdenCallCatching of qualden_catch.h (MinGW-w64 GCC and clang),
 * or your language's structured-exception support.
 *
 * Letters. TestReturnByte and TestReturnStr draw from one process-wide
 * pseudo-random sequence that is never reseeded: it continues across calls,
 * starts at the same place in every process, and is safe to use from several
 * threads at once (concurrent calls get disjoint stretches of it). It is not
 * suitable for anything secret.
 */
#ifndef QUALDEN_H
#define QUALDEN_H

/* No Windows header: compilers whose Windows headers differ, bindings
 * generators and FFI authors read this one as it is. With or without
 * windows.h, before or after it, the prototypes are the same. */
#include <stdint.h>

#include "qualden_codes.h"

/* The Win32 API convention, as the Windows headers spell it (they define it
 * only where it is not defined yet). */
#ifndef WINAPI
#define WINAPI __stdcall
#endif

/* The record windows.h calls VARIANT. */
struct tagVARIANT;

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QUALDEN_API
#define QUALDEN_API __declspec(dllimport)
#endif

/* Ordinal 1: a + b; raises QUALDEN_E_OVERFLOW when the sum leaves int32_t. */
QUALDEN_API int32_t WINAPI TestAddNum(int32_t a, int32_t b);

/* Ordinal 2: shows a fixed box through MessageBoxA (no owner, MB_OK). */
QUALDEN_API struct tagVARIANT* WINAPI TestMsgbox(struct tagVARIANT* result);

/* Ordinal 3: shows `text` (an ANSI BSTR payload, or NULL for none) in a box
 * with the information icon, owned by the thread's active window. */
QUALDEN_API struct tagVARIANT* WINAPI TestMsgboxVB(struct tagVARIANT* result, const char* text);

/* Ordinal 4: writes `count` letters to buffer[0..count-1] and returns the
 * length of the zero-terminated string at `buffer` afterwards. The caller
 * provides the room and a zero byte somewhere after the letters. */
QUALDEN_API int32_t WINAPI TestReturnByte(int32_t count, char* buffer);

/* Ordinal 5: writes `count` letters to the first bytes of the payload that
 * *textRef points to (at least `count` bytes) and returns `count`. The
 * variable, the length prefix and the bytes past `count` are left as they were. */
QUALDEN_API int32_t WINAPI TestReturnStr(int32_t count, char** textRef);

#ifdef __cplusplus
}
#endif

#endif /* QUALDEN_H */

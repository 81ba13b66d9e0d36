/* qualden.h on its own, after windows.h and before it: each way the file
 * compiles, and the declarations below, the ones callers have been given,
 * redeclare the same functions (a prototype that differs does not compile). */
#if QUALDEN_WINDOWS_BEFORE
#include <windows.h>
#include <oaidl.h>
#endif

#include "qualden.h"

#if QUALDEN_WINDOWS_AFTER
#include <windows.h>
#include <oaidl.h>
#endif

/* The catching header, which needs windows.h, compiles beside it too. */
#if QUALDEN_WINDOWS_BEFORE || QUALDEN_WINDOWS_AFTER
#include "qualden_catch.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if QUALDEN_WINDOWS_BEFORE || QUALDEN_WINDOWS_AFTER
__declspec(dllimport) int32_t WINAPI TestAddNum(int32_t a, int32_t b);
__declspec(dllimport) VARIANT* WINAPI TestMsgbox(VARIANT* result);
__declspec(dllimport) VARIANT* WINAPI TestMsgboxVB(VARIANT* result, const char* text);
__declspec(dllimport) int32_t WINAPI TestReturnByte(int32_t count, char* buffer);
__declspec(dllimport) int32_t WINAPI TestReturnStr(int32_t count, char** textRef);
#else
__declspec(dllimport) int32_t __stdcall TestAddNum(int32_t a, int32_t b);
__declspec(dllimport) struct tagVARIANT* __stdcall TestMsgbox(struct tagVARIANT* result);
__declspec(dllimport) struct tagVARIANT* __stdcall TestMsgboxVB(struct tagVARIANT* result, const char* text);
__declspec(dllimport) int32_t __stdcall TestReturnByte(int32_t count, char* buffer);
__declspec(dllimport) int32_t __stdcall TestReturnStr(int32_t count, char** textRef);
#endif

/* The codes come with the header. */
typedef char QualdenOverflowCodeIsThere[QUALDEN_E_OVERFLOW == 0xE0AD0001u ? 1 : -1];

#ifdef __cplusplus
}
#endif

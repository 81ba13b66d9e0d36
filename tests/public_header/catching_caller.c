/* A caller's unit that uses both headers, each catching entry at least once,
 * so that the headers' inline code is compiled: some warnings appear only
 * where it is. */
#include <windows.h>

#include "qualden.h"
#include "qualden_catch.h"

static void Overflow(void* sum) { *(int32_t*)sum = TestAddNum(INT32_MAX, 1); }

static QUALDEN_CATCH_BOOL IsOverflow(DWORD code) { return code == QUALDEN_E_OVERFLOW; }

DWORD CatchingCaller(void);

DWORD CatchingCaller(void) {
    int32_t sum = 0;
    DWORD code = QualdenCallCatching(Overflow, &sum);
    code |= QualdenCallCatchingIf(IsOverflow, Overflow, &sum);
#ifdef __cplusplus
    code |= qualden::CallCatching([&] { sum = TestAddNum(sum, 1); });
    code |= qualden::CallCatching(IsOverflow, [&] { sum = TestAddNum(sum, 1); });
#endif
    return code;
}

/*
 * Makes a guarded call from C and raises the overflow code from C.
 */
#include "catch_test_unit.h"

#include "qualden_catch.h"

DWORD CatchTestCallInC(void (*fn)(void*)) { return QualdenCallCatching(fn, NULL); }

void CatchTestRaiseOverflow(void* unused) {
    (void)unused;
    RaiseException(QUALDEN_E_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, NULL);
}

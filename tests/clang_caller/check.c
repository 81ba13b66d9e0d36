/*
 * Tallies checks in two unlocked counters shared by the whole file, which Summary turns into exit
 * code 0 only when none failed.
 */
#include "check.h"

#include <stdarg.h>
#include <stdio.h>

static int passed;
static int failed;

bool CheckAt(const char* file, int line, bool ok, const char* what, const char* format, ...) {
    if (ok) {
        ++passed;
        return true;
    }
    ++failed;
    printf("%s:%d: FAILED %s: ", file, line, what);
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    printf("\n");
    fflush(stdout);
    return false;
}

const char* Utf8(const WCHAR* text) {
    static char converted[1024];
    /* Text needing more than 1024 bytes, terminator included, fails to convert and comes back
       empty. */
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, converted, sizeof converted, NULL, NULL) == 0) {
        converted[0] = '\0';
    }
    return converted;
}

int Summary(void) {
    printf("%d passed, %d failed\n", passed, failed);
    fflush(stdout);
    return failed == 0 ? 0 : 1;
}

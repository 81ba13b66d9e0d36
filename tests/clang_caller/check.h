/* A minimal test tally for a C program: each check prints the case and what
 * was got against what was wanted when it fails. */
#ifndef CLANG_CALLER_CHECK_H
#define CLANG_CALLER_CHECK_H

#include <stdbool.h>

#include <windows.h>

/* Records one check made at file:line; `what` names the case, the rest
 * explains a failure. */
bool CheckAt(const char* file, int line, bool ok, const char* what, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

#define Check(ok, what, ...) CheckAt(__FILE__, __LINE__, ok, what, __VA_ARGS__)

/* UTF-8 copy of `text` for printing; valid until the next call. */
const char* Utf8(const WCHAR* text);

/* Prints "N passed, N failed" and returns the process exit code. */
int Summary(void);

#define CHECK_INT(what, got, wanted) \
    Check((long long)(got) == (long long)(wanted), what, "got %lld, wanted %lld", (long long)(got), (long long)(wanted))

#define CHECK_CODE(what, got, wanted)                                                             \
    Check((got) == (wanted), what, "got exception 0x%08lX, wanted 0x%08lX", (unsigned long)(got), \
          (unsigned long)(wanted))

#endif

/*
 * qualden_catch.h - catching the codes of Qualden.dll from C built by GCC or
 * clang for MinGW-w64, which have no __try/__except there.
 *
 *   static void Add(void* context) { *(int32_t*)context = TestAddNum(INT32_MAX, 1); }
 *   ...
 *   int32_t sum = 0;
 *   DWORD code = QualdenCallCatching(Add, &sum);   (QUALDEN_E_OVERFLOW here)
 *
 * QualdenCallCatching(fn, context) calls fn(context) and returns 0 when it
 * returned, or the code of the library's exception (QUALDEN_IS_ERROR) it
 * raised; any other exception goes on as usual. A vectored handler, installed
 * at the first call and never removed, jumps back to the innermost guarded
 * call of the raising thread. The frames the jump skips are not unwound:
 * between the guarded call and the export, hold nothing that needs cleaning
 * up (no C++ object with a destructor, no lock). A compiler with
 * __try/__except (MSVC, clang-cl) does not need this header.
 */
#ifndef QUALDEN_CATCH_H
#define QUALDEN_CATCH_H

#include <setjmp.h>
#include <stddef.h>
#include <windows.h>

#include "qualden_codes.h"

#ifdef __cplusplus
#define QUALDEN_CATCH_THREAD_LOCAL thread_local
extern "C" {
#else
#define QUALDEN_CATCH_THREAD_LOCAL _Thread_local
#endif

#if defined(__i386__)
typedef void* QualdenResumePoint[5];
#define QUALDEN_CATCH_SAVE(point)   __builtin_setjmp(point)
#define QUALDEN_CATCH_RESUME(point) __builtin_longjmp(point, 1)
#elif defined(__x86_64__)
/* clang's __builtin_setjmp keeps the wrong frame pointer on x64 Windows.
 * msvcrt's _setjmp given no frame restores the registers on the jump back and
 * unwinds nothing, which is what is wanted here. */
typedef jmp_buf QualdenResumePoint;
#define QUALDEN_CATCH_SAVE(point)   _setjmp(point, NULL)
#define QUALDEN_CATCH_RESUME(point) longjmp(point, 1)
#else
#error "qualden_catch.h supports x86 and x64"
#endif

typedef struct QualdenGuard {
    DWORD code;
    QualdenResumePoint resume;
} QualdenGuard;

static QUALDEN_CATCH_THREAD_LOCAL QualdenGuard* qualden_innermost_guard;

static inline LONG CALLBACK QualdenJumpBack(EXCEPTION_POINTERS* exception) {
    QualdenGuard* guard = qualden_innermost_guard;
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (guard == NULL || !QUALDEN_IS_ERROR(code)) return EXCEPTION_CONTINUE_SEARCH;
    guard->code = code;
    QUALDEN_CATCH_RESUME(guard->resume);
}

/* Not inlined: the jump back needs this call's own frame. Unused in some
 * program parts that include the header, which is no fault. */
__attribute__((noinline, unused)) static DWORD QualdenCallCatching(void (*fn)(void*), void* context) {
    /* Last in line, so that the caller's own handlers see the exception
     * first; one per program part that includes this header. */
    static PVOID volatile handler;
    if (handler == NULL) {
        PVOID added = AddVectoredExceptionHandler(0, QualdenJumpBack);
        if (InterlockedCompareExchangePointer(&handler, added, NULL) != NULL) RemoveVectoredExceptionHandler(added);
    }
    QualdenGuard guard;
    guard.code = 0;
    /* volatile: read again after the jump back. */
    QualdenGuard* volatile outer = qualden_innermost_guard;
#if defined(__i386__)
    /* The jump skips the dispatcher's exit, so the thread's chain of SEH
     * frames is put back as it was here. */
    NT_TIB* volatile tib = (NT_TIB*)NtCurrentTeb();
    struct _EXCEPTION_REGISTRATION_RECORD* volatile chain = tib->ExceptionList;
#endif
    if (QUALDEN_CATCH_SAVE(guard.resume) == 0) {
        qualden_innermost_guard = &guard;
        fn(context);
    }
#if defined(__i386__)
    tib->ExceptionList = chain;
#endif
    qualden_innermost_guard = outer;
    return guard.code;
}

#ifdef __cplusplus
}
#endif

#endif /* QUALDEN_CATCH_H */

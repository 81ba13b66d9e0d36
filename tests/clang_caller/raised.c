#include "raised.h"

#include "qualden_codes.h"

#include <setjmp.h>
#include <stddef.h>

#if defined(__i386__)
typedef void* ResumePoint[5];
#define SAVE_RESUME_POINT(point) __builtin_setjmp(point)
#define RESUME(point)            __builtin_longjmp(point, 1)
#elif defined(__x86_64__)
/* clang's __builtin_setjmp keeps the wrong frame pointer on x64 Windows.
 * msvcrt's _setjmp given no frame restores the registers on the jump back and
 * unwinds nothing, which is what is wanted here. */
typedef jmp_buf ResumePoint;
#define SAVE_RESUME_POINT(point) _setjmp(point, NULL)
#define RESUME(point)            longjmp(point, 1)
#else
#error "CallCatchingRaised supports x86 and x64"
#endif

typedef struct Guard {
    DWORD code;
    ResumePoint resume;
} Guard;

static _Thread_local Guard* innermost;

static BOOL IsLibraryCode(DWORD code) { return QUALDEN_IS_ERROR(code); }

/* Jumps back to the innermost guarded call of the raising thread, abandoning
 * the dispatch of the library's exception. */
static LONG CALLBACK JumpBack(EXCEPTION_POINTERS* exception) {
    Guard* guard = innermost;
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (guard == NULL || !IsLibraryCode(code)) return EXCEPTION_CONTINUE_SEARCH;
    guard->code = code;
    RESUME(guard->resume);
}

/* Never removed: a handler left by a jump still counts as running. */
static void InstallOnce(void) {
    static PVOID handler;
    if (handler == NULL) handler = AddVectoredExceptionHandler(0, JumpBack);
}

__attribute__((noinline)) DWORD CallCatchingRaised(void (*fn)(void*), void* context) {
    InstallOnce();
    Guard guard = {0};
    /* volatile: read again after the jump back. */
    Guard* volatile outer = innermost;
#if defined(__i386__)
    /* The jump skips the dispatcher's exit, so the thread's chain of SEH
     * frames is put back as it was here. */
    NT_TIB* volatile tib = (NT_TIB*)NtCurrentTeb();
    struct _EXCEPTION_REGISTRATION_RECORD* volatile chain = tib->ExceptionList;
#endif
    if (SAVE_RESUME_POINT(guard.resume) == 0) {
        innermost = &guard;
        fn(context);
    }
#if defined(__i386__)
    tib->ExceptionList = chain;
#endif
    innermost = outer;
    return guard.code;
}

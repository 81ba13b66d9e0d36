/*
 * qualden_catch.h - catching the codes of Qualden.dll from C and C++ built by
 * GCC or clang for MinGW-w64, which have no __try/__except there.
 *
 *   static void Add(void* context) { *(int32_t*)context = TestAddNum(INT32_MAX, 1); }
 *   ...
 *   int32_t sum = 0;
 *   DWORD code = QualdenCallCatching(Add, &sum);   (QUALDEN_E_OVERFLOW here)
 *
 * QualdenCallCatching(fn, context) calls fn(context) and returns 0 when it
 * returned, or the code of the library's exception (QUALDEN_IS_ERROR) it
 * raised; any other exception goes on as usual. QualdenCallCatchingIf(filter,
 * fn, context) catches the codes `filter` accepts instead. In C++,
 * qualden::CallCatching([&] { ... }) and qualden::CallCatching(filter, [&] { ... })
 * do the same for a lambda.
 *
 * A vectored handler, installed at the first call and never removed, jumps
 * back to the innermost guarded call of the raising thread whose filter takes
 * the code. It sees an exception before any frame handler inside the call
 * does, so a filter should take only codes that nothing inside handles (the
 * library raises its own as its last act). The filter runs inside the
 * exception's dispatch: it must neither raise nor throw.
 *
 * The frames the jump skips are not unwound: between the guarded call and the
 * export, hold nothing that needs cleaning up (no C++ object with a
 * destructor, no lock). Guarded calls nest across all the units of one module
 * (an EXE or a DLL), C and C++ alike; a guarded call in one module around a
 * guarded call in another is not supported. A module that made a guarded call
 * stays loaded: the handler is its code. A compiler with __try/__except (MSVC,
 * clang-cl) does not need this header.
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

/* Whether a guarded call takes an exception of this code. */
#ifdef __cplusplus
#define QUALDEN_CATCH_BOOL bool
#else
#define QUALDEN_CATCH_BOOL _Bool
#endif
typedef QUALDEN_CATCH_BOOL (*QualdenCatchFilter)(DWORD code);

/* The library's own codes: QualdenCallCatching's filter. */
static inline QUALDEN_CATCH_BOOL QualdenIsLibraryCode(DWORD code) { return QUALDEN_IS_ERROR(code); }

/* What differs between the architectures: how the point to come back to is
 * saved and jumped to, and what of the thread's state the jump must put back
 * by hand. */
#if defined(__i386__)
/* The compilers' own jump, which puts the frame and stack pointers back: the
 * dispatch runs on the same stack, below the guarded call. */
typedef void* QualdenCatchResumePoint[5];
#define QUALDEN_CATCH_SAVE(point)   __builtin_setjmp(point)
#define QUALDEN_CATCH_RESUME(point) __builtin_longjmp(point, 1)

/* The jump out of the dispatcher leaves the thread's chain of SEH frames as
 * the raise found it, holding frames of the calls it skipped: it is put back
 * as the guarded call found it. Its head is the first word at fs:, read and
 * written there directly: GCC 12 takes the pointer NtCurrentTeb() returns for
 * one to nothing and warns of an access out of bounds. */
typedef void* QualdenCatchThreadState;

static inline QualdenCatchThreadState QualdenCatchSaveThreadState(void) {
    void* chain;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(chain));
    return chain;
}

static inline void QualdenCatchRestoreThreadState(QualdenCatchThreadState chain) {
    __asm__ volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
}

#elif defined(__x86_64__) || defined(__aarch64__)
/* msvcrt's jump (ARM64's _setjmp is its _setjmpex, which setjmp.h names):
 * given no frame, it saves the callee-saved registers and longjmp restores
 * them without unwinding. clang's __builtin_setjmp restores a wrong frame
 * pointer on x64 Windows, and ARM64 has none. */
typedef jmp_buf QualdenCatchResumePoint;
#define QUALDEN_CATCH_SAVE(point)   _setjmp(point, NULL)
#define QUALDEN_CATCH_RESUME(point) longjmp(point, 1)

/* No chain of frames lives on the stack here. */
typedef int QualdenCatchThreadState;

static inline QualdenCatchThreadState QualdenCatchSaveThreadState(void) { return 0; }

static inline void QualdenCatchRestoreThreadState(QualdenCatchThreadState state) { (void)state; }

#else
#error "qualden_catch.h supports x86, x64 and ARM64"
#endif

typedef struct QualdenCatchGuard {
    struct QualdenCatchGuard* outer;
    QualdenCatchFilter filter;
    DWORD code;
    QualdenCatchThreadState thread;
    QualdenCatchResumePoint resume;
} QualdenCatchGuard;

/* One chain of guards a thread and one handler for all the units of a module:
 * selectany keeps one copy of each. The suffix is the layout's version, so
 * that units built with another one do not share these. */
__declspec(selectany) QUALDEN_CATCH_THREAD_LOCAL QualdenCatchGuard* qualden_catch_innermost_1 = NULL;
__declspec(selectany) PVOID volatile qualden_catch_handler_1 = NULL;

static inline LONG CALLBACK QualdenCatchJumpBack(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    QualdenCatchGuard* guard = qualden_catch_innermost_1;
    while (guard != NULL && !guard->filter(code)) guard = guard->outer;
    if (guard == NULL) return EXCEPTION_CONTINUE_SEARCH;
    guard->code = code;
    QUALDEN_CATCH_RESUME(guard->resume);
}

static inline void QualdenCatchInstall(void) {
    if (qualden_catch_handler_1 != NULL) return;
    /* Pinned, as a handler that has jumped once cannot be removed for good,
     * and one left in a module that was unloaded would take the process down
     * at its next exception. */
    HMODULE self;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       (LPCWSTR)(ULONG_PTR)&qualden_catch_handler_1, &self);
    /* Last in line, so that the caller's own handlers see the exception first. */
    PVOID added = AddVectoredExceptionHandler(0, QualdenCatchJumpBack);
    if (InterlockedCompareExchangePointer(&qualden_catch_handler_1, added, NULL) != NULL) {
        RemoveVectoredExceptionHandler(added);
    }
}

/* Not inlined: the jump back needs this call's own frame. Unused in some
 * units that include the header, which is no fault. */
__attribute__((noinline, unused)) static DWORD QualdenCallCatchingIf(QualdenCatchFilter filter, void (*fn)(void*),
                                                                     void* context) {
    QualdenCatchInstall();
    /* Held in memory that the handler and the inner calls can reach, so read
     * again after the jump back. */
    QualdenCatchGuard guard;
    guard.outer = qualden_catch_innermost_1;
    guard.filter = filter;
    guard.code = 0;
    guard.thread = QualdenCatchSaveThreadState();
    if (QUALDEN_CATCH_SAVE(guard.resume) == 0) {
        qualden_catch_innermost_1 = &guard;
        fn(context);
    }
    /* Also after a jump past inner guards: theirs are gone with their frames. */
    QualdenCatchRestoreThreadState(guard.thread);
    qualden_catch_innermost_1 = guard.outer;
    return guard.code;
}

static inline DWORD QualdenCallCatching(void (*fn)(void*), void* context) {
    return QualdenCallCatchingIf(QualdenIsLibraryCode, fn, context);
}

#ifdef __cplusplus
}

namespace qualden {

// body() in a guarded call; body holds nothing that needs destroying when the
// jump skips it.
template <class Body>
DWORD CallCatching(QualdenCatchFilter filter, Body&& body) {
    auto* self = &body;
    return QualdenCallCatchingIf(
        filter, [](void* callable) { (*static_cast<decltype(self)>(callable))(); },
        const_cast<void*>(static_cast<const void*>(self)));
}

template <class Body>
DWORD CallCatching(Body&& body) {
    return CallCatching(QualdenIsLibraryCode, static_cast<Body&&>(body));
}

}  // namespace qualden
#endif

#endif /* QUALDEN_CATCH_H */

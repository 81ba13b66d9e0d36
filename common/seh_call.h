#pragma once
// Catches a Win32 software exception raised inside one call, for callers built
// with GCC, which has no __try/__except.

#include <setjmp.h>
#include <windows.h>

namespace qualden {

// Which exception codes a guarded call catches; anything else goes on up.
using ExceptionFilter = bool (*)(DWORD code) noexcept;

#if defined(__i386__)

namespace detail {

struct SehFrame {
    SehFrame* previous;  // the layout the system walks: link, then handler
    void* handler;
    ExceptionFilter filter;
    DWORD code;
    void* resume[5];  // __builtin_setjmp buffer
};

inline SehFrame* TopFrame() noexcept {
    SehFrame* frame;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(frame));
    return frame;
}

inline void SetTopFrame(SehFrame* frame) noexcept { __asm__ volatile("movl %0, %%fs:0" : : "r"(frame) : "memory"); }

extern "C" inline EXCEPTION_DISPOSITION __cdecl CatchingHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                                                void*) {
    auto* frame = static_cast<SehFrame*>(establisher);
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
        !frame->filter(record->ExceptionCode)) {
        return ExceptionContinueSearch;
    }
    frame->code = record->ExceptionCode;
    // Lets the frames between the raise and this one clean up, then leaves
    // this frame on top of the chain, and resumes after the guarded call.
    RtlUnwind(frame, nullptr, record, nullptr);
    __builtin_longjmp(frame->resume, 1);
}

}  // namespace detail

// Calls fn(context). Returns 0 when it returned, or the code of an exception
// it raised that `filter` accepts. Frames skipped by the jump run no
// destructors, so `fn` must hold nothing that needs one across the raise.
[[gnu::noinline]] inline DWORD CallCatching(ExceptionFilter filter, void (*fn)(void*), void* context) {
    detail::SehFrame frame{};
    frame.previous = detail::TopFrame();
    frame.handler = reinterpret_cast<void*>(&detail::CatchingHandler);
    frame.filter = filter;
    if (__builtin_setjmp(frame.resume) == 0) {
        detail::SetTopFrame(&frame);
        fn(context);
    }
    detail::SetTopFrame(frame.previous);
    return frame.code;
}

#elif defined(__x86_64__)

namespace detail {

// x64 keeps no chain of frames on the stack to link into: the guarded calls
// of a thread form their own chain, and a vectored handler, installed once,
// jumps back to the innermost one whose filter takes the code.
// The C runtime's jump, not __builtin_setjmp: clang's x64 build of that
// restores a frame pointer off by the offset Win64 frames put it at. With no
// frame given, _setjmp saves every register the callee keeps and longjmp
// restores them without unwinding.
struct Guard {
    ExceptionFilter filter;
    Guard* outer;
    DWORD code;
    jmp_buf resume;
};

inline thread_local Guard* innermostGuard = nullptr;

inline LONG CALLBACK CatchingHandler(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    Guard* guard = innermostGuard;
    while (guard != nullptr && !guard->filter(code)) guard = guard->outer;
    if (guard == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    guard->code = code;
    longjmp(guard->resume, 1);
}

// Called last among vectored handlers, so that any others still see the
// exception before the jump ends its dispatch.
inline void InstallCatchingHandler() noexcept {
    static const PVOID handler = AddVectoredExceptionHandler(0, CatchingHandler);
    (void)handler;
}

}  // namespace detail

// Calls fn(context). Returns 0 when it returned, or the code of an exception
// it raised that `filter` accepts. Frames skipped by the jump run no
// destructors, so `fn` must hold nothing that needs one across the raise.
[[gnu::noinline]] inline DWORD CallCatching(ExceptionFilter filter, void (*fn)(void*), void* context) {
    detail::InstallCatchingHandler();
    detail::Guard guard{filter, detail::innermostGuard, 0, {}};
    if (_setjmp(guard.resume, nullptr) == 0) {
        detail::innermostGuard = &guard;
        fn(context);
    }
    // Also after a jump past inner guards: theirs are gone with their frames.
    detail::innermostGuard = guard.outer;
    return guard.code;
}

#else
#error "CallCatching supports x86 and x64"
#endif

// The same for a callable object that returns nothing.
template <class F>
DWORD CallCatching(ExceptionFilter filter, F& body) {
    return CallCatching(
        filter, [](void* self) { (*static_cast<F*>(self))(); }, &body);
}

}  // namespace qualden

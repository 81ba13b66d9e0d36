#pragma once
// What a caller sees of a failing export: the code of the Win32 exception it
// raised and the flags it was raised with.

#include <windows.h>

#include "qualden_catch.h"

namespace qualden_test {

struct Raised {
    DWORD code = 0;   // 0: the call returned
    DWORD flags = 0;  // ExceptionFlags as first seen, before any unwinding
    int seen = 0;     // exceptions of any code raised during the call
};

namespace detail {

// Records the flags of the library's exceptions on their first pass, which
// reaches vectored handlers before any frame handler, and counts every
// exception raised meanwhile, whatever its code: a library that threw a C++
// exception inside on its way to the raise shows up here as a second one.
class FlagRecorder {
public:
    FlagRecorder() : handle_(AddVectoredExceptionHandler(1, Record)) {
        Flags() = 0;
        Seen() = 0;
    }
    ~FlagRecorder() { RemoveVectoredExceptionHandler(handle_); }
    FlagRecorder(const FlagRecorder&) = delete;
    FlagRecorder& operator=(const FlagRecorder&) = delete;

    static DWORD& Flags() noexcept {
        static DWORD flags = 0;
        return flags;
    }
    static int& Seen() noexcept {
        static int seen = 0;
        return seen;
    }

private:
    static LONG CALLBACK Record(EXCEPTION_POINTERS* info) {
        ++Seen();
        if (QUALDEN_IS_ERROR(info->ExceptionRecord->ExceptionCode)) Flags() = info->ExceptionRecord->ExceptionFlags;
        return EXCEPTION_CONTINUE_SEARCH;
    }

    void* handle_;
};

}  // namespace detail

// Calls body(); the library's exceptions are caught and reported, any other
// goes on up. body must hold nothing with a destructor across the call.
template <class F>
Raised CallRaising(F&& body) {
    detail::FlagRecorder recorder;
    Raised raised;
    raised.code = qualden::CallCatching(body);
    raised.flags = detail::FlagRecorder::Flags();
    raised.seen = detail::FlagRecorder::Seen();
    return raised;
}

}  // namespace qualden_test

#pragma once

#include <type_traits>

#include <windows.h>

#include "core/failure.h"
#include "qualden_codes.h"

namespace qualden {

constexpr DWORD ExceptionCodeFor(ErrorKind kind) noexcept { return QUALDEN_E_FAMILY | static_cast<DWORD>(kind); }
static_assert(ExceptionCodeFor(ErrorKind::Overflow) == QUALDEN_E_OVERFLOW);
static_assert(ExceptionCodeFor(ErrorKind::IndexOutOfRange) == QUALDEN_E_INDEX);
static_assert(ExceptionCodeFor(ErrorKind::FloatingPoint) == QUALDEN_E_FLOATING_POINT);
static_assert(ExceptionCodeFor(ErrorKind::OutOfMemory) == QUALDEN_E_OUT_OF_MEMORY);
static_assert(ExceptionCodeFor(ErrorKind::InvalidPointer) == QUALDEN_E_INVALID_POINTER);
static_assert(ExceptionCodeFor(ErrorKind::SystemFunction) == QUALDEN_E_SYSTEM_FUNCTION);

// Raises the library's noncontinuable exception for `kind`. Control comes
// back only if a vectored handler of the caller continues it anyway; the
// export then has no result to give, so the process ends with the same code
// rather than run on into code that does not expect it.
[[noreturn, gnu::noinline, gnu::cold]] inline void RaiseLibraryError(ErrorKind kind) noexcept {
    const DWORD code = ExceptionCodeFor(kind);
    RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    TerminateProcess(GetCurrentProcess(), code);
    __builtin_unreachable();
}

// Runs an export's body, which reports failure as a value, and returns its
// value or raises its failure. The raise comes last, once the body's locals
// are gone: an SEH unwind through these frames runs no destructors.
template <class Body>
auto AtBoundary(Body&& body) noexcept {
    const auto outcome = body();
    if (!outcome) [[unlikely]]
        RaiseLibraryError(outcome.failure().kind);
    return *outcome;
}

}  // namespace qualden

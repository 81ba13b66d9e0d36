#pragma once

#include <new>
#include <type_traits>

#include <windows.h>

#include "core/run_time_error.h"
#include "qualden.h"

namespace qualden {

constexpr DWORD ExceptionCodeFor(ErrorKind kind) noexcept {
    return QUALDEN_E_FAMILY | static_cast<DWORD>(kind);
}
static_assert(ExceptionCodeFor(ErrorKind::Overflow) == QUALDEN_E_OVERFLOW);
static_assert(ExceptionCodeFor(ErrorKind::IndexOutOfRange) == QUALDEN_E_INDEX);
static_assert(ExceptionCodeFor(ErrorKind::FloatingPoint) == QUALDEN_E_FLOATING_POINT);
static_assert(ExceptionCodeFor(ErrorKind::OutOfMemory) == QUALDEN_E_OUT_OF_MEMORY);
static_assert(ExceptionCodeFor(ErrorKind::InvalidPointer) == QUALDEN_E_INVALID_POINTER);

// Runs an export's body and turns a C++ error into the library's Win32
// exception. The raise comes last, once the body's locals and the C++
// exception object are gone: an SEH unwind through these frames runs no
// destructors, and a GCC exception must not reach a caller built otherwise.
template <class Body>
auto AtBoundary(Body&& body) noexcept -> std::invoke_result_t<Body&> {
    DWORD code;
    try {
        return body();
    } catch (const RunTimeError& error) {
        code = ExceptionCodeFor(error.kind());
    } catch (const std::bad_alloc&) {
        // Impossible lengths arrive here too: the runtime hooks throw them as bad_alloc.
        code = QUALDEN_E_OUT_OF_MEMORY;
    }
    RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    __builtin_unreachable();
}

template <class T>
T* Required(T* pointer) {
    if (pointer == nullptr) throw RunTimeError(ErrorKind::InvalidPointer);
    return pointer;
}

}  // namespace qualden

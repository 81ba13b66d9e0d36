#pragma once
// The component server's one translation from the library's error kinds to the
// HRESULTs its COM methods and entries return. COM code never throws: it
// allocates with new (std::nothrow) or in fixed buffers and returns these.

#include <windows.h>

#include "core/failure.h"

namespace qualden::com {

constexpr HRESULT HresultFor(ErrorKind kind) noexcept {
    switch (kind) {
        case ErrorKind::Overflow:
            return DISP_E_OVERFLOW;
        case ErrorKind::IndexOutOfRange:
            return DISP_E_BADINDEX;
        case ErrorKind::OutOfMemory:
            return E_OUTOFMEMORY;
        case ErrorKind::InvalidPointer:
            return E_POINTER;
        default:
            return E_UNEXPECTED;
    }
}

}  // namespace qualden::com

/*
 * Maps each error kind to a fixed phrase; the results are string literals, so callers never free
 * them and they stay valid throughout the program.
 */
#include "run_time_error.h"

namespace qualden {

const char* ToString(ErrorKind kind) noexcept {
    switch (kind) {
        case ErrorKind::Overflow:
            return "overflow";
        case ErrorKind::IndexOutOfRange:
            return "index out of range";
        case ErrorKind::FloatingPoint:
            return "floating-point error";
        case ErrorKind::OutOfMemory:
            return "out of memory";
        case ErrorKind::InvalidPointer:
            return "invalid pointer";
        case ErrorKind::SystemFunction:
            return "system function not found";
    }
    // Reached only by a value that matches no case.
    return "unknown error";
}

}  // namespace qualden

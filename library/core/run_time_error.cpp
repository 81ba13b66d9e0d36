#include "run_time_error.h"

namespace qualden {

RunTimeError::RunTimeError(ErrorKind kind) : std::runtime_error(ToString(kind)), kind_(kind) {}

const char* ToString(ErrorKind kind) noexcept {
    switch (kind) {
        case ErrorKind::Overflow: return "overflow";
        case ErrorKind::IndexOutOfRange: return "index out of range";
        case ErrorKind::FloatingPoint: return "floating-point error";
        case ErrorKind::OutOfMemory: return "out of memory";
        case ErrorKind::InvalidPointer: return "invalid pointer";
    }
    return "unknown error";
}

}  // namespace qualden

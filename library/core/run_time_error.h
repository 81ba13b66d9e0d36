#pragma once

#include <cstdint>
#include <stdexcept>

namespace qualden {

// The kinds of failure the library reports. Each value is the low word of the
// Win32 exception code under which it leaves an export (see qualden.h).
enum class ErrorKind : std::uint32_t {
    Overflow = 1,
    IndexOutOfRange = 2,
    FloatingPoint = 3,
    OutOfMemory = 4,
    InvalidPointer = 5,
};

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(ErrorKind kind);
    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

const char* ToString(ErrorKind kind) noexcept;

}  // namespace qualden

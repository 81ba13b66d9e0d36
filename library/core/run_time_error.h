#pragma once

#include <cstdint>
#include <exception>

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

// Carries only its kind: no string is built when it is thrown.
class RunTimeError : public std::exception {
public:
    explicit RunTimeError(ErrorKind kind) noexcept : kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;

private:
    ErrorKind kind_;
};

const char* ToString(ErrorKind kind) noexcept;

}  // namespace qualden

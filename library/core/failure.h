#pragma once

#include <cstdint>

namespace qualden {

// The kinds of failure the library reports. Each value is the low word of the
// Win32 exception code under which it leaves an export (see qualden_codes.h).
enum class ErrorKind : std::uint32_t {
    Overflow = 1,
    IndexOutOfRange = 2,
    FloatingPoint = 3,
    OutOfMemory = 4,
    InvalidPointer = 5,
    SystemFunction = 6,
};

// A failure as a value: what a core routine returns instead of throwing, so
// that nothing but the boundary's one RaiseException leaves an export.
struct Failure {
    ErrorKind kind;
};

// A value, or the kind of failure that kept it from being made.
template <class T>
class [[nodiscard]] Checked {
public:
    constexpr Checked(T value) noexcept : value_(value), failed_(false) {}
    constexpr Checked(Failure failure) noexcept : kind_(failure.kind), failed_(true) {}

    constexpr explicit operator bool() const noexcept { return !failed_; }
    constexpr const T& operator*() const noexcept { return value_; }
    // Only when the value is missing.
    constexpr Failure failure() const noexcept { return {kind_}; }

private:
    T value_{};
    ErrorKind kind_{};
    bool failed_;
};

}  // namespace qualden

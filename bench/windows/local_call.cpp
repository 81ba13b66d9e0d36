/*
 * Adds two 32-bit integers behind a call kept out of line, raising an exception when the sum
 * overflows.
 */
#include "local_call.h"

#include "qualden.h"

namespace bench {

[[gnu::noinline]] std::int32_t WINAPI LocalAddNum(std::int32_t a, std::int32_t b) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        RaiseException(QUALDEN_E_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    return sum;
}

}  // namespace bench

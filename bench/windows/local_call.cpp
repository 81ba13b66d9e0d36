#include "local_call.h"

namespace bench {

[[gnu::noinline]] std::int32_t WINAPI LocalAddNum(std::int32_t a, std::int32_t b) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        RaiseException(0xE0AD0001u, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    return sum;
}

}  // namespace bench

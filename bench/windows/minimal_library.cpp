// The smallest DLL with a TestAddNum of its own, importing kernel32 alone:
// what loading Qualden.dll and calling it once is measured against.
#include <cstdint>

#include <windows.h>

#include "qualden_codes.h"

extern "C" __declspec(dllexport) std::int32_t WINAPI TestAddNum(std::int32_t a, std::int32_t b) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) RaiseException(QUALDEN_E_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return sum;
}

// The smallest DLL with a TestAddNum of its own, importing kernel32 alone:
// what loading Qualden.dll and calling it once is measured against.
#include <cstdint>

#include <windows.h>

extern "C" __declspec(dllexport) std::int32_t WINAPI TestAddNum(std::int32_t a, std::int32_t b) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) RaiseException(0xE0AD0001u, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return sum;
}

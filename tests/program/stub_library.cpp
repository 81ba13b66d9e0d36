// Stands in for Qualden.dll where the real one cannot fail under Varnick's
// fixed arguments: TestAddNum and TestReturnStr raise the library's
// exceptions, and the other three exports are missing.

#include <cstdint>

#include <windows.h>

extern "C" __declspec(dllexport) std::int32_t WINAPI TestAddNum(std::int32_t, std::int32_t) {
    RaiseException(0xE0AD0001u, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}

extern "C" __declspec(dllexport) std::int32_t WINAPI TestReturnStr(std::int32_t, char**) {
    RaiseException(0xE0AD0002u, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}

// Stands in for Qualden.dll where the real one cannot fail under Varnick's
// fixed arguments: TestAddNum and TestReturnStr raise the library's
// exceptions, and the other three exports are missing.

#include <cstdint>

#include <windows.h>

#include "qualden_codes.h"

extern "C" __declspec(dllexport) std::int32_t WINAPI TestAddNum(std::int32_t, std::int32_t) {
    RaiseException(QUALDEN_E_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}

extern "C" __declspec(dllexport) std::int32_t WINAPI TestReturnStr(std::int32_t, char**) {
    RaiseException(QUALDEN_E_INDEX, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}

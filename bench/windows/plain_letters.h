#pragma once
// TestReturnStr's success path over the straightforward letter algorithm
// (baseline_letters.h), to measure the library's TestReturnStr against.

#include <cstdint>

#include <windows.h>

namespace bench {

std::int32_t WINAPI PlainReturnStr(std::int32_t count, char** textRef);

}  // namespace bench

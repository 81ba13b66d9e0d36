#pragma once
// The letter algorithm written the straightforward way, to measure the
// library's TestReturnStr against: one draw per loop turn, a branch per
// rejection, std::mt19937 behind a uniform float distribution.

#include <cstdint>

#include <windows.h>

namespace bench {

// Same contract as TestReturnStr on the success path.
std::int32_t WINAPI PlainReturnStr(std::int32_t count, char** textRef);

}  // namespace bench

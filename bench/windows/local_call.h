#pragma once
// A WINAPI function of the benchmark's own module, doing what TestAddNum does
// on its success path, for the cost of a call that crosses no boundary.

#include <cstdint>

#include <windows.h>

namespace bench {

std::int32_t WINAPI LocalAddNum(std::int32_t a, std::int32_t b);

}  // namespace bench

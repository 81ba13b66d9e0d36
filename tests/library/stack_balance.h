#pragma once
// Calls a function through raw pushes and measures what it left on the stack,
// which tells who removes the arguments: 0 bytes when the callee does (the
// Win32 API convention), 4 per argument when the caller must.

#include <cstdint>

namespace qualden_test {

struct RawCall {
    std::uint32_t result = 0;
    std::uint32_t bytesLeft = 0;  // stack pointer before the pushes minus after the call
};

[[gnu::noinline]] inline RawCall CallWithOneArgument(const void* fn, std::uint32_t first) {
    RawCall call;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[first]\n\t"
        "call *%[fn]\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(call.result), "=c"(call.bytesLeft)
        : [fn] "r"(fn), [first] "r"(first)
        : "esi", "edx", "memory", "cc");
    return call;
}

[[gnu::noinline]] inline RawCall CallWithTwoArguments(const void* fn, std::uint32_t first, std::uint32_t second) {
    RawCall call;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[second]\n\t"
        "pushl %[first]\n\t"
        "call *%[fn]\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(call.result), "=c"(call.bytesLeft)
        : [fn] "r"(fn), [first] "r"(first), [second] "r"(second)
        : "esi", "edx", "memory", "cc");
    return call;
}

}  // namespace qualden_test

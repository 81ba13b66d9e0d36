#include "letter_kernels.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define QUALDEN_X86_KERNELS 1
#endif

namespace qualden {

namespace kernels {
FillResult FillPlain(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
#if QUALDEN_X86_KERNELS
FillResult FillSse2(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
FillResult FillSse41(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
FillResult FillAvx2(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
#endif
}  // namespace kernels

namespace {

#if QUALDEN_X86_KERNELS
// The wide registers are usable only when the system saves them on a switch.
bool SystemSavesYmm() noexcept {
    std::uint32_t low;
    std::uint32_t high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0x6) == 0x6;  // XMM and YMM state
}
#endif

SimdLevel AskProcessor() noexcept {
#if QUALDEN_X86_KERNELS
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(d & bit_SSE2)) return SimdLevel::Plain;
    if (!(c & bit_SSSE3) || !(c & bit_SSE4_1)) return SimdLevel::Sse2;
    const bool avx = (c & bit_OSXSAVE) && (c & bit_AVX) && SystemSavesYmm();
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    if (avx && __get_cpuid_count(7, 0, &a7, &b7, &c7, &d7) && (b7 & bit_AVX2)) return SimdLevel::Avx2;
    return SimdLevel::Sse41;
#else
    return SimdLevel::Plain;
#endif
}

std::atomic<FillKernel> chosen{nullptr};

}  // namespace

const char* ToString(SimdLevel level) noexcept {
    switch (level) {
        case SimdLevel::Plain:
            return "plain";
        case SimdLevel::Sse2:
            return "SSE2";
        case SimdLevel::Sse41:
            return "SSE4.1";
        case SimdLevel::Avx2:
            return "AVX2";
    }
    return "unknown";
}

SimdLevel DetectLevel() noexcept { return AskProcessor(); }

bool LevelSupported(SimdLevel level) noexcept {
    return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(DetectLevel());
}

FillKernel KernelFor(SimdLevel level) noexcept {
    switch (level) {
#if QUALDEN_X86_KERNELS
        case SimdLevel::Avx2:
            return kernels::FillAvx2;
        case SimdLevel::Sse41:
            return kernels::FillSse41;
        case SimdLevel::Sse2:
            return kernels::FillSse2;
#endif
        default:
            return kernels::FillPlain;
    }
}

FillKernel ChosenKernel() noexcept {
    FillKernel kernel = chosen.load(std::memory_order_acquire);
    if (kernel == nullptr) {
        // Threads that race here find the same answer; any of them may store it.
        kernel = KernelFor(DetectLevel());
        chosen.store(kernel, std::memory_order_release);
    }
    return kernel;
}

}  // namespace qualden

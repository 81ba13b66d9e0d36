/*
 * Maps a SIMD level to its fill function, and settles on one such function per process at the
 * first ChosenKernel call, from the processor's features and an optional cap; later calls just
 * load the stored pointer.
 */
#include "letter_kernels.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#define QUALDEN_X86_KERNELS 1
#endif

namespace qualden {

namespace kernels {
FillResult FillPlain(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
#if QUALDEN_X86_KERNELS
FillResult FillSse2(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
FillResult FillSse41(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
FillResult FillAvx2(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
FillResult FillAvx512(std::uint64_t, std::uint64_t, std::uint8_t*, std::size_t) noexcept;
#endif
}  // namespace kernels

namespace {

// Null means no choice yet; KernelFor returns a real function on every path, so null can't be a
// result.
std::atomic<FillKernel> chosen{nullptr};

}  // namespace

FillKernel KernelFor(SimdLevel level) noexcept {
    switch (level) {
#if QUALDEN_X86_KERNELS
        case SimdLevel::Avx512:
            return kernels::FillAvx512;
        case SimdLevel::Avx2:
            return kernels::FillAvx2;
        case SimdLevel::Sse41:
            return kernels::FillSse41;
        case SimdLevel::Sse2:
            return kernels::FillSse2;
#endif
        // Without the x86 cases above, every level lands here, so those builds need no other
        // kernel to link.
        default:
            return kernels::FillPlain;
    }
}

// Once a kernel is stored, readCap is no longer called, so a cap changed later has no effect.
FillKernel ChosenKernel(LevelCapReader readCap) noexcept {
    FillKernel kernel = chosen.load(std::memory_order_acquire);
    if (kernel == nullptr) {
        // Threads that race here find the same answer; any of them may store it.
        kernel = KernelFor(LevelFor(ReadProcessor(), readCap != nullptr ? readCap() : std::nullopt));
        chosen.store(kernel, std::memory_order_release);
    }
    return kernel;
}

}  // namespace qualden

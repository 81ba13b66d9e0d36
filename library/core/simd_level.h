#pragma once
// Which of the letter kernels' instruction-set levels a processor runs.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qualden {

enum class SimdLevel : std::uint8_t {
    Plain = 0,   // no vector registers: the path kept for any processor
    Sse2 = 1,    // 16 draws at a time, compacted by plain stores: the floor on x86
    Sse41 = 2,   // 32 at a time, compacted by byte shuffles (SSSE3 and SSE4.1)
    Avx2 = 3,    // 32 at a time
    Avx512 = 4,  // 64 at a time, in mask registers and byte compression (F, BW, VBMI2)
};
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Sse41, SimdLevel::Avx2,
                                            SimdLevel::Avx512};

const char* ToString(SimdLevel level) noexcept;

// The level a cap names: plain, sse2, sse41, avx2 or avx512; any other text
// names none.
std::optional<SimdLevel> LevelNamed(std::wstring_view name) noexcept;

// The registers the choice reads: CPUID leaf 1's ECX and EDX, leaf 7 (sub-leaf
// 0)'s EBX and ECX, and XCR0, the state the system saves on a switch. A leaf
// the processor lacks, and XCR0 while the system has not enabled XGETBV, read 0.
struct ProcessorReport {
    std::uint32_t leaf1Ecx = 0;
    std::uint32_t leaf1Edx = 0;
    std::uint32_t leaf7Ebx = 0;
    std::uint32_t leaf7Ecx = 0;
    std::uint64_t xcr0 = 0;
};

// The feature bits the levels choose by, in the registers of ProcessorReport,
// so that the choice builds and is tested on any host.
namespace feature_bits {
inline constexpr std::uint32_t kSse2 = 1u << 26;     // leaf 1 EDX
inline constexpr std::uint32_t kSsse3 = 1u << 9;     // leaf 1 ECX
inline constexpr std::uint32_t kSse41 = 1u << 19;    // leaf 1 ECX
inline constexpr std::uint32_t kOsXsave = 1u << 27;  // leaf 1 ECX: the system enabled XGETBV
inline constexpr std::uint32_t kAvx = 1u << 28;      // leaf 1 ECX
inline constexpr std::uint32_t kAvx2 = 1u << 5;      // leaf 7 EBX
inline constexpr std::uint64_t kXmmYmmState = 0x6;   // XCR0: SSE and AVX state saved
// The AVX-512 kernel's file is compiled for these and no more: what AVX-512F
// brings along in the compilers (FMA, F16C), and POPCNT for its counts.
inline constexpr std::uint32_t kFma = 1u << 12;         // leaf 1 ECX
inline constexpr std::uint32_t kPopcnt = 1u << 23;      // leaf 1 ECX
inline constexpr std::uint32_t kF16c = 1u << 29;        // leaf 1 ECX
inline constexpr std::uint32_t kAvx512F = 1u << 16;     // leaf 7 EBX
inline constexpr std::uint32_t kAvx512Bw = 1u << 30;    // leaf 7 EBX
inline constexpr std::uint32_t kAvx512Vbmi2 = 1u << 6;  // leaf 7 ECX
// XCR0: SSE and AVX state, and the mask registers and all 32 zmm registers.
inline constexpr std::uint64_t kZmmState = 0xE6;
}  // namespace feature_bits

// What this processor reports; all zero where it is not x86.
ProcessorReport ReadProcessor() noexcept;

// The highest level that a processor reporting `report` runs: the wide
// registers count only when the system saves them. A cap lowers it.
SimdLevel LevelFor(const ProcessorReport& report, std::optional<SimdLevel> cap = std::nullopt) noexcept;

// Whether this processor (and its system, for the wide registers) runs `level`.
bool LevelSupported(SimdLevel level) noexcept;

}  // namespace qualden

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

// What this processor reports; all zero where it is not x86.
ProcessorReport ReadProcessor() noexcept;

// The highest level that a processor reporting `report` runs: the wide
// registers count only when the system saves them. A cap lowers it.
SimdLevel LevelFor(const ProcessorReport& report, std::optional<SimdLevel> cap = std::nullopt) noexcept;

// Whether this processor (and its system, for the wide registers) runs `level`.
bool LevelSupported(SimdLevel level) noexcept;

}  // namespace qualden

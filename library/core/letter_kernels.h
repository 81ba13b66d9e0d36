#pragma once
// The letter generator's inner loop, once per instruction-set level. Every
// level turns the same draws into the same letters; they differ only in how
// many draws they hash, filter and compact at a time.

#include <cstddef>
#include <cstdint>

namespace qualden {

enum class SimdLevel : std::uint8_t {
    Plain = 0,  // no vector registers: the path kept for any processor
    Sse2 = 1,   // 16 draws at a time, compacted by plain stores: the floor on x86
    Sse41 = 2,  // 16 at a time, compacted by byte shuffles (SSSE3 and SSE4.1)
    Avx2 = 3,   // 32 at a time
};
inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Sse41, SimdLevel::Avx2};

const char* ToString(SimdLevel level) noexcept;

struct FillResult {
    std::size_t letters;  // written to out[0, letters)
    std::uint64_t draws;  // positions used, from the first one on
};

// Writes the letters of the draws at position, position + 1, ... into out
// until `count` letters are written or `limit` draws are used, whichever
// comes first. Stops right after the draw that gave the last letter, and
// stores nothing at or past out + count.
using FillKernel = FillResult (*)(std::uint64_t position, std::uint64_t limit, std::uint8_t* out,
                                  std::size_t count) noexcept;

// Whether this processor (and its system, for the wide registers) runs `level`.
bool LevelSupported(SimdLevel level) noexcept;

// The highest level supported, found by asking the processor.
SimdLevel DetectLevel() noexcept;

// The kernel of `level`; only to be called when LevelSupported(level).
FillKernel KernelFor(SimdLevel level) noexcept;

// The kernel of the highest supported level, chosen at the first call and
// kept; nothing is chosen while a module loads.
FillKernel ChosenKernel() noexcept;

}  // namespace qualden

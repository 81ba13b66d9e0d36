#pragma once
// The letter generator's inner loop, once per instruction-set level. Every
// level turns the same draws into the same letters; they differ only in how
// many draws they hash, filter and compact at a time.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simd_level.h"

namespace qualden {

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

// The kernel of `level`; only to be called when LevelSupported(level).
FillKernel KernelFor(SimdLevel level) noexcept;

// What caps the level, read once: a level, or none for no cap.
using LevelCapReader = std::optional<SimdLevel> (*)() noexcept;

// The kernel of the highest supported level, or of the cap's level when
// that is lower, chosen at the first call and kept (so is the cap, read
// then); nothing is chosen while a module loads.
FillKernel ChosenKernel(LevelCapReader readCap) noexcept;
inline FillKernel ChosenKernel() noexcept { return ChosenKernel(nullptr); }

}  // namespace qualden

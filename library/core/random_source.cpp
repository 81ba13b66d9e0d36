/*
 * Computes a run of numerators four lanes at a time, with the same results as DrawAt for each
 * index.
 */
#include "random_source.h"

#include <cstring>

namespace qualden {

namespace {

constexpr std::size_t kLanes = 4;
using Lanes = std::uint32_t __attribute__((vector_size(kLanes * sizeof(std::uint32_t))));
// The loop stores whole groups of four, so a remainder would write past the array.
static_assert(RandomSource::kRunLength % kLanes == 0);

}  // namespace

void RandomSource::DrawRun(std::uint64_t first, std::uint32_t (&numerators)[kRunLength]) noexcept {
    const auto low = static_cast<std::uint32_t>(first);
    if (low > UINT32_MAX - (kRunLength - 1)) {  // the high word changes inside the run
        for (std::size_t i = 0; i < kRunLength; ++i) numerators[i] = DrawAt(first + i);
        return;
    }
    // One offset serves the whole run because its positions share a high word.
    const std::uint32_t base = low + HighWordOffset(first);
    Lanes counter = Lanes{0, 1, 2, 3} + base;
    for (std::size_t i = 0; i < kRunLength; i += kLanes) {
        const Lanes drawn = Mix(counter) >> (32 - kBits);
        std::memcpy(&numerators[i], &drawn, sizeof drawn);
        counter += static_cast<std::uint32_t>(kLanes);
    }
}

}  // namespace qualden

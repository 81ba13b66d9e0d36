#pragma once
// The byte-shuffle compaction that the SSE4.1 and AVX2 kernels share. Each of
// them includes this after its own intrinsics header; all of it lives in an
// unnamed namespace, so that each file compiles its own copy for its level.

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// Row m holds the byte shuffle indices that gather the bytes of the set bits
// of the 8-bit mask m to the front: in its low half for the low eight bytes
// of a register, in its high half for the high eight; setBits[m] counts
// them. A whole register wide, the rows need no instruction to move the high
// eight's indices, which a load from the middle of a row reads first (the
// padding keeps the last such load inside the table). Plain arrays rather
// than std::array, whose members would be functions shared with files built
// for other levels.
struct GatherTables {
    alignas(16) std::uint8_t indices[256][16];
    std::uint8_t padding[8];
    std::uint8_t setBits[256];
};

constexpr GatherTables MakeGatherTables() noexcept {
    GatherTables tables{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned taken = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (mask & (1u << bit)) {
                tables.indices[mask][taken] = static_cast<std::uint8_t>(bit);
                tables.indices[mask][8 + taken] = static_cast<std::uint8_t>(8 + bit);
                ++taken;
            }
        }
        tables.setBits[mask] = static_cast<std::uint8_t>(taken);
    }
    return tables;
}

constexpr GatherTables kTables = MakeGatherTables();
constexpr const std::uint8_t (&kGather)[256][16] = kTables.indices;
constexpr const std::uint8_t (&kSetBits)[256] = kTables.setBits;

// Stores the bytes of `values` whose mask bit is set to out, in order, and
// returns their number: the low eight and the high eight each gathered by one
// shuffle, with indices read straight from the table. May store up to 16 bytes.
inline std::size_t StoreGathered(__m128i values, std::uint32_t mask, std::uint8_t* out) noexcept {
    const std::uint32_t low = mask & 0xFF;
    const std::uint32_t high = (mask >> 8) & 0xFF;
    const __m128i lowIndices = _mm_load_si128(reinterpret_cast<const __m128i*>(kGather[low]));
    const __m128i highIndices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kGather[high][8]));
    const std::size_t lowCount = kSetBits[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(values, lowIndices));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + lowCount), _mm_shuffle_epi8(values, highIndices));
    return lowCount + kSetBits[high];
}

}  // namespace

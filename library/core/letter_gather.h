#pragma once
// The byte-shuffle compaction that the SSE4.1 and AVX2 kernels share. Each of
// them includes this after its own intrinsics header; all of it lives in an
// unnamed namespace, so that each file compiles its own copy for its level.

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// Byte shuffle indices that gather the set bits of an 8-bit mask to the front,
// for the levels with byte shuffles, and the number of set bits. Plain arrays
// rather than std::array, whose members would be functions shared with files
// built for other levels.
struct GatherTables {
    std::uint64_t indices[256];
    std::uint8_t setBits[256];
};

constexpr GatherTables MakeGatherTables() noexcept {
    GatherTables tables{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t indices = 0;
        unsigned taken = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (mask & (1u << bit)) indices |= std::uint64_t{bit} << (8 * taken++);
        }
        tables.indices[mask] = indices;
        tables.setBits[mask] = static_cast<std::uint8_t>(taken);
    }
    return tables;
}

constexpr GatherTables kTables = MakeGatherTables();
constexpr const std::uint64_t (&kGather)[256] = kTables.indices;
constexpr const std::uint8_t (&kSetBits)[256] = kTables.setBits;

// Stores the bytes of `values` whose mask bit is set to out, in order, and
// returns their number: the low eight and the high eight gathered by one
// shuffle. May store up to 16 bytes.
inline std::size_t StoreGathered(__m128i values, std::uint32_t mask, std::uint8_t* out) noexcept {
    const __m128i indices = _mm_add_epi8(_mm_set_epi64x(static_cast<long long>(kGather[(mask >> 8) & 0xFF]),
                                                        static_cast<long long>(kGather[mask & 0xFF])),
                                         _mm_set_epi64x(0x0808080808080808LL, 0));
    const __m128i gathered = _mm_shuffle_epi8(values, indices);
    const std::size_t low = kSetBits[mask & 0xFF];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), gathered);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + low), _mm_unpackhi_epi64(gathered, gathered));
    return low + kSetBits[(mask >> 8) & 0xFF];
}

}  // namespace

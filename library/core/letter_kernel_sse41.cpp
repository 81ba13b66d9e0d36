// SSE4.1 (with SSSE3): the 32-bit multiply in one instruction, and the letters
// of each eight draws gathered to the front by one byte shuffle.
#include <smmintrin.h>

#include "letter_kernel_body.h"

namespace {

inline __m128i Scaled(__m128i x) noexcept {
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
    x = _mm_mullo_epi32(x, _mm_set1_epi32(0x7FEB352D));
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 15));
    x = _mm_mullo_epi32(x, _mm_set1_epi32(static_cast<int>(0x846CA68Bu)));
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
    const __m128i k = _mm_srli_epi32(x, 32 - qualden::RandomSource::kBits);
    const __m128i times125 = _mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(k, 7), _mm_slli_epi32(k, 1)), k);
    return _mm_srli_epi32(times125, 24);
}

// Gathers the letters of 16 byte values: the low eight to the front of the low
// half, the high eight to the front of the high half; returns both counts.
inline __m128i Gather(__m128i values, std::uint32_t mask) noexcept {
    const __m128i indices = _mm_add_epi8(_mm_set_epi64x(static_cast<long long>(kGather[(mask >> 8) & 0xFF]),
                                                        static_cast<long long>(kGather[mask & 0xFF])),
                                         _mm_set_epi64x(0x0808080808080808LL, 0));
    return _mm_shuffle_epi8(values, indices);
}

inline std::size_t StoreGathered(__m128i values, std::uint32_t mask, std::uint8_t* out) noexcept {
    const __m128i gathered = Gather(values, mask);
    const std::size_t low = kSetBits[mask & 0xFF];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), gathered);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + low), _mm_unpackhi_epi64(gathered, gathered));
    return low + kSetBits[(mask >> 8) & 0xFF];
}

struct Sse41Block {
    static constexpr std::size_t kWidth = 16;
    struct Drawn {
        __m128i values;
        std::uint32_t mask;
    };

    static Drawn Draw(std::uint32_t counter) noexcept {
        const __m128i first = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(counter)), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i s0 = Scaled(first);
        const __m128i s1 = Scaled(_mm_add_epi32(first, _mm_set1_epi32(4)));
        const __m128i s2 = Scaled(_mm_add_epi32(first, _mm_set1_epi32(8)));
        const __m128i s3 = Scaled(_mm_add_epi32(first, _mm_set1_epi32(12)));
        const __m128i values = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
        const __m128i folded = _mm_or_si128(values, _mm_set1_epi8(0x20));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8(96)), _mm_cmpgt_epi8(_mm_set1_epi8(123), folded));
        return {values, static_cast<std::uint32_t>(_mm_movemask_epi8(letter))};
    }

    static std::size_t Store(const Drawn& drawn, std::uint32_t mask, std::uint8_t* out) noexcept {
        return StoreGathered(drawn.values, mask, out);
    }
};

}  // namespace

namespace qualden::kernels {

FillResult FillSse41(std::uint64_t position, std::uint64_t limit, std::uint8_t* out, std::size_t count) noexcept {
    return FillWith<Sse41Block>(position, limit, out, count);
}

}  // namespace qualden::kernels

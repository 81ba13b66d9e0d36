// SSE2, the floor of every x86 the library runs on: four hashes per register,
// emulating the 32-bit multiply that SSE2 lacks; the letters are compacted by
// plain stores.
#include <emmintrin.h>

#include "letter_kernel_body.h"

namespace {

inline __m128i MultiplyLow(__m128i x, std::uint32_t factor) noexcept {
    const __m128i f = _mm_set1_epi32(static_cast<int>(factor));
    const __m128i even = _mm_mul_epu32(x, f);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), f);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i Scaled(__m128i x) noexcept {
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
    x = MultiplyLow(x, 0x7FEB352Du);
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 15));
    x = MultiplyLow(x, 0x846CA68Bu);
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
    const __m128i k = _mm_srli_epi32(x, 32 - qualden::RandomSource::kBits);
    const __m128i times125 = _mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(k, 7), _mm_slli_epi32(k, 1)), k);
    return _mm_srli_epi32(times125, 24);
}

struct Sse2Block {
    static constexpr std::size_t kWidth = 16;
    struct Drawn {
        __m128i values;  // one byte per draw, in draw order
        std::uint32_t mask;
    };

    static Drawn Draw(std::uint32_t counter) noexcept {
        const __m128i first = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(counter)), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i four = _mm_set1_epi32(4);
        const __m128i s0 = Scaled(first);
        const __m128i s1 = Scaled(_mm_add_epi32(first, four));
        const __m128i s2 = Scaled(_mm_add_epi32(first, _mm_add_epi32(four, four)));
        const __m128i s3 = Scaled(_mm_add_epi32(first, _mm_set1_epi32(12)));
        const __m128i values = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
        const __m128i folded = _mm_or_si128(values, _mm_set1_epi8(0x20));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8(96)), _mm_cmpgt_epi8(_mm_set1_epi8(123), folded));
        return {values, static_cast<std::uint32_t>(_mm_movemask_epi8(letter))};
    }

    static std::size_t Store(const Drawn& drawn, std::uint32_t mask, std::uint8_t* out) noexcept {
        std::uint8_t values[kWidth];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values), drawn.values);
        return StoreEach(values, mask, out);
    }
};

}  // namespace

namespace qualden::kernels {

FillResult FillSse2(std::uint64_t position, std::uint64_t limit, std::uint8_t* out, std::size_t count) noexcept {
    return FillWith<Sse2Block>(position, limit, out, count);
}

}  // namespace qualden::kernels

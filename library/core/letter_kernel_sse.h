#pragma once
// What the SSE2 and SSE4.1 kernels share: sixteen draws hashed four to a
// register and packed to bytes with their letter mask. Each level supplies its
// 32-bit low multiply (SSE2 emulates it) and includes this after its own
// intrinsics header, so that the code is built for that level alone.

#include <emmintrin.h>

#include "letter_kernel_body.h"

namespace {

template <__m128i (*MultiplyLow)(__m128i, std::uint32_t)>
struct SseDraws {
    static constexpr std::size_t kWidth = 16;
    struct Drawn {
        __m128i values;  // one byte per draw, in draw order
        std::uint32_t mask;
    };

    // The 0..124 values of four hashed counters, in 32-bit lanes.
    static __m128i Scaled(__m128i x) noexcept {
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
        x = MultiplyLow(x, qualden::RandomSource::kFirstMultiplier);
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 15));
        x = MultiplyLow(x, qualden::RandomSource::kSecondMultiplier);
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
        const __m128i k = _mm_srli_epi32(x, 32 - qualden::RandomSource::kBits);
        const __m128i times125 = _mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(k, 7), _mm_slli_epi32(k, 1)), k);
        return _mm_srli_epi32(times125, 24);
    }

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
};

}  // namespace

#pragma once
// What the SSE2 and SSE4.1 kernels share: sixteen draws hashed four to a
// register and packed to bytes with their letter mask. Each level supplies its
// 32-bit low multiply and its product by 125 (SSE2 has no 32-bit multiply) and
// includes this after its own intrinsics header, so that the code is built for
// that level alone.

#include <emmintrin.h>

#include "letter_kernel_body.h"
#include "random_source.h"

namespace {

// Level::MultiplyLow(x, factor) and Level::Times125(x), lane by lane.
template <class Level>
struct SseDraws {
    static constexpr std::size_t kWidth = 16;
    static constexpr bool kDrawAhead = true;
    struct Drawn {
        __m128i values;  // one byte per draw, in draw order
        std::uint32_t mask;
    };

    // The hash of four counters from its second step on (the first xor-shift
    // done), scaled: floor(k * 125 / 2^24) for the top 24 bits k is the byte
    // at bits 24..31 of each lane, with the rest of the product below it.
    static __m128i ScaledHigh(__m128i x) noexcept {
        x = Level::MultiplyLow(x, qualden::RandomSource::kFirstMultiplier);
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 15));
        x = Level::MultiplyLow(x, qualden::RandomSource::kSecondMultiplier);
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
        return Level::Times125(_mm_srli_epi32(x, 32 - qualden::RandomSource::kBits));
    }

    // Register i holds the counters of draws i, i + 4, i + 8 and i + 12, so
    // that putting its scaled byte at byte i of each lane leaves all sixteen
    // in draw order without a shuffle.
    static Drawn Draw(std::uint32_t counter) noexcept {
        const __m128i first = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(counter)), _mm_setr_epi32(0, 4, 8, 12));
        __m128i c0 = first;
        __m128i c1 = _mm_add_epi32(first, _mm_set1_epi32(1));
        __m128i c2 = _mm_add_epi32(first, _mm_set1_epi32(2));
        __m128i c3 = _mm_add_epi32(first, _mm_set1_epi32(3));
        if ((counter & 0xFFFFu) <= 0x10000u - kWidth) [[likely]] {
            // The block's counters share their high half: one word to xor.
            const __m128i high = _mm_set1_epi32(static_cast<int>(counter >> 16));
            c0 = _mm_xor_si128(c0, high);
            c1 = _mm_xor_si128(c1, high);
            c2 = _mm_xor_si128(c2, high);
            c3 = _mm_xor_si128(c3, high);
        } else {
            c0 = _mm_xor_si128(c0, _mm_srli_epi32(c0, 16));
            c1 = _mm_xor_si128(c1, _mm_srli_epi32(c1, 16));
            c2 = _mm_xor_si128(c2, _mm_srli_epi32(c2, 16));
            c3 = _mm_xor_si128(c3, _mm_srli_epi32(c3, 16));
        }
        const __m128i s0 = _mm_srli_epi32(ScaledHigh(c0), 24);
        // Bytes 1 and 2 are moved by the multiplier ports, which the hash
        // leaves idle more than the shift ports: the high half of each lane
        // brought down by a pair-wise multiply-add, and its top byte brought
        // down within the half by a high multiply by 2^8.
        const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i s1 = _mm_madd_epi16(_mm_and_si128(ScaledHigh(c1), top), _mm_set1_epi32(0x10000));
        const __m128i s2 = _mm_mulhi_epu16(ScaledHigh(c2), _mm_set1_epi32(0x1000000));
        const __m128i s3 = _mm_and_si128(ScaledHigh(c3), top);
        const __m128i values = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
        return {values, static_cast<std::uint32_t>(_mm_movemask_epi8(LetterBytes(values)))};
    }

    // 0xFF in each byte whose 0..124 value is a letter: with bit 5 set, the
    // letters are 97..122, which adding 31 moves to the signed bytes below -102.
    static __m128i LetterBytes(__m128i values) noexcept {
        const __m128i folded = _mm_or_si128(values, _mm_set1_epi8(0x20));
        return _mm_cmpgt_epi8(_mm_set1_epi8(-102), _mm_add_epi8(folded, _mm_set1_epi8(31)));
    }
};

}  // namespace

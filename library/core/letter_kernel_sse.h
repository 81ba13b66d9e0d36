#pragma once
// What the SSE2 and SSE4.1 kernels share: the hash of four draws a register
// with its scale, the letter mask of sixteen bytes, and the block of sixteen
// draws that SSE2 uses (SSE4.1 takes 32 a block, letter_kernel_sse41.cpp).
// Each level supplies its 32-bit low multiply and its product by 125 (SSE2
// has no 32-bit multiply) and includes this after its own intrinsics header,
// so that the code is built for that level alone.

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

    // The hash of four counters after its first multiply, scaled:
    // floor(k * 125 / 2^24) for the top 24 bits k is the byte at bits 24..31
    // of each lane, with the rest of the product below it.
    static __m128i ScaledHigh(__m128i x) noexcept {
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 15));
        x = Level::MultiplyLow(x, qualden::RandomSource::kSecondMultiplier);
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 16));
        return Level::Times125(_mm_srli_epi32(x, 32 - qualden::RandomSource::kBits));
    }

    // Register i holds the counters of draws i, i + 4, i + 8 and i + 12, so
    // that putting its scaled byte at byte i of each lane leaves all sixteen
    // in draw order without a shuffle.
    // lanes_ holds each draw's part of the hash's first multiply, products_
    // each block's (FirstProducts).
    class Span {
    public:
        explicit Span(std::uint32_t high) noexcept : products_(high), lanes_{} {
            const __m128i low = _mm_set1_epi32(static_cast<int>(products_.DrawXor()));
            for (int i = 0; i < 4; ++i) {
                const __m128i draws = _mm_setr_epi32(i, i + 4, i + 8, i + 12);
                lanes_[i] = Level::MultiplyLow(_mm_xor_si128(draws, low), qualden::RandomSource::kFirstMultiplier);
            }
        }

        Drawn Draw(std::uint32_t first) const noexcept {
            const __m128i block = _mm_set1_epi32(static_cast<int>(products_.OfBlock(first)));
            const __m128i s0 = _mm_srli_epi32(ScaledHigh(_mm_add_epi32(block, lanes_[0])), 24);
            // Bytes 1 and 2 are moved by the multiplier ports, which the hash
            // leaves idle more than the shift ports: the high half of each
            // lane brought down by a pair-wise multiply-add, and its top byte
            // brought down within the half by a high multiply by 2^8.
            const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            const __m128i s1 = _mm_madd_epi16(_mm_and_si128(ScaledHigh(_mm_add_epi32(block, lanes_[1])), top),
                                              _mm_set1_epi32(0x10000));
            const __m128i s2 = _mm_mulhi_epu16(ScaledHigh(_mm_add_epi32(block, lanes_[2])), _mm_set1_epi32(0x1000000));
            const __m128i s3 = _mm_and_si128(ScaledHigh(_mm_add_epi32(block, lanes_[3])), top);
            const __m128i values = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
            return {values, static_cast<std::uint32_t>(_mm_movemask_epi8(LetterBytes(values)))};
        }

    private:
        FirstProducts<kWidth> products_;
        __m128i lanes_[4];
    };

    // 0xFF in each byte whose 0..124 value is a letter: with bit 5 set, the
    // letters are 97..122, which adding 5 moves to the signed bytes above 101;
    // the other values land below it.
    static __m128i LetterBytes(__m128i values) noexcept {
        const __m128i folded = _mm_or_si128(values, _mm_set1_epi8(0x20));
        return _mm_cmpgt_epi8(_mm_add_epi8(folded, _mm_set1_epi8(5)), _mm_set1_epi8(101));
    }
};

}  // namespace

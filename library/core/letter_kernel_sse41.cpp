// SSE4.1 (with SSSE3): the 32-bit multiply in one instruction, 32 draws a
// block as the AVX2 kernel takes them, in eight registers of four put in
// order by packs, and the letters of each eight draws gathered to the front
// by one byte shuffle. Eight registers a block share one scalar product and
// its broadcast and give the processor more independent hashes to overlap
// than four do: about 9 % faster than blocks of sixteen.
#include <smmintrin.h>

#include "letter_gather.h"
#include "letter_kernel_sse.h"

namespace {

struct Sse41Arithmetic {
    static __m128i MultiplyLow(__m128i x, std::uint32_t factor) noexcept {
        return _mm_mullo_epi32(x, _mm_set1_epi32(static_cast<int>(factor)));
    }
    // In one multiply: the compilers would rather make it two shifts and two
    // adds, which land on the ports that the hash's shifts already fill.
    static __m128i Times125(__m128i k) noexcept {
        __m128i factor = _mm_set1_epi32(125);
        __asm__("" : "+x"(factor));
        return _mm_mullo_epi32(k, factor);
    }
};

using Sse41Draws = SseDraws<Sse41Arithmetic>;

struct Sse41Block {
    static constexpr std::size_t kWidth = 32;
    static constexpr bool kDrawAhead = true;
    struct Drawn {
        __m128i low;   // draws 0..15 of the block, one byte each, in order
        __m128i high;  // draws 16..31
        std::uint32_t mask;
    };

    // Register i holds the counters of draws 4i .. 4i + 3, and two rounds of
    // packs put each sixteen scaled bytes in draw order: seven instructions,
    // where placing each register's bytes at its own byte of the lanes (as
    // SSE2 does) takes eight and a constant.
    // lanes_ holds each draw's part of the hash's first multiply, products_
    // each block's (FirstProducts).
    class Span {
    public:
        explicit Span(std::uint32_t high) noexcept : products_(high), lanes_{} {
            const __m128i low = _mm_set1_epi32(static_cast<int>(products_.DrawXor()));
            for (int i = 0; i < 8; ++i) {
                const __m128i draws = _mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(4 * i));
                lanes_[i] =
                    Sse41Arithmetic::MultiplyLow(_mm_xor_si128(draws, low), qualden::RandomSource::kFirstMultiplier);
            }
        }

        Drawn Draw(std::uint32_t first) const noexcept {
            const __m128i block = _mm_set1_epi32(static_cast<int>(products_.OfBlock(first)));
            const __m128i low = Sixteen(block, &lanes_[0]);
            const __m128i high = Sixteen(block, &lanes_[4]);
            const auto lowMask = static_cast<std::uint32_t>(_mm_movemask_epi8(Sse41Draws::LetterBytes(low)));
            const auto highMask = static_cast<std::uint32_t>(_mm_movemask_epi8(Sse41Draws::LetterBytes(high)));
            return {low, high, lowMask | highMask << 16};
        }

    private:
        static __m128i Scaled(__m128i block, __m128i lane) noexcept {
            return _mm_srli_epi32(Sse41Draws::ScaledHigh(_mm_add_epi32(block, lane)), 24);
        }

        static __m128i Sixteen(__m128i block, const __m128i* lanes) noexcept {
            return _mm_packus_epi16(_mm_packs_epi32(Scaled(block, lanes[0]), Scaled(block, lanes[1])),
                                    _mm_packs_epi32(Scaled(block, lanes[2]), Scaled(block, lanes[3])));
        }

        FirstProducts<kWidth> products_;
        __m128i lanes_[8];
    };

    static std::size_t Store(const Drawn& drawn, std::uint32_t mask, std::uint8_t* out) noexcept {
        const std::size_t low = StoreGathered(drawn.low, mask & 0xFFFF, out);
        return low + StoreGathered(drawn.high, mask >> 16, out + low);
    }
};

}  // namespace

namespace qualden::kernels {

FillResult FillSse41(std::uint64_t position, std::uint64_t limit, std::uint8_t* out, std::size_t count) noexcept {
    return FillWith<Sse41Block>(position, limit, out, count);
}

}  // namespace qualden::kernels

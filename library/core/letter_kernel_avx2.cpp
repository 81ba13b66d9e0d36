// AVX2: eight hashes per register, 32 draws per block, gathered by byte
// shuffles eight at a time.
#include <immintrin.h>

#include "letter_gather.h"
#include "letter_kernel_body.h"

namespace {

// k * 125 in one multiply. The compilers would rather make it two shifts and
// two adds, which land on the ports that the hash's shifts already fill.
inline __m256i Times125(__m256i k) noexcept {
    __m256i factor = _mm256_set1_epi32(125);
    __asm__("" : "+x"(factor));
    return _mm256_mullo_epi32(k, factor);
}

// The hash of eight counters after its first multiply, scaled:
// floor(k * 125 / 2^24) for the top 24 bits k is the byte at bits 24..31 of
// each lane, with the rest of the product below it.
inline __m256i ScaledHigh(__m256i x) noexcept {
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 15));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32(static_cast<int>(qualden::RandomSource::kSecondMultiplier)));
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
    return Times125(_mm256_srli_epi32(x, 32 - qualden::RandomSource::kBits));
}

struct Avx2Block {
    static constexpr std::size_t kWidth = 32;
    static constexpr bool kDrawAhead = true;
    struct Drawn {
        __m256i values;
        std::uint32_t mask;
    };

    // Register i holds the counters of draws 4i .. 4i + 3 in its low half and
    // 16 + 4i .. 16 + 4i + 3 in its high half: two rounds of packs, which
    // work within each half, then leave all 32 values in draw order.
    // lanes_ holds each draw's part of the hash's first multiply, products_
    // each block's (FirstProducts).
    class Span {
    public:
        explicit Span(std::uint32_t high) noexcept : products_(high), lanes_{} {
            const __m256i low = _mm256_set1_epi32(static_cast<int>(products_.DrawXor()));
            const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(qualden::RandomSource::kFirstMultiplier));
            for (int i = 0; i < 4; ++i) {
                const __m256i draws =
                    _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 16, 17, 18, 19), _mm256_set1_epi32(4 * i));
                lanes_[i] = _mm256_mullo_epi32(_mm256_xor_si256(draws, low), multiplier);
            }
        }

        Drawn Draw(std::uint32_t first) const noexcept {
            const __m256i block = _mm256_set1_epi32(static_cast<int>(products_.OfBlock(first)));
            const auto scaled = [&](int i) {
                return _mm256_srli_epi32(ScaledHigh(_mm256_add_epi32(block, lanes_[i])), 24);
            };
            const __m256i values = _mm256_packus_epi16(_mm256_packus_epi32(scaled(0), scaled(1)),
                                                       _mm256_packus_epi32(scaled(2), scaled(3)));
            // With bit 5 set the letters are 97..122, which adding 5 moves to
            // the signed bytes above 101; the other values land below it.
            const __m256i folded = _mm256_or_si256(values, _mm256_set1_epi8(0x20));
            const __m256i letter =
                _mm256_cmpgt_epi8(_mm256_add_epi8(folded, _mm256_set1_epi8(5)), _mm256_set1_epi8(101));
            return {values, static_cast<std::uint32_t>(_mm256_movemask_epi8(letter))};
        }

    private:
        FirstProducts<kWidth> products_;
        __m256i lanes_[4];
    };

    static std::size_t Store(const Drawn& drawn, std::uint32_t mask, std::uint8_t* out) noexcept {
        const std::size_t low = StoreGathered(_mm256_castsi256_si128(drawn.values), mask & 0xFFFF, out);
        return low + StoreGathered(_mm256_extracti128_si256(drawn.values, 1), mask >> 16, out + low);
    }
};

}  // namespace

namespace qualden::kernels {

FillResult FillAvx2(std::uint64_t position, std::uint64_t limit, std::uint8_t* out, std::size_t count) noexcept {
    return FillWith<Avx2Block>(position, limit, out, count);
}

}  // namespace qualden::kernels

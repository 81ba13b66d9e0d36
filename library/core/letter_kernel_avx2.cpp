// AVX2: eight hashes per register, 32 draws per block, gathered by byte
// shuffles eight at a time.
#include <immintrin.h>

#include "letter_gather.h"
#include "letter_kernel_body.h"

namespace {

inline __m256i Scaled(__m256i x) noexcept {
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32(static_cast<int>(qualden::RandomSource::kFirstMultiplier)));
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 15));
    x = _mm256_mullo_epi32(x, _mm256_set1_epi32(static_cast<int>(qualden::RandomSource::kSecondMultiplier)));
    x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
    const __m256i k = _mm256_srli_epi32(x, 32 - qualden::RandomSource::kBits);
    const __m256i times125 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_slli_epi32(k, 7), _mm256_slli_epi32(k, 1)), k);
    return _mm256_srli_epi32(times125, 24);
}

struct Avx2Block {
    static constexpr std::size_t kWidth = 32;
    struct Drawn {
        __m256i values;
        std::uint32_t mask;
    };

    static Drawn Draw(std::uint32_t counter) noexcept {
        const __m256i first =
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(counter)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i s0 = Scaled(first);
        const __m256i s1 = Scaled(_mm256_add_epi32(first, _mm256_set1_epi32(8)));
        const __m256i s2 = Scaled(_mm256_add_epi32(first, _mm256_set1_epi32(16)));
        const __m256i s3 = Scaled(_mm256_add_epi32(first, _mm256_set1_epi32(24)));
        // The packs work inside each 128-bit half; one permutation of 32-bit
        // groups puts the bytes back in draw order.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
        const __m256i values = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        const __m256i folded = _mm256_or_si256(values, _mm256_set1_epi8(0x20));
        const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(folded, _mm256_set1_epi8(96)),
                                                _mm256_cmpgt_epi8(_mm256_set1_epi8(123), folded));
        return {values, static_cast<std::uint32_t>(_mm256_movemask_epi8(letter))};
    }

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

// SSE2, the floor of every x86 the library runs on: four hashes per register,
// emulating the 32-bit multiply that SSE2 lacks; the letters are compacted by
// plain stores.
#include <emmintrin.h>

#include "letter_kernel_sse.h"

namespace {

struct Sse2Arithmetic {
    static __m128i MultiplyLow(__m128i x, std::uint32_t factor) noexcept {
        const __m128i f = _mm_set1_epi32(static_cast<int>(factor));
        const __m128i even = _mm_mul_epu32(x, f);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), f);
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    // 125 = 128 - 2 - 1: cheaper than the emulated multiply.
    static __m128i Times125(__m128i k) noexcept {
        return _mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(k, 7), _mm_slli_epi32(k, 1)), k);
    }
};

struct Sse2Block : SseDraws<Sse2Arithmetic> {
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

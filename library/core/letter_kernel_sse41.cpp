// SSE4.1 (with SSSE3): the 32-bit multiply in one instruction, and the letters
// of each eight draws gathered to the front by one byte shuffle.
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

struct Sse41Block : SseDraws<Sse41Arithmetic> {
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

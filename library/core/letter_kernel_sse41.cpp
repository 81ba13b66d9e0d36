// SSE4.1 (with SSSE3): the 32-bit multiply in one instruction, and the letters
// of each eight draws gathered to the front by one byte shuffle.
#include <smmintrin.h>

#include "letter_kernel_sse.h"

namespace {

inline __m128i MultiplyLow(__m128i x, std::uint32_t factor) noexcept {
    return _mm_mullo_epi32(x, _mm_set1_epi32(static_cast<int>(factor)));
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

struct Sse41Block : SseDraws<MultiplyLow> {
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

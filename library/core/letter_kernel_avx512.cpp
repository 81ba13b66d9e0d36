// AVX-512 (F, BW and VBMI2): sixteen hashes per register, 64 draws per
// block, the letter test straight into a mask register and the letters
// compressed to the front of one register; the last block of a call is
// stored through a byte mask, so nothing lands at or past its end.
// GCC 12's AVX-512 intrinsics start some results from a self-initialised
// "undefined" register, which its own warning then takes for a read of an
// uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "letter_kernel_body.h"

namespace {

// k * 125 in one multiply, kept from becoming shifts and adds on the ports
// that the hash's shifts already fill.
inline __m512i Times125(__m512i k) noexcept {
    __m512i factor = _mm512_set1_epi32(125);
    __asm__("" : "+v"(factor));
    return _mm512_mullo_epi32(k, factor);
}

// The hash of sixteen counters after its first multiply, scaled:
// floor(k * 125 / 2^24) for the top 24 bits k is the byte at bits 24..31 of
// each lane, with the rest of the product below it.
inline __m512i ScaledHigh(__m512i x) noexcept {
    x = _mm512_xor_si512(x, _mm512_srli_epi32(x, 15));
    x = _mm512_mullo_epi32(x, _mm512_set1_epi32(static_cast<int>(qualden::RandomSource::kSecondMultiplier)));
    x = _mm512_xor_si512(x, _mm512_srli_epi32(x, 16));
    return Times125(_mm512_srli_epi32(x, 32 - qualden::RandomSource::kBits));
}

// The bytes below n of a register, n < 64.
inline __mmask64 BytesBelow(std::size_t n) noexcept { return (std::uint64_t{1} << n) - 1; }

struct Avx512Block {
    static constexpr std::size_t kWidth = 64;
    static constexpr bool kDrawAhead = true;
    struct Drawn {
        __m512i values;
        std::uint64_t mask;
    };

    // Register i holds the counters of draws i, i + 4, ..., i + 60, so that
    // putting its scaled byte at byte i of each lane leaves all 64 in draw
    // order without a shuffle.
    // lanes_ holds each draw's part of the hash's first multiply, products_
    // each block's (FirstProducts).
    class Span {
    public:
        explicit Span(std::uint32_t high) noexcept : products_(high), lanes_{} {
            const __m512i low = _mm512_set1_epi32(static_cast<int>(products_.DrawXor()));
            const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(qualden::RandomSource::kFirstMultiplier));
            const __m512i draws = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60);
            for (int i = 0; i < 4; ++i) {
                lanes_[i] = _mm512_mullo_epi32(_mm512_xor_si512(_mm512_add_epi32(draws, _mm512_set1_epi32(i)), low),
                                               multiplier);
            }
        }

        Drawn Draw(std::uint32_t first) const noexcept {
            const __m512i block = _mm512_set1_epi32(static_cast<int>(products_.OfBlock(first)));
            // Each scaled byte shifted in below the ones of the registers
            // after it: draw 4j + i lands in byte i of lane j.
            __m512i values = _mm512_srli_epi32(ScaledHigh(_mm512_add_epi32(block, lanes_[3])), 24);
            values = _mm512_shldi_epi32(values, ScaledHigh(_mm512_add_epi32(block, lanes_[2])), 8);
            values = _mm512_shldi_epi32(values, ScaledHigh(_mm512_add_epi32(block, lanes_[1])), 8);
            values = _mm512_shldi_epi32(values, ScaledHigh(_mm512_add_epi32(block, lanes_[0])), 8);
            // With bit 5 set the letters are 97..122, the only values that
            // lie less than 26 above 'a' as unsigned bytes.
            const __m512i folded = _mm512_or_si512(values, _mm512_set1_epi8(0x20));
            const __mmask64 letter =
                _mm512_cmplt_epu8_mask(_mm512_sub_epi8(folded, _mm512_set1_epi8('a')), _mm512_set1_epi8(26));
            return {values, letter};
        }

    private:
        FirstProducts<kWidth> products_;
        __m512i lanes_[4];
    };

    // The letters compressed into one register and stored whole, which is
    // faster than compressing them to memory.
    static std::size_t Store(const Drawn& drawn, std::uint64_t mask, std::uint8_t* out) noexcept {
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(mask, drawn.values));
        return static_cast<std::size_t>(__builtin_popcountll(mask));
    }

    // Only the first `room` bytes stored, `room` < 64. When the letters fill
    // them, the draws of the letters stored are the first `room` set bits of
    // the mask: a register with its first `room` bytes set, expanded to the
    // places of the mask's set bits, marks them.
    static LastBlock StoreLast(const Drawn& drawn, std::uint64_t mask, std::uint8_t* out, std::size_t room) noexcept {
        const __m512i letters = _mm512_maskz_compress_epi8(mask, drawn.values);
        const auto got = static_cast<std::size_t>(__builtin_popcountll(mask));
        if (got < room) {
            _mm512_mask_storeu_epi8(out, BytesBelow(got), letters);
            return {got, kWidth};
        }
        _mm512_mask_storeu_epi8(out, BytesBelow(room), letters);
        const __mmask64 stored =
            _mm512_movepi8_mask(_mm512_maskz_expand_epi8(mask, _mm512_movm_epi8(BytesBelow(room))));
        return {room, 64 - static_cast<std::uint32_t>(__builtin_clzll(stored))};
    }
};

}  // namespace

namespace qualden::kernels {

FillResult FillAvx512(std::uint64_t position, std::uint64_t limit, std::uint8_t* out, std::size_t count) noexcept {
    return FillWith<Avx512Block>(position, limit, out, count);
}

}  // namespace qualden::kernels

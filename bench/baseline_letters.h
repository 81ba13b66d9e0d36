#pragma once
// The loops a caller could write instead of calling the library, each with
// one sequence across calls: the baselines of both benchmarks.
//   CarefulLetters  the library's rule on xoshiro128++ words: x = floor(r * 125)
//                   with r = (w >> 8) * 2^-24, in integers, with rejection
//                   outside 65-90 and 97-122 and a branch-free store-and-advance
//   SixBitLetters   one 6-bit value per word, 52 and above rejected
//   Mt19937Letters  std::mt19937 behind std::uniform_int_distribution(0, 51)
//   RandLetters     rand() % 52

#include <cstdint>
#include <cstdlib>
#include <random>

namespace bench {

inline constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

class Xoshiro128 {
public:
    std::uint32_t Next() noexcept {
        const std::uint32_t result = Rotl(s_[0] + s_[3], 7) + s_[0];
        const std::uint32_t t = s_[1] << 9;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 11);
        return result;
    }

private:
    static std::uint32_t Rotl(std::uint32_t x, int k) noexcept { return (x << k) | (x >> (32 - k)); }
    std::uint32_t s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};
};

// Both loops keep the generator in a local, so that the stores through a char
// pointer, which may alias anything, do not force its state through memory.
inline void CarefulLetters(std::int32_t count, char* out, Xoshiro128& engine) noexcept {
    Xoshiro128 local = engine;
    std::int32_t filled = 0;
    while (filled < count) {
        const std::uint32_t x = ((local.Next() >> 8) * 125u) >> 24;
        out[filled] = static_cast<char>(x);
        filled += (x | 0x20u) - 97u < 26u;
    }
    engine = local;
}

inline void SixBitLetters(std::int32_t count, char* out, Xoshiro128& engine) noexcept {
    Xoshiro128 local = engine;
    std::int32_t filled = 0;
    while (filled < count) {
        const std::uint32_t v = local.Next() >> 26;
        out[filled] = kAlphabet[v < 52 ? v : 0];
        filled += v < 52;
    }
    engine = local;
}

inline void Mt19937Letters(std::int32_t count, char* out, std::mt19937& engine) {
    std::uniform_int_distribution<int> pick(0, 51);
    for (std::int32_t i = 0; i < count; ++i) out[i] = kAlphabet[pick(engine)];
}

inline void RandLetters(std::int32_t count, char* out) noexcept {
    for (std::int32_t i = 0; i < count; ++i) out[i] = kAlphabet[std::rand() % 52];
}

}  // namespace bench

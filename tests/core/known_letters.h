#pragma once
// Letters recorded once at fixed positions of the sequence, which every build
// must give, whatever its compiler, processor and kernel: among them the
// draws just before the hashed counter enters a new high half and just
// before the position wraps. Each row: where the letters start, the 16
// letters, and the position after the last draw they took.

#include <cstdint>

namespace qualden_test {

struct KnownLetters {
    std::uint64_t start;
    const char* letters;
    std::uint64_t end;
};

inline constexpr KnownLetters kKnownLetters[] = {
    {0x0000000000000000ull, "kUAucyjruLsOTPcM", 0x000000000000001Cull},
    {0x0000000000000007ull, "AucyjruLsOTPcMfK", 0x000000000000001Eull},
    {0x00000000000F4243ull, "GYUJHLTTHBMoEERS", 0x00000000000F426Dull},
    {0x00000000FFFFFFFAull, "BeiVbMkgVMuemfwD", 0x0000000100000023ull},
    {0x12345678FFFFFFFAull, "XldCPlnIxlhCXEjG", 0x1234567900000019ull},
    {0xFFFFFFFFFFFFFFFAull, "QvLkUAucyjruLsOT", 0x0000000000000018ull},
};
inline constexpr std::int32_t kKnownLetterCount = 16;

}  // namespace qualden_test

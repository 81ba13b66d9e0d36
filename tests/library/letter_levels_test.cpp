// The letter kernels as the Windows builds compile them (on x86 with the
// stack realigned for 4-byte-aligned callers), each level forced in turn and
// compared with the plain algorithm over many counts and start positions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "letter_fill.h"
#include "letter_kernels.h"
#include "plain_letters.h"
#include "random_letters.h"
#include "wine_test.h"

using qualden::RandomSource;
using qualden::SimdLevel;

namespace {

constexpr std::uint8_t kGuard = 0xA5;

struct Call {
    std::int32_t n;
    std::uint8_t* out;
    RandomSource* source;
    qualden::FillKernel fill;
    qualden::Checked<std::size_t> result = qualden::Failure{qualden::ErrorKind::IndexOutOfRange};
};

void __cdecl Fill(void* context) {
    auto& call = *static_cast<Call*>(context);
    call.result = qualden::RandomLetters(call.n, call.out, *call.source, call.fill);
}

}  // namespace

#if defined(__i386__)
// Calls fn(context) with the stack 4 bytes off the 16-byte alignment GCC keeps,
// as a Win32 caller may leave it: the vector kernels must realign for themselves.
extern "C" void __cdecl CallOffAlignment(void(__cdecl* fn)(void*), void* context);
__asm__(
    ".text\n"
    ".globl _CallOffAlignment\n"
    "_CallOffAlignment:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  andl $-16, %esp\n"
    "  pushl 12(%ebp)\n"
    "  call *8(%ebp)\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");
#else
// x64 callers keep the stack aligned by convention.
static void CallOffAlignment(void (*fn)(void*), void* context) { fn(context); }
#endif

namespace {

qualden::Checked<std::size_t> MisalignedCall(std::int32_t n, std::uint8_t* out, RandomSource& source,
                                             qualden::FillKernel fill) {
    Call call{n, out, &source, fill};
    CallOffAlignment(Fill, &call);
    return call.result;
}

}  // namespace

TEST_CASE(EveryLevelGivesThePlainLetters) {
    const std::uint64_t starts[] = {0, 7, 1000003, 0xFFFFFFFFull - 100, 0xFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull - 50};
    std::vector<std::int32_t> counts = {100, 255, 256, 257, 4095, 4096, 4097, 65536, 250000};
    for (std::int32_t n = 1; n <= 70; ++n) counts.push_back(n);
    int ran = 0;
    for (const SimdLevel level : qualden::kSimdLevels) {
        if (!qualden::LevelSupported(level)) {
            std::printf("  %s: not on this processor\n", ToString(level));
            continue;
        }
        ++ran;
        std::printf("  %s: compared\n", ToString(level));
        for (const auto start : starts) {
            for (const auto n : counts) {
                qualden_test::Context context(ToString(level), ", start ", start, ", n ", n);
                RandomSource source(start);
                std::vector<std::uint8_t> out(static_cast<std::size_t>(n) + 64, kGuard);
                const auto written = MisalignedCall(n, out.data(), source, qualden::KernelFor(level));
                std::uint64_t position = start;
                const auto plain = qualden_test::PlainLetters(static_cast<std::size_t>(n), position);
                CHECK(written);
                CHECK(std::equal(plain.begin(), plain.end(), out.begin()));
                CHECK_EQ(source.Position(), position);
                bool guarded = true;
                for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i)
                    guarded = guarded && out[i] == kGuard;
                CHECK(guarded);
            }
        }
    }
    std::printf("  the library runs %s here\n", ToString(qualden::LevelFor(qualden::ReadProcessor())));
    CHECK(ran >= 2);  // plain and at least SSE2 on any x86 this runs on
}

// A single letter from where the position stands is taken in one atomic
// step and claims nothing, whatever the position's high word: the 32-bit
// build reads that position in halves, and halves put together wrongly
// would send every such call the long way.
TEST_CASE(ASingleLetterIsTakenInOneStepFromAnyPosition) {
    class CountingSource {
    public:
        explicit CountingSource(std::uint64_t start) : source_(start) {}
        std::uint64_t Position() const { return source_.Position(); }
        std::uint64_t PositionGuess() const { return source_.PositionGuess(); }
        bool TryTake(std::uint64_t from, std::uint64_t to) { return source_.TryTake(from, to); }
        std::uint64_t Claim(std::uint64_t count) {
            ++claims;
            return source_.Claim(count);
        }
        void GiveBack(std::uint64_t claimEnd, std::uint64_t used) { source_.GiveBack(claimEnd, used); }
        int claims = 0;

    private:
        RandomSource source_;
    };
    const std::uint64_t starts[] = {0, 12345, 0x1'0000'0007ull, 0xABCD'0123'0000'4567ull, 0xFFFF'FFFF'7FFF'FFFFull};
    for (const auto start : starts) {
        qualden_test::Context context("start ", start);
        CountingSource source(start);
        std::uint8_t letter = kGuard;
        qualden::FillLetters({&letter, 1}, source);
        std::uint64_t position = start;
        const auto plain = qualden_test::PlainLetters(1, position);
        CHECK_EQ(letter, plain[0]);
        CHECK_EQ(source.Position(), position);
        CHECK_EQ(source.claims, 0);
    }
}

WINE_TEST_MAIN

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "letter_kernels.h"
#include "known_letters.h"
#include "letter_rule.h"
#include "plain_letters.h"
#include "checked_letters.h"
#include "failure.h"

using qualden::ErrorKind;
using qualden::FillKernel;
using qualden::RandomSource;
using qualden::SimdLevel;
using qualden_test::PlainLetters;
using qualden_test::RandomLetters;

namespace {

bool IsLetter(std::uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 64;

// n letters from `source`, written into a buffer with guard bytes behind it;
// a store past the n-th byte fails the test.
std::string Letters(std::int32_t n, RandomSource& source, FillKernel fill = qualden::ChosenKernel()) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(n) + kGuardBytes, kGuard);
    const auto written = RandomLetters(n, buffer.data(), source, fill);
    EXPECT_TRUE(written) << "n = " << n;
    for (std::size_t i = static_cast<std::size_t>(n); i < buffer.size(); ++i) {
        if (buffer[i] != kGuard) {
            ADD_FAILURE() << "n = " << n << ": byte " << i << " past the count was written";
            break;
        }
    }
    return {buffer.begin(), buffer.begin() + n};
}

// Tests that run once per instruction-set level the processor has.
class EveryLevel : public testing::TestWithParam<SimdLevel> {
protected:
    void SetUp() override {
        if (!qualden::LevelSupported(GetParam())) GTEST_SKIP() << ToString(GetParam()) << " not on this processor";
    }
    FillKernel Kernel() const { return qualden::KernelFor(GetParam()); }
};

std::string LevelName(const testing::TestParamInfo<SimdLevel>& info) {
    switch (info.param) {
        case SimdLevel::Plain:
            return "Plain";
        case SimdLevel::Sse2:
            return "Sse2";
        case SimdLevel::Sse41:
            return "Sse41";
        case SimdLevel::Avx2:
            return "Avx2";
        case SimdLevel::Avx512:
            return "Avx512";
    }
    return "Unknown";
}

// The position with high word `high` whose draw hashes `counter`.
std::uint64_t WhereCounterIs(std::uint32_t high, std::uint32_t counter) {
    const std::uint32_t low = counter - RandomSource::HighWordOffset(std::uint64_t{high} << 32);
    return std::uint64_t{high} << 32 | low;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, testing::ValuesIn(qualden::kSimdLevels), LevelName);

TEST(RandomLetters, FailsForCountsBelowOneWithoutDrawingOrWriting) {
    struct Row {
        std::int32_t n;
        ErrorKind kind;
    };
    const Row rows[] = {
        {0, ErrorKind::IndexOutOfRange},
        {-1, ErrorKind::IndexOutOfRange},
        {INT32_MIN + 1, ErrorKind::IndexOutOfRange},
        {INT32_MIN, ErrorKind::Overflow},
    };
    for (const auto& row : rows) {
        RandomSource source(77);
        std::uint8_t buffer[8] = {kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard, kGuard};
        const auto written = RandomLetters(row.n, buffer, source);
        ASSERT_FALSE(written) << "n = " << row.n << " succeeded";
        EXPECT_EQ(written.failure().kind, row.kind) << "n = " << row.n;
        EXPECT_EQ(source.Position(), 77u) << "n = " << row.n << " drew from the source";
        for (const auto byte : buffer) EXPECT_EQ(byte, kGuard) << "n = " << row.n << " wrote";
    }
}

TEST(RandomLetters, GivesExactlyTheCountAndOnlyLetters) {
    RandomSource source;
    for (const std::int32_t n : {1, 2, 20, 40, 63, 64, 65, 1000, 100000}) {
        const auto letters = Letters(n, source);
        ASSERT_EQ(letters.size(), static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < letters.size(); ++i) {
            ASSERT_TRUE(IsLetter(static_cast<std::uint8_t>(letters[i])))
                << "n = " << n << ", byte " << i << " = " << int{static_cast<std::uint8_t>(letters[i])};
        }
    }
}

// Fixed starting position, so the bound is checked on the same sample every run.
TEST(RandomLetters, EveryLetterOccursAndTheSpreadIsUniform) {
    RandomSource source(20240611);
    constexpr int kPerLetter = 2000;
    const auto letters = Letters(52 * kPerLetter, source);
    std::array<int, 256> counts{};
    for (const auto letter : letters) ++counts[static_cast<std::uint8_t>(letter)];
    double chiSquare = 0;
    for (int c = 0; c < 256; ++c) {
        if (!IsLetter(static_cast<std::uint8_t>(c))) {
            EXPECT_EQ(counts[c], 0) << "byte " << c;
            continue;
        }
        EXPECT_GT(counts[c], 0) << "letter " << static_cast<char>(c) << " never occurred";
        const double off = counts[c] - kPerLetter;
        chiSquare += off * off / kPerLetter;
    }
    // 51 degrees of freedom: 90 is beyond the 0.1 % tail.
    EXPECT_LT(chiSquare, 90.0);
}

// One unbroken sequence across calls, although each call claims more draws
// than it uses.
TEST_P(EveryLevel, ContinuesOneSequenceAcrossCalls) {
    std::vector<std::int32_t> growing;
    for (int call = 0; call < 50; ++call) growing.push_back(1 + call * 7);
    struct Row {
        std::uint64_t start;
        std::vector<std::int32_t> counts;
    };
    const Row rows[] = {
        {5, {1, 40, 20, 64, 129, 3, 700, 5000, 16, 4096, 4097}},
        {0, growing},
        {0xFFFFFFFFull - 3000, {1000, 1, 9000, 2}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        RandomSource source(rows[i].start);
        std::string pieces;
        for (const auto n : rows[i].counts) pieces += Letters(n, source, Kernel());
        std::uint64_t position = rows[i].start;
        const std::vector<std::uint8_t> whole = PlainLetters(pieces.size(), position);
        EXPECT_EQ(pieces, std::string(whole.begin(), whole.end())) << "row " << i;
        EXPECT_EQ(source.Position(), position) << "row " << i;
    }

    RandomSource again(5);
    EXPECT_NE(Letters(40, again, Kernel()), Letters(40, again, Kernel()));
}

// Every level must give the plain algorithm's letters byte for byte and stop
// on the same draw, wherever it starts: also where the position's low word or
// the whole position wraps, and where the hashed counter crosses into a new
// high half or wraps itself.
TEST_P(EveryLevel, MatchesThePlainAlgorithm) {
    const std::uint64_t starts[] = {
        WhereCounterIs(0, 0x0000FFF5u),
        WhereCounterIs(0, 0xFFFFFFC3u),
        WhereCounterIs(0x12345678u, 0xFFFFFFFFu),
        0,
        1,
        63,
        1000003,
        0xFFFFFFFFull - 200,
        0xFFFFFFFFull - 63,
        0xFFFFFFFFull - 17,
        0xFFFFFFFFull,
        0x1234567800000000ull - 1,
        0xFFFFFFFFFFFFFFFFull - 5000000,
        0xFFFFFFFFFFFFFFFFull - 100,
        0xFFFFFFFFFFFFFFFFull,
    };
    std::vector<std::int32_t> counts = {127, 128, 129, 500, 4095, 4096, 4097, 100001};
    for (std::int32_t n = 1; n <= 80; ++n) counts.push_back(n);
    for (const auto start : starts) {
        for (const auto n : counts) {
            RandomSource source(start);
            const auto fast = Letters(n, source, Kernel());
            std::uint64_t position = start;
            const auto plain = PlainLetters(static_cast<std::size_t>(n), position);
            ASSERT_EQ(fast, std::string(plain.begin(), plain.end())) << "start " << start << ", n " << n;
            ASSERT_EQ(source.Position(), position) << "start " << start << ", n " << n;
        }
    }
}

// The letters recorded at fixed positions, which every build gives.
TEST_P(EveryLevel, GivesTheRecordedLettersAtKnownPositions) {
    for (const auto& row : qualden_test::kKnownLetters) {
        RandomSource source(row.start);
        EXPECT_EQ(Letters(qualden_test::kKnownLetterCount, source, Kernel()), row.letters) << "start " << row.start;
        EXPECT_EQ(source.Position(), row.end) << "start " << row.start;
    }
}

// A kernel given fewer draws than the letters need stops at the limit, with
// the letters of exactly those draws.
TEST_P(EveryLevel, StopsAtTheDrawLimit) {
    for (const std::uint64_t start : {0ull, 999ull, 0xFFFFFFFFull - 40}) {
        for (const std::uint64_t limit : {1ull, 15ull, 16ull, 17ull, 31ull, 32ull, 33ull, 63ull, 64ull, 65ull, 100ull,
                                          127ull, 128ull, 129ull, 1000ull}) {
            std::string plain;
            for (std::uint64_t i = 0; i < limit; ++i) {
                if (const auto letter = qualden_test::PlainLetterOf(RandomSource::DrawAt(start + i))) {
                    plain.push_back(static_cast<char>(letter));
                }
            }
            std::vector<std::uint8_t> out(plain.size() + 1 + kGuardBytes, kGuard);
            const auto result = Kernel()(start, limit, out.data(), plain.size() + 1);
            ASSERT_EQ(result.draws, limit) << "start " << start << ", limit " << limit;
            ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(result.letters)), plain)
                << "start " << start << ", limit " << limit;
            for (std::size_t i = plain.size() + 1; i < out.size(); ++i) {
                ASSERT_EQ(out[i], kGuard) << "start " << start << ", limit " << limit << ": byte " << i << " written";
            }
        }
    }
}

// Letters that end right before a page that cannot be touched: a store at
// or past the count, even of a byte the kernel would put back, faults. Also
// where the counter's low word and the whole position wrap.
TEST_P(EveryLevel, StoresNothingAtOrPastTheCountBeforeAnUnreadablePage) {
    constexpr std::size_t kPage = 4096;
    void* const pages = mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto* const fence = static_cast<std::uint8_t*>(pages) + kPage;
    ASSERT_EQ(mprotect(fence, kPage, PROT_NONE), 0);
    for (const std::uint64_t start : {0ull, 77ull, 0xFFFFFFFFull - 150, 0xFFFFFFFFFFFFFFFFull - 150}) {
        for (std::size_t n = 1; n <= 300; ++n) {
            RandomSource source(start);
            const auto written = RandomLetters(static_cast<std::int32_t>(n), fence - n, source, Kernel());
            std::uint64_t position = start;
            const auto plain = PlainLetters(n, position);
            ASSERT_TRUE(written);
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), fence - n)) << "start " << start << ", n " << n;
            ASSERT_EQ(source.Position(), position) << "start " << start << ", n " << n;
        }
    }
    munmap(pages, 2 * kPage);
}

// The integer rule the kernels implement against the float rule as written
// down, for every numerator a draw can have.
TEST(LetterRule, EqualsTheFloatRuleForEveryNumerator) {
    for (std::uint32_t k = 0; k < (1u << RandomSource::kBits); ++k) {
        const std::uint32_t value = qualden::ScaledDraw(k);
        const std::uint32_t got = qualden::IsLetterValue(value) ? value : 0;
        const std::uint32_t wanted = qualden_test::PlainLetterOf(k);
        if (got != wanted) FAIL() << "k = " << k << ": got " << got << ", wanted " << wanted;
    }
}

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "plain_letters.h"
#include "random_letters.h"
#include "run_time_error.h"

using qualden::ErrorKind;
using qualden::RandomLetters;
using qualden::RandomSource;
using qualden::RunTimeError;
using qualden_test::PlainLetters;

namespace {

bool IsLetter(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(RandomLetters, RaisesForCountsBelowOne) {
    struct Row { std::int32_t n; ErrorKind kind; };
    const Row rows[] = {
        {0, ErrorKind::IndexOutOfRange}, {-1, ErrorKind::IndexOutOfRange},
        {INT32_MIN + 1, ErrorKind::IndexOutOfRange}, {INT32_MIN, ErrorKind::Overflow},
    };
    for (const auto& row : rows) {
        RandomSource source(77);
        try {
            RandomLetters(row.n, source);
            ADD_FAILURE() << "n = " << row.n << " returned";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.kind(), row.kind) << "n = " << row.n;
        }
        EXPECT_EQ(source.Position(), 77u) << "n = " << row.n << " drew from the source";
    }
}

TEST(RandomLetters, GivesExactlyTheCountAndOnlyLetters) {
    RandomSource source;
    for (const std::int32_t n : {1, 2, 20, 40, 63, 64, 65, 1000, 100000}) {
        const auto letters = RandomLetters(n, source);
        ASSERT_EQ(letters.size(), static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < letters.size(); ++i) {
            ASSERT_TRUE(IsLetter(letters[i])) << "n = " << n << ", byte " << i << " = " << int{letters[i]};
        }
    }
}

// Fixed starting position, so the bound is checked on the same sample every run.
TEST(RandomLetters, EveryLetterOccursAndTheSpreadIsUniform) {
    RandomSource source(20240611);
    constexpr int kPerLetter = 2000;
    const auto letters = RandomLetters(52 * kPerLetter, source);
    std::array<int, 256> counts{};
    for (const auto letter : letters) ++counts[letter];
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
TEST(RandomLetters, ContinuesOneSequenceAcrossCalls) {
    std::vector<std::int32_t> growing;
    for (int call = 0; call < 50; ++call) growing.push_back(1 + call * 7);
    struct Row { std::uint64_t start; std::vector<std::int32_t> counts; };
    const Row rows[] = {
        {5, {1, 40, 20, 64, 129, 3, 700}},
        {0, growing},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        RandomSource source(rows[i].start);
        std::string pieces;
        for (const auto n : rows[i].counts) pieces += Text(RandomLetters(n, source));
        std::uint64_t position = rows[i].start;
        const auto whole = Text(PlainLetters(pieces.size(), position));
        EXPECT_EQ(pieces, whole) << "row " << i;
        EXPECT_EQ(source.Position(), position) << "row " << i;
    }

    RandomSource again(5);
    EXPECT_NE(Text(RandomLetters(40, again)), Text(RandomLetters(40, again)));
}

// The fast path must give the plain algorithm's letters byte for byte and stop
// on the same draw, wherever it starts: also where the counter's low word or
// the whole position wraps.
TEST(RandomLetters, MatchesThePlainAlgorithm) {
    const std::uint64_t starts[] = {
        0, 1, 63, 1000003, 0xFFFFFFFFull - 200, 0xFFFFFFFFull - 63, 0xFFFFFFFFull,
        0x1234567800000000ull - 1, 0xFFFFFFFFFFFFFFFFull - 5000000, 0xFFFFFFFFFFFFFFFFull - 100,
        0xFFFFFFFFFFFFFFFFull,
    };
    const std::int32_t counts[] = {1, 2, 7, 26, 40, 63, 64, 65, 127, 128, 129, 500, 4096, 100001};
    for (const auto start : starts) {
        for (const auto n : counts) {
            RandomSource source(start);
            const auto fast = Text(RandomLetters(n, source));
            std::uint64_t position = start;
            const auto plain = Text(PlainLetters(static_cast<std::size_t>(n), position));
            ASSERT_EQ(fast, plain) << "start " << start << ", n " << n;
            ASSERT_EQ(source.Position(), position) << "start " << start << ", n " << n;
        }
    }
}

TEST(RandomSource, RunsEqualSingleDraws) {
    for (const std::uint64_t first : {0ull, 12345ull, 0xFFFFFFFFull - 40, 0xFFFFFFFFull - 62, 0xFFFFFFFFull - 63,
                                      0x00000002FFFFFFF0ull, 0xFFFFFFFFFFFFFFC0ull}) {
        std::uint32_t run[RandomSource::kRunLength];
        RandomSource::DrawRun(first, run);
        for (std::size_t i = 0; i < RandomSource::kRunLength; ++i) {
            ASSERT_EQ(run[i], RandomSource::DrawAt(first + i)) << "first " << first << ", lane " << i;
        }
    }
}

TEST(ScaledDraw, EqualsTheFloatProductFloorForEveryNumerator) {
    for (std::uint32_t k = 0; k < (1u << RandomSource::kBits); ++k) {
        const double product = static_cast<double>(RandomSource::ToFloat(k)) * 125.0;
        const auto wanted = static_cast<std::uint32_t>(std::floor(product));
        if (qualden::ScaledDraw(k) != wanted) {
            FAIL() << "k = " << k << ": got " << qualden::ScaledDraw(k) << ", wanted " << wanted;
        }
    }
}

TEST(LetterFor, AcceptsExactlyTheTwoLetterRanges) {
    for (std::uint32_t value = 0; value < 125; ++value) {
        const auto wanted = IsLetter(static_cast<std::uint8_t>(value)) ? value : 0;
        EXPECT_EQ(qualden::LetterFor(value), wanted) << "value " << value;
    }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "letter_fill.h"
#include "plain_letters.h"
#include "checked_letters.h"

using qualden::RandomSource;

namespace {

constexpr int kThreads = 8;

struct Stretch {
    std::uint64_t first, end;  // positions [first, end) that one thread used
};

// Passes claims through to a real source and notes, per thread, which
// positions each fill really used. Threads write only their own log.
class WatchedSource {
public:
    explicit WatchedSource(RandomSource& source) : source_(source) {}

    std::uint64_t Claim(std::uint64_t count) {
        const auto first = source_.Claim(count);
        log_->push_back({first, first});
        return first;
    }
    std::uint64_t Position() const { return source_.Position(); }
    std::uint64_t PositionGuess() const { return source_.PositionGuess(); }
    bool TryTake(std::uint64_t from, std::uint64_t to) {
        if (!source_.TryTake(from, to)) return false;
        log_->push_back({from, to});
        return true;
    }
    void GiveBack(std::uint64_t claimEnd, std::uint64_t used) {
        log_->back().end = used;
        source_.GiveBack(claimEnd, used);
    }
    void WriteTo(std::vector<Stretch>& log) { log_ = &log; }

private:
    RandomSource& source_;
    std::vector<Stretch>* log_ = nullptr;
};

// The letters of the draws in `stretches`, taken one at a time.
std::string PlainLettersOf(const std::vector<Stretch>& stretches) {
    std::string letters;
    for (const auto& stretch : stretches) {
        for (auto position = stretch.first; position < stretch.end; ++position) {
            if (const auto letter = qualden_test::PlainLetterOf(RandomSource::DrawAt(position))) {
                letters.push_back(static_cast<char>(letter));
            }
        }
    }
    return letters;
}

}  // namespace

// Each fill must use positions no other fill used, and its letters must be
// exactly those of the positions it used: a lost update on the shared
// position shows up as two fills on the same draws.
TEST(RandomLettersThreads, FillsUseDisjointDrawsOfTheOneSequence) {
    RandomSource shared(1000);
    struct Fill {
        std::vector<Stretch> stretches;
        std::string letters;
    };
    std::vector<std::vector<Fill>> fills(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            WatchedSource watched(shared);
            for (int call = 0; call < 400; ++call) {
                Fill fill;
                // Half of them single letters, which take their draws in one
                // step, most others small, and now and then one large enough
                // to need more than one claim when its first falls short.
                const int size = call % 50 == 0 ? 5000 + t : call % 2 == 0 ? 1 : 1 + (call * 37 + t * 11) % 300;
                fill.letters.resize(static_cast<std::size_t>(size));
                watched.WriteTo(fill.stretches);
                qualden::FillLetters(
                    std::span(reinterpret_cast<std::uint8_t*>(fill.letters.data()), fill.letters.size()), watched);
                fills[t].push_back(std::move(fill));
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::vector<Stretch> all;
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t call = 0; call < fills[t].size(); ++call) {
            const auto& fill = fills[t][call];
            ASSERT_EQ(fill.letters, PlainLettersOf(fill.stretches)) << "thread " << t << ", call " << call;
            all.insert(all.end(), fill.stretches.begin(), fill.stretches.end());
        }
    }
    std::sort(all.begin(), all.end(), [](const Stretch& a, const Stretch& b) { return a.first < b.first; });
    ASSERT_GE(all.front().first, 1000u);
    for (std::size_t i = 1; i < all.size(); ++i) {
        ASSERT_LE(all[i - 1].end, all[i].first) << "[" << all[i - 1].first << ", " << all[i - 1].end << ") overlaps ["
                                                << all[i].first << ", " << all[i].end << ")";
    }
    EXPECT_LE(all.back().end, shared.Position());
}

// Another call moves the position after a single letter was drawn from it
// and before it is taken: those draws are that call's now, and the letter
// must come from the draws after them, as must any letters after it.
TEST(RandomLettersThreads, ALetterWhoseDrawsWereTakenIsDrawnAgain) {
    class OvertakenSource {
    public:
        explicit OvertakenSource(RandomSource& source) : source_(source) {}
        std::uint64_t Position() const { return source_.Position(); }
        std::uint64_t PositionGuess() const { return source_.PositionGuess(); }
        bool TryTake(std::uint64_t from, std::uint64_t to) {
            overtaken = source_.Claim(100);
            return source_.TryTake(from, to);
        }
        std::uint64_t Claim(std::uint64_t count) { return source_.Claim(count); }
        void GiveBack(std::uint64_t claimEnd, std::uint64_t used) { source_.GiveBack(claimEnd, used); }
        std::uint64_t overtaken = 0;

    private:
        RandomSource& source_;
    };
    RandomSource shared(500);
    OvertakenSource source(shared);
    std::string letters(3, '\0');
    for (std::size_t i = 0; i < letters.size(); ++i) {
        source.overtaken = 0;
        qualden::FillLetters(std::span(reinterpret_cast<std::uint8_t*>(&letters[i]), 1), source);
        ASSERT_NE(source.overtaken, 0u) << "letter " << i << " did not try the one-step take";
    }
    // Each letter lost its first draws to a claim of 100 and then took its
    // own from the claim after that one.
    std::uint64_t position = 500;
    std::string expected;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        position += 100;
        const auto plain = qualden_test::PlainLetters(1, position);
        expected.push_back(static_cast<char>(plain[0]));
    }
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(shared.Position(), position);
}

TEST(RandomLettersThreads, ThreadsGetLettersOfTheirOwn) {
    RandomSource shared;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int call = 0; call < 2000; ++call) {
                std::string letters(40, '\0');
                const auto written =
                    qualden_test::RandomLetters(40, reinterpret_cast<std::uint8_t*>(letters.data()), shared);
                ASSERT_TRUE(written);
                results[t].push_back(std::move(letters));
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::string> seen;
    for (int t = 0; t < kThreads; ++t) {
        for (const auto& letters : results[t]) {
            ASSERT_TRUE(std::all_of(letters.begin(), letters.end(), [](char c) { return std::isalpha(c) != 0; }))
                << "thread " << t << " got " << letters;
            ASSERT_TRUE(seen.insert(letters).second) << "thread " << t << " got a repeat: " << letters;
        }
    }
}

// A claim covers the draws its letters are expected to need, for any count
// an export takes, whatever the width of size_t: a claim that falls short
// costs another claim, and under load another share of the sequence.
TEST(RandomLettersThreads, AClaimCoversTheExpectedDrawsOfAnyCount) {
    for (const std::uint64_t letters : {1ull, 40ull, 4096ull, 60'000'000ull, 100'000'000ull, 2'147'483'647ull}) {
        const std::uint64_t expected = letters * 125 / 52;
        EXPECT_GT(qualden::DrawsToClaim(static_cast<std::size_t>(letters)), expected) << "letters " << letters;
    }
}

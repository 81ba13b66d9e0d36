#pragma once

#include <atomic>
#include <cstdint>

namespace qualden {

// The library's one random sequence: uniform single-precision values in [0, 1),
// each exactly k / 2^24 for a 24-bit k. Value i of the sequence is a pure
// function of i (a counter passed through an integer hash), so the state is a
// single position that threads advance with atomic operations and no lock.
// Not for secrets: every process starts the same sequence at the same place.
class RandomSource {
public:
    static constexpr int kBits = 24;
    // The multipliers of the hash's two rounds (Mix), for the vector kernels too.
    static constexpr std::uint32_t kFirstMultiplier = 0x7FEB352Du;
    static constexpr std::uint32_t kSecondMultiplier = 0x846CA68Bu;

    // A source with a position of its own, starting at `position`.
    explicit RandomSource(std::uint64_t position = 0) noexcept : own_(position), next_(&own_) {}
    // A source that advances a position kept elsewhere, shared with others.
    explicit RandomSource(std::atomic<std::uint64_t>& shared) noexcept : own_(0), next_(&shared) {}
    RandomSource(const RandomSource&) = delete;
    RandomSource& operator=(const RandomSource&) = delete;

    // The numerator k of value `index`; the value itself is k * 2^-24.
    static std::uint32_t DrawAt(std::uint64_t index) noexcept {
        return Mix(static_cast<std::uint32_t>(index) + HighWordOffset(index)) >> (32 - kBits);
    }

    // What the high word of a position adds to its low word before the hash:
    // positions that share a high word hash consecutive 32-bit counters.
    [[gnu::always_inline]] static std::uint32_t HighWordOffset(std::uint64_t index) noexcept {
        return Mix(static_cast<std::uint32_t>(index >> 32) ^ kStream);
    }

    std::uint64_t Position() const noexcept { return next_->load(std::memory_order_relaxed); }

    // Where the position stands, for a call that TryTake then checks: the
    // 32-bit build reads the two halves apart, which costs less than its
    // atomic 64-bit load through the x87 unit, and a value torn by another
    // call's step only makes that TryTake fail.
    std::uint64_t PositionGuess() const noexcept {
#if defined(__i386__)
        using Half [[gnu::may_alias]] = std::uint32_t;
        const auto* const halves = reinterpret_cast<const Half*>(next_);
        const std::uint32_t low = __atomic_load_n(&halves[0], __ATOMIC_RELAXED);
        const std::uint32_t high = __atomic_load_n(&halves[1], __ATOMIC_RELAXED);
        return std::uint64_t{high} << 32 | low;
#else
        return Position();
#endif
    }

    // Reserves `count` consecutive positions for the caller alone.
    std::uint64_t Claim(std::uint64_t count) noexcept { return next_->fetch_add(count, std::memory_order_relaxed); }

    // Takes the positions [from, to) when the position still stands at
    // `from`, for a call that drew from where it found it; false, with
    // nothing taken, when another call moved it meanwhile.
    bool TryTake(std::uint64_t from, std::uint64_t to) noexcept {
        return next_->compare_exchange_strong(from, to, std::memory_order_relaxed);
    }

    // Returns the unused tail [used, claimEnd) of a claim when no later claim
    // exists, so that one thread calling alone sees one unbroken sequence.
    void GiveBack(std::uint64_t claimEnd, std::uint64_t used) noexcept {
        next_->compare_exchange_strong(claimEnd, used, std::memory_order_relaxed);
    }

    // A bijective 32-bit hash with low bias (two multiply-xorshift rounds),
    // written once for a single word and for a group of vector lanes.
    template <typename Word>
    [[gnu::always_inline]] static constexpr Word Mix(Word x) noexcept {
        x ^= x >> 16;
        x *= kFirstMultiplier;
        x ^= x >> 15;
        x *= kSecondMultiplier;
        x ^= x >> 16;
        return x;
    }

private:
    static constexpr std::uint32_t kStream = 0x51ED27u;

    std::atomic<std::uint64_t> own_;
    std::atomic<std::uint64_t>* next_;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

}  // namespace qualden

#pragma once
// The core's clock, measured: a chain of dependent adds retires one add a
// cycle whatever the clock runs at, and neither Wine nor this machine offers
// a cycle counter of the core (the time-stamp counter ticks at a fixed rate).
// Both benchmarks time it with their own clock.

#include <algorithm>
#include <cstdint>

namespace bench {

inline constexpr std::uint32_t kChainRounds = 100'000;
inline constexpr std::uint32_t kAddsPerRound = 32;

// Runs kChainRounds * kAddsPerRound dependent adds: as many core cycles.
inline void RunAddChain() noexcept {
    std::uint32_t chain = 0;
    std::uintptr_t rounds = kChainRounds;
    __asm__ volatile(
        "1:\n"
        ".rept 32\n"
        "add $1, %0\n"
        ".endr\n"
        "dec %1\n"
        "jnz 1b\n"
        : "+r"(chain), "+r"(rounds));
}
static_assert(kAddsPerRound == 32, "the .rept count above");

// Waits about `cycles` core cycles, one dependent add a cycle, touching no memory.
inline void SpinCycles(std::uint32_t cycles) noexcept {
    std::uintptr_t left = cycles;
    if (left == 0) return;
    __asm__ volatile(
        "1:\n"
        "dec %0\n"
        "jnz 1b\n"
        : "+r"(left));
}

// Core cycles per second, given a clock that returns seconds: the median of a
// few chains of about a millisecond, so that one preempted chain does not count.
template <class Now>
double CoreCyclesPerSecond(Now&& now) {
    constexpr int kChains = 7;
    double rates[kChains];
    for (double& rate : rates) {
        const double start = now();
        RunAddChain();
        rate = static_cast<double>(kChainRounds) * kAddsPerRound / (now() - start);
    }
    std::nth_element(rates, rates + kChains / 2, rates + kChains);
    return rates[kChains / 2];
}

// Runs `work` between two measurements of the core's clock and returns their
// mean, the cycles per second to count its time in.
template <class Now, class Work>
double CoreCyclesPerSecondAround(Now&& now, Work&& work) {
    const double before = CoreCyclesPerSecond(now);
    work();
    return (before + CoreCyclesPerSecond(now)) / 2;
}

}  // namespace bench

#pragma once
// Timing with the performance counter, in pairs of runs taken in turns.

#include <optional>
#include <vector>

#include <windows.h>

#include "spread.h"

namespace bench {

inline double CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

inline long long CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline double SecondsSince(long long start) { return static_cast<double>(CounterNow() - start) / CounterFrequency(); }

// The counter in seconds, the clock that the core's clock is timed by.
inline double SecondsNow() { return static_cast<double>(CounterNow()) / CounterFrequency(); }

// Seconds of one run of each of `a` and `b`, taken in turns so that both see
// the same state of the machine, over `repeats` pairs.
template <class A, class B>
PairSpread TimePairs(int repeats, A&& a, B&& b) {
    std::vector<double> first;
    std::vector<double> second;
    for (int i = 0; i < repeats; ++i) {
        long long start = CounterNow();
        a();
        first.push_back(SecondsSince(start));
        start = CounterNow();
        b();
        second.push_back(SecondsSince(start));
    }
    return SpreadOfPairs(first, second);
}

// The same for two measurements that time themselves (a child process, say)
// and return their seconds, or null when they failed: null if either ever did.
template <class A, class B>
std::optional<PairSpread> PairsOfRuns(int repeats, A&& a, B&& b) {
    std::vector<double> first;
    std::vector<double> second;
    for (int i = 0; i < repeats; ++i) {
        const std::optional<double> x = a();
        const std::optional<double> y = b();
        if (!x || !y) return std::nullopt;
        first.push_back(*x);
        second.push_back(*y);
    }
    return SpreadOfPairs(first, second);
}

}  // namespace bench

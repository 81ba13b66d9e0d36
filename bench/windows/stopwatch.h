#pragma once
// Timing with the performance counter, and the median of repeated runs.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <windows.h>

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

inline double Median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2.0;
}

// Seconds of one run of each of `a` and `b`, taken in turns so that both see
// the same state of the machine; medians of `repeats` pairs.
template <class A, class B>
std::pair<double, double> MedianPair(int repeats, A&& a, B&& b) {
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
    return {Median(first), Median(second)};
}

// The same for two measurements that time themselves (a child process, say)
// and return their seconds, or null when they failed: null if either ever did.
template <class A, class B>
std::optional<std::pair<double, double>> MedianPairOfRuns(int repeats, A&& a, B&& b) {
    std::vector<double> first;
    std::vector<double> second;
    for (int i = 0; i < repeats; ++i) {
        const std::optional<double> x = a();
        const std::optional<double> y = b();
        if (!x || !y) return std::nullopt;
        first.push_back(*x);
        second.push_back(*y);
    }
    return std::pair{Median(first), Median(second)};
}

}  // namespace bench

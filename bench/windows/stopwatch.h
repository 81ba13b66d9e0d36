#pragma once
// Timing with the performance counter, and the spread of repeated runs.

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

// The least, the middle and the greatest of some samples.
struct Spread {
    double min;
    double median;
    double max;

    Spread Times(double factor) const { return {min * factor, median * factor, max * factor}; }
    // `numerator` divided by each sample: a rate from times.
    Spread Into(double numerator) const { return {numerator / max, numerator / median, numerator / min}; }
};

inline Spread SpreadOf(std::vector<double> samples) {
    if (samples.empty()) return {0.0, 0.0, 0.0};
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    const double median = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2.0;
    return {samples.front(), median, samples.back()};
}

inline double Median(std::vector<double> samples) { return SpreadOf(std::move(samples)).median; }

// Two measurements taken in turns, and first / second of each turn.
struct PairSpread {
    Spread first;
    Spread second;
    Spread ratio;
};

inline PairSpread SpreadOfPairs(const std::vector<double>& first, const std::vector<double>& second) {
    std::vector<double> ratio;
    for (std::size_t i = 0; i < first.size(); ++i) ratio.push_back(first[i] / second[i]);
    return {SpreadOf(first), SpreadOf(second), SpreadOf(ratio)};
}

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

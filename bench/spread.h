#pragma once
// The spread of repeated measurements, for both benchmarks.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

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

}  // namespace bench

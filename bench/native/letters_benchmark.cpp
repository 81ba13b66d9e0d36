// Letters per second of RandomLetters against the straightforward algorithm.
// Prints the ratio of the two rates at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "baseline_letters.h"
#include "random_letters.h"

namespace {

constexpr std::int32_t kCount = 1'000'000;

void Baseline(benchmark::State& state) {
    std::mt19937 engine;
    for (auto _ : state) benchmark::DoNotOptimize(bench::BaselineLetters(kCount, engine));
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Fast(benchmark::State& state) {
    qualden::RandomSource source;
    for (auto _ : state) benchmark::DoNotOptimize(qualden::RandomLetters(kCount, source));
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Fast)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's letters per second for the closing ratio.
class RateKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) rates[run.run_name.function_name] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.rates.count("Baseline") && reporter.rates.count("Fast")) {
        std::printf("letters: %.1f million/s, baseline %.1f million/s, ratio %.2f\n", reporter.rates["Fast"] / 1e6,
                    reporter.rates["Baseline"] / 1e6, reporter.rates["Fast"] / reporter.rates["Baseline"]);
    }
    benchmark::Shutdown();
}

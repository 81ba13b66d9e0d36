// Letters per second of the core at each instruction-set level against the
// careful loop a caller could write (baseline_letters.h), in the same run.
// Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "baseline_letters.h"
#include "letter_kernels.h"
#include "random_letters.h"

namespace {

constexpr std::int32_t kCount = 1'000'000;

void Careful(benchmark::State& state) {
    std::vector<char> out(kCount);
    bench::Xoshiro128 engine;
    for (auto _ : state) {
        bench::CarefulLetters(kCount, out.data(), engine);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void SixBit(benchmark::State& state) {
    std::vector<char> out(kCount);
    bench::Xoshiro128 engine;
    for (auto _ : state) {
        bench::SixBitLetters(kCount, out.data(), engine);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Library(benchmark::State& state) {
    const auto level = static_cast<qualden::SimdLevel>(state.range(0));
    if (!qualden::LevelSupported(level)) {
        state.SkipWithError("level not on this processor");
        return;
    }
    std::vector<std::uint8_t> out(kCount);
    qualden::RandomSource source;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qualden::RandomLetters(kCount, out.data(), source, qualden::KernelFor(level)));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.SetLabel(ToString(level));
}

BENCHMARK(Careful)->Unit(benchmark::kMillisecond);
BENCHMARK(SixBit)->Unit(benchmark::kMillisecond);
BENCHMARK(Library)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's letters per second for the closing ratios.
class RateKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) rates[run.benchmark_name()] = rate->second.value;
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
    const double careful = reporter.rates["Careful"];
    for (const auto& [name, rate] : reporter.rates) {
        if (careful > 0)
            std::printf("%-24s %8.1f million letters/s, %.2fx the careful loop\n", name.c_str(), rate / 1e6,
                        rate / careful);
    }
    benchmark::Shutdown();
}

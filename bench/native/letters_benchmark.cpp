// Letters per second of the core at each instruction-set level against the
// careful loop a caller could write (baseline_letters.h), in the same run.
// Prints the ratios at the end, then core cycles per letter over rounds that
// each measure the core clock, with their spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "baseline_letters.h"
#include "core_clock.h"
#include "processor.h"
#include "spread.h"
#include "letter_kernels.h"
#include "letter_fill.h"

namespace {

using bench::Spread;
using bench::SpreadOf;

// Both the buffer size and the letters written per iteration, so items per second come out as
// letters per second. It is 32-bit because the baseline loops take their count that way.
constexpr std::int32_t kCount = 1'000'000;

void Careful(benchmark::State& state) {
    std::vector<char> out(kCount);
    bench::Xoshiro128 engine;
    // The buffer and the generator are set up outside the timed loop, so each iteration continues
    // one sequence and pays for neither.
    for (auto _ : state) {
        bench::CarefulLetters(kCount, out.data(), engine);
        // Makes the buffer count as read; otherwise the compiler could drop the stores of an
        // inlined loop whose output nobody uses.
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
    // The argument is cast straight to the enum, not looked up in kSimdLevels, so the range
    // registered below has to match the enumerators' values.
    const auto level = static_cast<qualden::SimdLevel>(state.range(0));
    // Must come before the kernel runs, as its instructions could fault on this processor. A
    // skipped level never reaches SetItemsProcessed, so it gets no rate and no closing ratio.
    if (!qualden::LevelSupported(level)) {
        state.SkipWithError("level not on this processor");
        return;
    }
    std::vector<std::uint8_t> out(kCount);
    qualden::RandomSource source;
    const auto fill = qualden::KernelFor(level);
    for (auto _ : state) {
        // The callable hands over the kernel picked above, which ties the run to the level in its
        // label.
        qualden::FillLetters(out, source, [fill]() noexcept { return fill; });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.SetLabel(ToString(level));
}

BENCHMARK(Careful)->Unit(benchmark::kMillisecond);
BENCHMARK(SixBit)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, hence the - 1.
BENCHMARK(Library)->DenseRange(0, std::size(qualden::kSimdLevels) - 1)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's letters per second for the closing ratios.
class RateKeeper : public benchmark::ConsoleReporter {
public:
    // SetItemsProcessed is what produces the items_per_second counter. A later run of the same
    // name overwrites the earlier rate; the base class still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) rates[run.benchmark_name()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per letter of `fill` at `letters` a call: the median of calls
// timed one by one, over about four million letters, so that a call the
// system preempted does not count.
template <class Fill>
double SecondsPerLetter(std::size_t letters, Fill&& fill) {
    // 64 Ki letters give 4,194,304 / 65,536 = 64 calls; 1 Mi would give only 4, so the floor
    // raises it to 5.
    const std::size_t calls = std::max<std::size_t>(5, (std::size_t{4} << 20) / letters);
    std::vector<double> seconds(calls);
    for (auto& call : seconds) {
        const double start = SteadySeconds();
        fill();
        call = SteadySeconds() - start;
    }
    return SpreadOf(seconds).median / static_cast<double>(letters);
}

// Each spread is sorted on its own, so the least cycles and the greatest ratio need not come from
// the same column or round. An empty timesCareful leaves the ratio out, as for the careful loop
// itself.
void PrintSpread(const char* name, const std::vector<double>& cycles, const std::vector<double>& timesCareful) {
    const Spread c = SpreadOf(cycles);
    std::printf("  %-14s %5.2f / %5.2f / %5.2f cycles per letter", name, c.min, c.median, c.max);
    if (!timesCareful.empty()) {
        const Spread r = SpreadOf(timesCareful);
        std::printf(", %5.2f / %5.2f / %5.2fx the careful loop", r.min, r.median, r.max);
    }
    std::printf("\n");
}

// Rounds of: the clock, the careful loop and each supported level at 64 Ki
// and 1 Mi letters a call, and the clock again; cycles from the mean clock.
void PrintCyclesPerLetter() {
    constexpr int kRounds = 15;
    constexpr std::size_t kLevels = std::size(qualden::kSimdLevels);
    std::printf("\ncore cycles per letter over %d rounds, the clock measured in each: min / median / max\n", kRounds);
    for (const std::size_t letters : {std::size_t{64} << 10, std::size_t{1} << 20}) {
        std::vector<std::uint8_t> out(letters);
        std::vector<char> careful(letters);
        bench::Xoshiro128 engine;
        qualden::RandomSource source;
        std::vector<double> clock;
        std::vector<double> carefulCycles;
        std::vector<double> cycles[kLevels];
        std::vector<double> timesCareful[kLevels];
        for (int round = 0; round < kRounds; ++round) {
            double carefulSeconds = 0;
            double seconds[kLevels] = {};
            // The lambda fills carefulSeconds and seconds by reference, so they hold results only
            // once this call returns. With clocks of 3.0 and 3.2 GHz around the work, hz is 3.1e9,
            // and 0.5 ns per letter becomes 1.55 cycles.
            const double hz = bench::CoreCyclesPerSecondAround(SteadySeconds, [&] {
                carefulSeconds = SecondsPerLetter(letters, [&] {
                    bench::CarefulLetters(static_cast<std::int32_t>(letters), careful.data(), engine);
                    benchmark::DoNotOptimize(careful.data());
                });
                for (std::size_t l = 0; l < kLevels; ++l) {
                    // A level passed over here keeps its 0 seconds, which the loop after the
                    // measurement takes as not measured; its vectors stay empty and no row is
                    // printed.
                    if (!qualden::LevelSupported(qualden::kSimdLevels[l])) continue;
                    const auto fill = qualden::KernelFor(qualden::kSimdLevels[l]);
                    seconds[l] = SecondsPerLetter(letters, [&] {
                        qualden::FillLetters(out, source, [fill]() noexcept { return fill; });
                        benchmark::DoNotOptimize(out.data());
                    });
                }
            });
            clock.push_back(hz / 1e9);
            carefulCycles.push_back(carefulSeconds * hz);
            for (std::size_t l = 0; l < kLevels; ++l) {
                if (seconds[l] == 0) continue;
                cycles[l].push_back(seconds[l] * hz);
                // Both times come from the same round and the clock cancels out, so this ratio
                // does not depend on hz. Above 1 the level is faster than the careful loop.
                timesCareful[l].push_back(carefulSeconds / seconds[l]);
            }
        }
        const Spread ghz = SpreadOf(clock);
        std::printf("%zu Ki letters a call; core clock %.2f / %.2f / %.2f GHz\n", letters >> 10, ghz.min, ghz.median,
                    ghz.max);
        PrintSpread("careful loop", carefulCycles, {});
        for (std::size_t l = 0; l < kLevels; ++l) {
            if (!cycles[l].empty()) PrintSpread(ToString(qualden::kSimdLevels[l]), cycles[l], timesCareful[l]);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto processor = qualden::ReadProcessor();
    std::printf("%s\n%s\nthe highest level it runs: %s\n", bench::ProcessorBrand().c_str(),
                bench::ProcessorFeatures(processor).c_str(), ToString(qualden::LevelFor(processor)));
    // --cycles: only the cycles per letter, the rest skipped.
    if (argc == 2 && std::string(argv[1]) == "--cycles") {
        // Taken before benchmark::Initialize sees the arguments, and only when the flag stands
        // alone.
        PrintCyclesPerLetter();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RateKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Indexing inserts 0 when a filter left Careful out; the check in the loop then prints no
    // ratios instead of dividing by zero.
    const double careful = reporter.rates["Careful"];
    for (const auto& [name, rate] : reporter.rates) {
        if (careful > 0)
            std::printf("%-24s %8.1f million letters/s, %.2fx the careful loop\n", name.c_str(), rate / 1e6,
                        rate / careful);
    }
    // Runs whatever filter was given, since it times its own calls and not registered benchmarks.
    PrintCyclesPerLetter();
    benchmark::Shutdown();
}

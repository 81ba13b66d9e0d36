// Measures Qualden.dll against baselines taken in the same run and prints
// the figures as a table: each one a ratio, never a pass or fail.

#include <algorithm>
#include <atomic>
#include <functional>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <windows.h>
#include <ntsecapi.h>

#include "baseline_letters.h"
#include "bound_library.h"
#include "timed_start.h"
#include "letter_kernels.h"
#include "local_call.h"
#include "owners.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "core_clock.h"
#include "pe_image.h"
#include "processor.h"
#include "letter_fill.h"
#include "letter_level_cap.h"
#include "program_paths.h"
#include "qualden_catch.h"
#include "stopwatch.h"

namespace {

using ReturnByte = decltype(&TestReturnByte);
using AddNum = decltype(&TestAddNum);

// The letters a call and also the divisor of the rates, so the size and the printed figures stay
// in step. The row texts spell out 1,000,000 themselves and have to be changed with it.
constexpr std::int32_t kLetters = 1'000'000;
constexpr int kLetterRepeats = 15;
// A single small call is too short for the clock, so this many are timed as one sample and the
// sample is divided by the same constant.
constexpr int kSmallCalls = 200'000;
constexpr int kSmallRepeats = 9;
constexpr int kCycleRounds = 15;
constexpr int kCalls = 10'000'000;
constexpr int kCallRepeats = 11;
constexpr int kFailures = 20'000;
constexpr int kFailureRepeats = 9;
constexpr int kStartRepeats = 15;
constexpr int kProcessRepeats = 11;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Converts each wide character on its own to one char, which keeps ASCII text such as the file
// names given to Footprint, but not other scripts.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Prints one row of the table; `goal` is text to read beside the ratio and is not compared with
// it. The flush shows each row as soon as it is measured, even when the output goes to a pipe or a
// file.
void Row(const std::string& measure, const std::string& ours, const std::string& baseline, const std::string& ratio,
         const char* goal) {
    std::printf("| %s | %s | %s | %s | %s |\n", measure.c_str(), ours.c_str(), baseline.c_str(), ratio.c_str(), goal);
    std::fflush(stdout);
}

// `format` must take exactly one double. Text beyond 63 characters is cut off, not written past
// the array.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "median (min..max)" with each figure in `format`, then `unit`.
std::string Format(const char* format, const bench::Spread& spread, const char* unit = "") {
    // The median comes first, then the ends in the order the Spread holds them. Spread::Into swaps
    // its ends when it turns times into rates, so the smaller figure is still printed first.
    return Format(format, spread.median) + " (" + Format(format, spread.min) + ".." + Format(format, spread.max) + ")" +
           unit;
}

// The letter loops a caller could write, each behind a call that is not
// inlined, with its state kept across calls as the library's sequence is.
[[gnu::noinline]] void CarefulCall(std::int32_t count, char* out) {
    static bench::Xoshiro128 engine;
    bench::CarefulLetters(count, out, engine);
}
[[gnu::noinline]] void SixBitCall(std::int32_t count, char* out) {
    static bench::Xoshiro128 engine;
    bench::SixBitLetters(count, out, engine);
}
[[gnu::noinline]] void Mt19937Call(std::int32_t count, char* out) {
    static std::mt19937 engine;
    bench::Mt19937Letters(count, out, engine);
}
[[gnu::noinline]] void RandCall(std::int32_t count, char* out) { bench::RandLetters(count, out); }
// RtlGenRandom bytes, those below 4 * 52 mapped to a letter, the rest drawn again.
[[gnu::noinline]] void GenRandomCall(std::int32_t count, char* out) {
    // Each refill draws 4096 bytes whatever `count` is, and bytes left over at the end of a call
    // are dropped, so the cost per letter is spread well only over large counts.
    unsigned char bytes[4096];
    std::int32_t filled = 0;
    while (filled < count) {
        RtlGenRandom(bytes, sizeof bytes);
        for (const unsigned char b : bytes) {
            // The store below happens before the byte is judged, so without this test the bytes
            // left in the block would write past the last letter.
            if (filled == count) break;
            // Stores first and advances only for an accepted byte. 207 gives index 51, 'z', and is
            // kept; 208 gives index 0 and stores 'A', but `filled` stays, so the next byte
            // overwrites it. The 208 accepted values give each letter exactly four bytes, hence
            // equal odds.
            out[filled] = bench::kAlphabet[b % 52];
            filled += b < 208;
        }
    }
}
// Draws nothing at random: its time is that of writing the buffer alone, a yardstick for how near
// the letters come to plain stores.
[[gnu::noinline]] void MemsetCall(std::int32_t count, char* out) {
    std::memset(out, 'a', static_cast<std::size_t>(count));
}

using LetterLoop = void (*)(std::int32_t, char*);

// The two letter exports as loops of the same shape as the baselines.
struct LetterExport {
    const char* name;
    LetterLoop call;
};
const LetterExport kLetterExports[] = {
    {"TestReturnStr", [](std::int32_t n, char* out) { qualden_test::Library().returnStr(n, &out); }},
    {"TestReturnByte", [](std::int32_t n, char* out) { qualden_test::Library().returnByte(n, out); }},
};

// The counts of a run of calls that each ask for least .. least + kinds - 1
// letters, in turn.
class CountsInTurn {
public:
    CountsInTurn(std::int32_t least, std::int32_t kinds) noexcept : least_(least), kinds_(kinds) {}
    std::int32_t Next() noexcept {
        const std::int32_t n = least_ + kind_;
        kind_ = kind_ + 1 == kinds_ ? 0 : kind_ + 1;
        return n;
    }

private:
    std::int32_t least_;
    std::int32_t kinds_;
    std::int32_t kind_ = 0;
};

struct Baseline {
    const char* name;
    LetterLoop loop;
    const char* goal;  // null: the goal of the level the letters run at
};

const Baseline kBaselines[] = {
    {"the careful loop (xoshiro128++, floor(r*125), rejection, branch-free store)", CarefulCall, nullptr},
    {"memset of the same buffer", MemsetCall, "(report)"},
    {"the 6-bit loop (one 6-bit value per word, >= 52 rejected)", SixBitCall, "(report)"},
    {"std::mt19937 with uniform_int_distribution(0, 51)", Mt19937Call, "(report)"},
    {"rand() % 52", RandCall, "(report)"},
    {"RtlGenRandom bytes, < 208 mapped by % 52", GenRandomCall, "(report)"},
};

// What the letters must reach against the careful loop at `level`.
const char* CarefulGoal(qualden::SimdLevel level) {
    switch (level) {
        case qualden::SimdLevel::Avx512:
            return ">= 15x";
        case qualden::SimdLevel::Avx2:
            return ">= 7x";
        default:
            return "(report)";
    }
}

// `baselines` of kBaselines, from the first, for letters that run at `level`.
void MeasureLetters(std::size_t baselines, qualden::SimdLevel level) {
    std::vector<char> buffer(kLetters + 1, '\0');
    char* payload = buffer.data();
    for (const auto& ours : kLetterExports) {
        for (std::size_t b = 0; b < baselines; ++b) {
            const Baseline& baseline = kBaselines[b];
            const char* const goal = baseline.goal != nullptr ? baseline.goal : CarefulGoal(level);
            baseline.loop(kLetters, payload);  // first touches of the pages
            ours.call(kLetters, payload);
            const auto times = bench::TimePairs(
                kLetterRepeats, [&] { ours.call(kLetters, payload); }, [&] { baseline.loop(kLetters, payload); });
            ours.call(kLetters, payload);
            const std::string measure = std::string(ours.name) + "(1,000,000) vs " + baseline.name;
            if (!qualden_test::AllLetters(payload, kLetters)) {
                Row(measure, "not letters", "", "", goal);
                continue;
            }
            Row(measure, Format("%.0f", times.first.Into(kLetters / 1e6), " M/s"),
                Format("%.0f", times.second.Into(kLetters / 1e6), " M/s"), Format("%.2f", times.ratio.Into(1.0), "x"),
                goal);
        }
    }
}

// Core cycles per letter of TestReturnByte and of the careful loop, each
// round with the clock measured around it.
void MeasureCycles() {
    const auto returnByte = qualden_test::Library().returnByte;
    std::vector<char> buffer(kLetters + 1, '\0');
    std::vector<double> ours;
    std::vector<double> careful;
    returnByte(kLetters, buffer.data());
    for (int round = 0; round < kCycleRounds; ++round) {
        double oursSeconds = 0;
        double carefulSeconds = 0;
        const double hz = bench::CoreCyclesPerSecondAround(bench::SecondsNow, [&] {
            long long start = bench::CounterNow();
            returnByte(kLetters, buffer.data());
            oursSeconds = bench::SecondsSince(start);
            start = bench::CounterNow();
            CarefulCall(kLetters, buffer.data());
            carefulSeconds = bench::SecondsSince(start);
        });
        ours.push_back(oursSeconds * hz / kLetters);
        careful.push_back(carefulSeconds * hz / kLetters);
    }
    const auto cycles = bench::SpreadOfPairs(careful, ours);
    Row("TestReturnByte(1,000,000), core cycles per letter (the clock measured each round) vs the careful loop",
        Format("%.2f", cycles.second, " cycles"), Format("%.2f", cycles.first, " cycles"),
        Format("%.2f", cycles.ratio, "x"), "(report)");
}

void MeasureSmallCalls() {
    char buffer[80] = {};
    // Counts the calls take in turn: one count, or 2, 3 and 4 letters.
    struct Counts {
        std::int32_t least;
        std::int32_t kinds;
        const char* name;
    };
    const Counts counts[] = {{1, 1, "1"}, {2, 3, "2 to 4"}, {16, 1, "16"}, {64, 1, "64"}};
    for (const auto& ours : kLetterExports) {
        for (const auto& count : counts) {
            LetterLoop volatile careful = CarefulCall;
            LetterLoop volatile call = ours.call;
            const auto many = [&](LetterLoop volatile& loop) {
                CountsInTurn counts(count.least, count.kinds);
                for (int i = 0; i < kSmallCalls; ++i) {
                    const std::int32_t n = counts.Next();
                    buffer[n] = '\0';
                    loop(n, buffer);
                }
            };
            many(call);
            many(careful);
            const auto times = bench::TimePairs(
                kSmallRepeats, [&] { many(call); }, [&] { many(careful); });
            char measure[96];
            std::snprintf(measure, sizeof measure, "one call of %s(%s) vs the careful loop behind a call", ours.name,
                          count.name);
            Row(measure, Format("%.1f", times.first.Times(1e9 / kSmallCalls), " ns"),
                Format("%.1f", times.second.Times(1e9 / kSmallCalls), " ns"), Format("%.2f", times.ratio, "x the time"),
                "<= 2x the time");
        }
    }
}

template <class Work>
struct RunningThread {
    Work* work;
    HANDLE start;
    const volatile LONG* stop;
    long long done;
};

template <class Work>
DWORD WINAPI StepUntilStopped(void* context) {
    auto& thread = *static_cast<RunningThread<Work>*>(context);
    // A copy on this thread's stack: the items lie side by side, and a step
    // that writes to its item would share a cache line with the next one's.
    Work work = *thread.work;
    WaitForSingleObject(thread.start, INFINITE);
    long long done = 0;
    while (*thread.stop == 0) done += work.Step();
    thread.done = done;
    return 0;
}

// What the threads of RunTogether did between go and stop.
struct DoneTogether {
    long long done;  // the sum of what their steps returned
    double seconds;
    double Rate() const { return static_cast<double>(done) / seconds; }
};

// One thread per item of `work`, all let go at once and stopped after about
// `milliseconds`, each taking its item's Step() over and over: every thread
// runs for the whole time, none alone.
template <class Work>
DoneTogether RunTogether(std::vector<Work>& work, DWORD milliseconds) {
    const qualden::unique_handle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    volatile LONG stop = 0;
    std::vector<RunningThread<Work>> threads;
    for (auto& item : work) threads.push_back({&item, start.get(), &stop, 0});
    std::vector<qualden::unique_handle> owned;
    std::vector<HANDLE> handles;
    for (auto& thread : threads) {
        owned.emplace_back(CreateThread(nullptr, 0, StepUntilStopped<Work>, &thread, 0, nullptr));
        handles.push_back(owned.back().get());
    }
    Sleep(20);  // all waiting at the start
    const long long begun = bench::CounterNow();
    SetEvent(start.get());
    Sleep(milliseconds);
    InterlockedExchange(&stop, 1);
    const double seconds = bench::SecondsSince(begun);
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
    long long done = 0;
    for (const auto& thread : threads) done += thread.done;
    return {done, seconds};
}

// Calls of TestReturnByte for counts in turn, each step one call: the letters it got.
struct Taking {
    CountsInTurn counts;
    char* buffer;
    long long Step() {
        const std::int32_t n = counts.Next();
        buffer[n] = '\0';
        qualden_test::Library().returnByte(n, buffer);
        return n;
    }
};

// What `threads` threads calling TestReturnByte at once for about
// `milliseconds` did, each asking for least .. least + kinds - 1 letters in turn.
DoneTogether TakeTogether(int threads, std::int32_t least, std::int32_t kinds, DWORD milliseconds) {
    // Each thread's buffer apart from the others', so that no two share a cache line.
    std::vector<std::vector<char>> buffers(static_cast<std::size_t>(threads),
                                           std::vector<char>(static_cast<std::size_t>(least + kinds) + 8192, '\0'));
    std::vector<Taking> work;
    for (auto& buffer : buffers) work.push_back({CountsInTurn(least, kinds), buffer.data() + 4096});
    return RunTogether(work, milliseconds);
}

// Calls per second of `threads` threads all calling TestReturnByte(count) at
// once for about `milliseconds`.
double CallRate(int threads, std::int32_t count, DWORD milliseconds) {
    return TakeTogether(threads, count, 1, milliseconds).Rate() / count;
}

// A claim of 100 positions, and with giveBack, after a pause of pauseCycles,
// the give-back of 40 of them when no other claim came after it: the
// library's own steps, as a call takes them.
struct Claiming {
    std::atomic<std::uint64_t>* position;
    bool giveBack;
    std::uint32_t pauseCycles;
    long long Step() const {
        qualden::RandomSource source(*position);
        const std::uint64_t first = source.Claim(100);
        if (giveBack) {
            bench::SpinCycles(pauseCycles);
            source.GiveBack(first + 100, first + 60);
        }
        return 1;
    }
};

// Claims per second of `threads` threads all claiming from one shared 64-bit
// position for about `milliseconds`, each claim alone or followed by its
// give-back: what the calls' total is bounded by, as each call takes a claim
// and most take a give-back, with its letters between them.
double SharedStepRate(int threads, bool giveBack, std::uint32_t pauseCycles, DWORD milliseconds) {
    alignas(64) static std::atomic<std::uint64_t> position{0};
    std::vector<Claiming> work(static_cast<std::size_t>(threads), Claiming{&position, giveBack, pauseCycles});
    return RunTogether(work, milliseconds).Rate();
}

void MeasureThreads() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const int threads = std::min<int>(8, static_cast<int>(system.dwNumberOfProcessors));
    struct Case {
        std::int32_t count;
        const char* goal;
        bool linear;  // compared with threads times one thread's rate
    };
    const Case cases[] = {
        {16, ">= 1x", false},
        {65536, ">= 0.5 of linear", true},
    };
    constexpr DWORD kMilliseconds = 300;
    for (const auto& c : cases) {
        std::vector<double> singleRates;
        std::vector<double> totalRates;
        std::vector<double> ratios;
        CallRate(threads, c.count, kMilliseconds / 3);
        for (int repeat = 0; repeat < 5; ++repeat) {
            const double single = CallRate(1, c.count, kMilliseconds);
            const double total = CallRate(threads, c.count, kMilliseconds);
            singleRates.push_back(single);
            totalRates.push_back(total);
            ratios.push_back(c.linear ? total / (threads * single) : total / single);
        }
        char measure[200];
        std::snprintf(measure, sizeof measure,
                      "%d threads calling TestReturnByte(%d) at once for %lu ms, total vs one thread%s", threads,
                      static_cast<int>(c.count), static_cast<unsigned long>(kMilliseconds),
                      c.linear ? ", of linear" : "");
        Row(measure, Format("%.2f", bench::SpreadOf(totalRates).Times(1e-6), " M calls/s"),
            Format("%.2f", bench::SpreadOf(singleRates).Times(1e-6), " M calls/s"),
            Format("%.2f", bench::SpreadOf(ratios), "x"), c.goal);
    }

    // The bounds of the first row: the same threads doing nothing but the
    // steps the calls take on the one shared position. Back to back, both
    // steps find the position's cache line still on their core; with a
    // call's worth of work between them, as in a call, each step waits for it.
    struct Bound {
        bool giveBack;
        bool paused;
        const char* steps;
        const char* unit;
    };
    const Bound bounds[] = {
        {false, false, "a claim", " M claims/s"},
        {true, false, "a claim and its give-back back to back", " M pairs/s"},
        {true, true, "a claim and its give-back with a pause as long as one call between them", " M pairs/s"},
    };
    const double hz = bench::CoreCyclesPerSecond(bench::SecondsNow);
    for (const auto& bound : bounds) {
        std::vector<double> stepRates;
        std::vector<double> singleRates;
        std::vector<double> ratios;
        for (int repeat = 0; repeat < 5; ++repeat) {
            const double single = CallRate(1, 16, kMilliseconds);
            const auto pause = bound.paused ? static_cast<std::uint32_t>(hz / single) : 0u;
            const double steps = SharedStepRate(threads, bound.giveBack, pause, kMilliseconds);
            singleRates.push_back(single);
            stepRates.push_back(steps);
            ratios.push_back(steps / single);
        }
        char measure[240];
        std::snprintf(measure, sizeof measure,
                      "%d threads doing only %s on one shared position for %lu ms, total vs one thread calling "
                      "TestReturnByte(16)",
                      threads, bound.steps, static_cast<unsigned long>(kMilliseconds));
        Row(measure, Format("%.2f", bench::SpreadOf(stepRates).Times(1e-6), bound.unit),
            Format("%.2f", bench::SpreadOf(singleRates).Times(1e-6), " M calls/s"),
            Format("%.2f", bench::SpreadOf(ratios), "x"), "(the bound)");
    }
}

// The letters of the sequence from its start, made here by the core as the
// library makes them, for finding where the library's sequence stands.
class PlainSequence {
public:
    // The index in the sequence of the first letter of `letters`, the next
    // time they occur from where the last search ended; the search goes on
    // after them.
    std::uint64_t Find(const std::string& letters) {
        const std::boyer_moore_horspool_searcher searcher(letters.begin(), letters.end());
        for (;;) {
            const auto found = std::search(window_.begin() + static_cast<std::ptrdiff_t>(at_), window_.end(), searcher);
            if (found != window_.end()) {
                const auto offset = static_cast<std::uint64_t>(found - window_.begin());
                at_ = offset + letters.size();
                return first_ + offset;
            }
            // Keep the tail that a match could still begin in, and make more.
            const std::size_t keep = std::min(window_.size(), letters.size() - 1);
            first_ += window_.size() - keep;
            window_.erase(window_.begin(), window_.end() - static_cast<std::ptrdiff_t>(keep));
            at_ = 0;
            const std::size_t kept = window_.size();
            window_.resize(kept + kChunk);
            qualden::FillLetters({reinterpret_cast<std::uint8_t*>(window_.data() + kept), kChunk}, source_);
        }
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 22;
    qualden::RandomSource source_;
    std::string window_;
    std::uint64_t first_ = 0;  // the index of window_[0]
    std::size_t at_ = 0;       // where the next search starts in window_
};

// The index of the first letter the library's next call gets: 32 letters
// taken and found in the sequence. Calls that do not overlap see one
// unbroken sequence, so the next call's letters follow them.
std::uint64_t NextLetterIndex(PlainSequence& sequence) {
    char letters[33] = {};
    qualden_test::Library().returnByte(32, letters);
    return sequence.Find(std::string(letters, 32)) + 32;
}

// The share of the sequence's letters that went to no caller while `threads`
// threads called at once for `milliseconds`, none of them alone: the letters
// between where the sequence stood before and after, less those the calls
// got.
double LettersToNoCaller(PlainSequence& sequence, int threads, std::int32_t least, std::int32_t kinds,
                         DWORD milliseconds) {
    const std::uint64_t before = NextLetterIndex(sequence);
    const long long taken = TakeTogether(threads, least, kinds, milliseconds).done;
    const std::uint64_t after = NextLetterIndex(sequence) - 32;
    const auto passed = static_cast<double>(after - before);
    return passed > 0 ? (passed - static_cast<double>(taken)) / passed : 0.0;
}

// Runs first, while the library's sequence is still near its start, where
// the search for it begins.
void MeasureContention() {
    PlainSequence sequence;
    struct Load {
        int threads;
        std::int32_t least;
        std::int32_t kinds;
        const char* calls;
    };
    const Load loads[] = {
        {8, 40, 1, "TestReturnByte(40)"},
        {16, 1, 400, "TestReturnByte(1 to 400, in turn)"},
    };
    constexpr DWORD kMilliseconds = 100;
    for (const auto& load : loads) {
        std::vector<double> lost;
        for (int repeat = 0; repeat < 5; ++repeat) {
            lost.push_back(100 * LettersToNoCaller(sequence, load.threads, load.least, load.kinds, kMilliseconds));
        }
        char measure[200];
        std::snprintf(measure, sizeof measure,
                      "%d threads calling %s at once for %lu ms: letters of the sequence that went to no caller",
                      load.threads, load.calls, static_cast<unsigned long>(kMilliseconds));
        Row(measure, Format("%.2f", bench::SpreadOf(lost), " %"), "", "", "(report)");
    }
}

// The filter for both loops in MeasureFailure: it accepts this one code, which the bare raise uses
// as well, so the two sides are caught by the same test.
bool IsOverflow(DWORD code) noexcept { return code == QUALDEN_E_OVERFLOW; }

void MeasureFailure() {
    auto failing = [] { qualden_test::Library().addNum(INT_MAX, 1); };
    auto bare = [] { RaiseException(QUALDEN_E_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, nullptr); };
    const auto many = [](auto& body) {
        for (int i = 0; i < kFailures; ++i) qualden::CallCatching(IsOverflow, body);
    };
    many(failing);
    many(bare);
    const auto times = bench::TimePairs(
        kFailureRepeats, [&] { many(failing); }, [&] { many(bare); });

    const int seen = qualden_test::CallRaising(failing).seen;
    const std::string ours = Format("%.2f", times.first.Times(1e6 / kFailures), " us, ") + std::to_string(seen) +
                             (seen == 1 ? " exception seen" : " exceptions seen");
    Row("a failing TestAddNum vs a bare RaiseException, both caught the same way", ours,
        Format("%.2f", times.second.Times(1e6 / kFailures), " us"), Format("%.2f", times.ratio, "x"),
        "<= 2x, one exception");
}

void MeasureCall() {
    AddNum volatile bound = qualden_test::Library().addNum;
    AddNum volatile local = bench::LocalAddNum;
    const auto callMany = [](AddNum volatile& target) {
        std::int32_t mix = 0;
        for (int i = 0; i < kCalls; ++i) mix ^= target(i & 0xFFFF, 1);
        return mix;
    };
    volatile std::int32_t sink = callMany(bound) ^ callMany(local);
    const auto times = bench::TimePairs(
        kCallRepeats, [&] { sink = sink ^ callMany(bound); }, [&] { sink = sink ^ callMany(local); });
    Row("one call of TestAddNum, bound address vs. own WINAPI function",
        Format("%.2f", times.first.Times(1e9 / kCalls), " ns"), Format("%.2f", times.second.Times(1e9 / kCalls), " ns"),
        Format("%.2f", times.ratio, "x"), "<= 1.5x");
}

void MeasureShortProcess() {
    const std::wstring program = qualden_test::OwnFolder() + L"add_once.exe";
    const char* const measure = "a process that loads the DLL and calls TestAddNum once, vs a kernel32-only DLL";
    // One run of each with the result dropped, so that the first timed pair does not pay for
    // reading the files from disk.
    bench::SecondsToRun(program, L"Qualden.dll");
    bench::SecondsToRun(program, L"minimal_library.dll");
    const auto process = bench::PairsOfRuns(
        kProcessRepeats, [&] { return bench::SecondsToRun(program, L"Qualden.dll"); },
        [&] { return bench::SecondsToRun(program, L"minimal_library.dll"); });
    if (!process) {
        Row(measure, "failed", "", "", "<= 1.5x");
    } else {
        Row(measure, Format("%.1f", process->first.Times(1e3), " ms"),
            Format("%.1f", process->second.Times(1e3), " ms"), Format("%.2f", process->ratio, "x"), "<= 1.5x");
    }

    // The first LoadLibrary alone, in a fresh process each time.
    const auto firstLoad = [](const wchar_t* library) -> std::optional<double> {
        double seconds = 0;
        double unused = 0;
        const auto output = bench::OutputOf(qualden_test::OwnFolder() + L"load_probe.exe", 20'000, library);
        // Both numbers must be read for the output to count, though just the first is used;
        // anything else gives no value. A process of its own is needed for each sample because a
        // second LoadLibrary in the same process finds the module already loaded.
        if (!output || std::sscanf(output->c_str(), "%lf %lf", &seconds, &unused) != 2) return std::nullopt;
        return seconds;
    };
    const char* const loadMeasure = "the first LoadLibrary alone, vs a kernel32-only DLL";
    const auto load = bench::PairsOfRuns(
        kProcessRepeats, [&] { return firstLoad(L"Qualden.dll"); }, [&] { return firstLoad(L"minimal_library.dll"); });
    if (!load) {
        Row(loadMeasure, "failed", "", "", "(report)");
    } else {
        Row(loadMeasure, Format("%.2f", load->first.Times(1e3), " ms"), Format("%.2f", load->second.Times(1e3), " ms"),
            Format("%.2f", load->ratio, "x"), "(report)");
    }
}

void MeasureStartUp() {
    const std::wstring varnick = qualden_test::OwnFolder() + L"Varnick.exe";
    const std::wstring minimal = qualden_test::OwnFolder() + L"minimal_window.exe";
    const char* const measure = "start-up to the window shown, Varnick.exe vs. a minimal window program";
    // Tested before any start, so that a program that is not there gets its own row and is not
    // reported as one that showed no window.
    if (!Exists(varnick)) {
        Row(measure, "not built", "", "", "<= 1.2x");
        return;
    }
    // One untimed start each, so that neither pays for a cold file cache.
    bench::SecondsToWindow(varnick, L"Form1", 20'000);
    bench::SecondsToWindow(minimal, L"Minimal window", 20'000);
    const auto started = bench::PairsOfRuns(
        kStartRepeats, [&] { return bench::SecondsToWindow(varnick, L"Form1", 20'000); },
        [&] { return bench::SecondsToWindow(minimal, L"Minimal window", 20'000); });
    if (!started) {
        Row(measure, "no window shown", "", "", "<= 1.2x");
        return;
    }
    Row(measure, Format("%.1f", started->first.Times(1e3), " ms"), Format("%.1f", started->second.Times(1e3), " ms"),
        Format("%.2f", started->ratio, "x"), "<= 1.2x");
}

// The DLLs the file imports: it is mapped as an image of this build's width,
// but not run; null when it cannot be.
std::optional<std::vector<std::string>> ImportedDlls(const std::wstring& path) {
    const qualden::unique_hmodule mapped(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!mapped) return std::nullopt;
    // Such a handle is the base with a flag in its low bits.
    const auto base = reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(mapped.get()) & ~ULONG_PTR{3});
    // The names are returned as strings of their own and outlive the mapping, which ends here. The
    // masked base serves for reading alone; `mapped` keeps the handle with its flag for the
    // release.
    return qualden_test::MappedImage(base).ImportedModules();
}

// A `goalKiB` of 0 means no limit, as for the two baseline files. The comparison is strict:
// 131,072 bytes are 128.0 KiB and still within a goal of 128.
void Footprint(const wchar_t* file, const char* goal, double goalKiB) {
    const std::wstring path = qualden_test::OwnFolder() + file;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        std::printf("| %s | not built | %s | |\n", Narrow(file).c_str(), goal);
        return;
    }
    const double kib = data.nFileSizeLow / 1024.0;
    // Stays in the table when the imports cannot be read; a file that was read but imports nothing
    // gets an empty cell instead.
    std::string imports = "unreadable";
    if (const auto dlls = ImportedDlls(path)) {
        imports.clear();
        for (const auto& dll : *dlls) imports += (imports.empty() ? "" : ", ") + dll;
    }
    std::printf("| %s | %.1f KiB%s | %s | %s |\n", Narrow(file).c_str(), kib,
                goalKiB > 0 && kib > goalKiB ? " (over)" : "", goal, imports.c_str());
    std::fflush(stdout);
}

// The groups of rows a run measures: all of them, or those named in the
// first argument, separated by commas (contention, letters or careful for
// the careful loop alone, cycles, small, threads, failure, call, process,
// start), to iterate on a few rows quickly.
bool Wanted(int argc, char** argv, const char* group) {
    // No argument and an empty one both select all groups.
    if (argc < 2 || argv[1][0] == '\0') return true;
    // Commas around both the list and the name make whole names match: "cycles,call" becomes
    // ",cycles,call," and contains ",call,". Spaces are not removed, so "cycles, call" does not
    // select call.
    const std::string list = std::string(",") + argv[1] + ",";
    return list.find(std::string(",") + group + ",") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    qualden_test::Library();  // loaded before anything is timed

    // The level the library takes: this processor's, within the cap it reads.
    const auto processor = qualden::ReadProcessor();
    const auto level = qualden::LevelFor(processor, qualden::LevelCapOfThisProcess());
    SYSTEMTIME today;
    GetLocalTime(&today);
    std::printf("%s build, %04u-%02u-%02u, on %s\n%s\nthe letters run at the %s level%s\n\n",
                sizeof(void*) == 8 ? "64-bit" : "32-bit", today.wYear, today.wMonth, today.wDay,
                bench::ProcessorBrand().c_str(), bench::ProcessorFeatures(processor).c_str(), ToString(level),
                level != qualden::LevelFor(processor) ? " (capped by QUALDEN_CPU_LEVEL)" : "");
    std::printf("| measure | Qualden | baseline | ratio | goal |\n|---|---|---|---|---|\n");
    if (Wanted(argc, argv, "contention")) MeasureContention();
    if (Wanted(argc, argv, "letters")) {
        MeasureLetters(std::size(kBaselines), level);
    } else if (Wanted(argc, argv, "careful")) {
        MeasureLetters(1, level);
    }
    if (Wanted(argc, argv, "cycles")) MeasureCycles();
    if (Wanted(argc, argv, "small")) MeasureSmallCalls();
    if (Wanted(argc, argv, "threads")) MeasureThreads();
    if (Wanted(argc, argv, "failure")) MeasureFailure();
    if (Wanted(argc, argv, "call")) MeasureCall();
    if (Wanted(argc, argv, "process")) MeasureShortProcess();
    if (Wanted(argc, argv, "start")) MeasureStartUp();

    std::printf("\n| file | size | goal | imports |\n|---|---|---|---|\n");
    Footprint(L"Qualden.dll", "<= 128 KiB", 128);
    Footprint(L"Varnick.exe", "<= 256 KiB", 256);
    Footprint(L"minimal_window.exe", "(baseline)", 0);
    Footprint(L"minimal_library.dll", "(baseline)", 0);
    return 0;
}

// A million calls of each export that shows no box, with a hundred thousand
// failing calls among them, in one process: nothing may be left behind.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "bound_library.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "owners.h"
#include "process_footprint.h"

using qualden_test::AllLetters;
using qualden_test::Footprint;
using qualden_test::Library;
using qualden_test::MeasureFootprint;

namespace {

constexpr int kRounds = 1'000'000;
constexpr int kRaiseEvery = 10;  // one failing call per ten rounds
constexpr std::int32_t kCounts[] = {1, 20, 40, 257};
constexpr std::int32_t kMaxCount = 257;

// After warm-up the process is in its steady state; what a call could leak
// is at least a small block or a handle per call, megabytes over the soak.
// Wine commits up to a mebibyte more of its own per thread at a moment of
// its choosing, sooner or later after the warm-up on a busy machine (the
// heaps and handles stay as they were): the private bytes allow for it.
constexpr std::int64_t kHeapTolerance = 16 * 1024;
constexpr std::int64_t kPrivateTolerance = 256 * 1024 + (1 << 20);
constexpr std::int64_t kHandleTolerance = 0;

char g_buffer[kMaxCount + 1];
char* g_payload = nullptr;  // an ANSI BSTR's payload, made once
char* g_nullPayload = nullptr;
const char* g_prompt = nullptr;  // the same payload, read as text

struct RaisingCall {
    const char* call;
    void (*raise)();
    DWORD code;
};

// Every path out of the library that raises and shows no box.
const RaisingCall kRaising[] = {
    {"TestAddNum(2147483647, 1)", [] { Library().addNum(2147483647, 1); }, QUALDEN_E_OVERFLOW},
    {"TestAddNum(-2147483648, -1)", [] { Library().addNum(-2147483647 - 1, -1); }, QUALDEN_E_OVERFLOW},
    {"TestReturnByte(0, buffer)", [] { Library().returnByte(0, g_buffer); }, QUALDEN_E_INDEX},
    {"TestReturnByte(-2147483648, buffer)", [] { Library().returnByte(-2147483647 - 1, g_buffer); },
     QUALDEN_E_OVERFLOW},
    {"TestReturnByte(20, null)", [] { Library().returnByte(20, nullptr); }, QUALDEN_E_INVALID_POINTER},
    {"TestReturnStr(-1, &payload)", [] { Library().returnStr(-1, &g_payload); }, QUALDEN_E_INDEX},
    {"TestReturnStr(40, null)", [] { Library().returnStr(40, nullptr); }, QUALDEN_E_INVALID_POINTER},
    {"TestReturnStr(40, &null)", [] { Library().returnStr(40, &g_nullPayload); }, QUALDEN_E_INVALID_POINTER},
    {"TestMsgbox(null)", [] { Library().msgbox(nullptr); }, QUALDEN_E_INVALID_POINTER},
    {"TestMsgboxVB(null, text)", [] { Library().msgboxVB(nullptr, g_prompt); }, QUALDEN_E_INVALID_POINTER},
};
constexpr int kRaisingRows = sizeof kRaising / sizeof kRaising[0];

struct Tally {
    long wrongSums = 0;
    long wrongLengths = 0;
    long nonLetters = 0;
    long wrongCodes = 0;
    int firstWrongRow = -1;
    DWORD firstWrongCode = 0;
};

// Only the code matters here, so the flags CallRaising also records are left out.
DWORD Raise(const RaisingCall& row) {
    auto raise = row.raise;
    return qualden::CallCatching(raise);
}

void Soak(int rounds, Tally& tally) {
    const auto& library = Library();
    for (int round = 0; round < rounds; ++round) {
        const std::int32_t count = kCounts[round % 4];

        if (library.addNum(round, 1) != round + 1) ++tally.wrongSums;

        g_buffer[count] = 0;  // a larger count before may have written here
        if (library.returnByte(count, g_buffer) != count) ++tally.wrongLengths;
        if (!AllLetters(g_buffer, count)) ++tally.nonLetters;

        if (library.returnStr(count, &g_payload) != count) ++tally.wrongLengths;
        if (!AllLetters(g_payload, count)) ++tally.nonLetters;

        if (round % kRaiseEvery == 0) {
            const int index = (round / kRaiseEvery) % kRaisingRows;
            const DWORD code = Raise(kRaising[index]);
            if (code != kRaising[index].code) {
                if (tally.wrongCodes++ == 0) {
                    tally.firstWrongRow = index;
                    tally.firstWrongCode = code;
                }
            }
        }
    }
}

void CheckTally(const Tally& tally, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    EXPECT_EQ(tally.wrongSums, 0L);
    EXPECT_EQ(tally.wrongLengths, 0L);
    EXPECT_EQ(tally.nonLetters, 0L);
    EXPECT_EQ(tally.wrongCodes, 0L);
    if (tally.firstWrongRow >= 0) {
        qualden_test::Context row(kRaising[tally.firstWrongRow].call);
        EXPECT_EQ(tally.firstWrongCode, kRaising[tally.firstWrongRow].code);
    }
}

}  // namespace

// The measures must be able to see a leak at all before their stillness
// below means anything.
TEST(Soak, FootprintSeesADeliberateLeak) {
    const Footprint before = MeasureFootprint();

    std::vector<void*> blocks;
    blocks.reserve(65536);
    for (int i = 0; i < 65536; ++i) blocks.push_back(HeapAlloc(GetProcessHeap(), 0, 64));
    std::vector<qualden::unique_handle> events;
    for (int i = 0; i < 64; ++i) events.emplace_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const Footprint leaked = MeasureFootprint();
    qualden_test::PrintFootprint("before the leak", before);
    qualden_test::PrintFootprint("with 4 MiB, 64 ev", leaked);

    const struct {
        const char* measure;
        std::int64_t grown;
        std::int64_t atLeast;
    } rows[] = {
        {"heap bytes", leaked.heapBytes - before.heapBytes, 4 << 20},
        {"private bytes", leaked.privateBytes - before.privateBytes, 3 << 20},
        {"handles", leaked.handles - before.handles, 64},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.measure, " grew by ", row.grown);
        EXPECT_TRUE(row.grown >= row.atLeast);
    }

    for (void* block : blocks) HeapFree(GetProcessHeap(), 0, block);
    events.clear();
}

TEST(Soak, MillionCallsLeaveNothingBehind) {
    const qualden_test::AnsiBstr text(std::string(kMaxCount, '\0'));
    g_payload = text.payload();
    g_prompt = text.payload();

    Tally warmUp;
    Soak(20'000, warmUp);
    CheckTally(warmUp);
    const Footprint settled = MeasureFootprint();

    Tally soak;
    Soak(kRounds, soak);
    CheckTally(soak);
    const Footprint after = MeasureFootprint();

    qualden_test::PrintFootprint("after warm-up", settled);
    qualden_test::PrintFootprint("after the soak", after);
    const struct {
        const char* measure;
        std::int64_t grown;
        std::int64_t tolerance;
    } rows[] = {
        {"heap bytes", after.heapBytes - settled.heapBytes, kHeapTolerance},
        {"private bytes", after.privateBytes - settled.privateBytes, kPrivateTolerance},
        {"handles", after.handles - settled.handles, kHandleTolerance},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.measure, " grew by ", row.grown, ", tolerance ", row.tolerance);
        EXPECT_TRUE(row.grown <= row.tolerance);
    }
    g_payload = nullptr;
    g_prompt = nullptr;
}

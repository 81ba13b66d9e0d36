// A caller that catches the access violation its bad memory causes and goes
// on, as script hosts and managed runtimes do: a few hundred such calls of
// each export that touches caller memory must leave nothing behind.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <windows.h>
#include <oaidl.h>

#include "bound_library.h"
#include "gtest_support.h"
#include "process_footprint.h"
#include "qualden_catch.h"

using qualden_test::Footprint;
using qualden_test::Library;
using qualden_test::MeasureFootprint;

namespace {

constexpr int kFaults = 400;
// The largest count the library does not check against the caller's memory
// first: it faults where the memory refuses it. One leaked temporary of this
// size a call would be 26 MB.
constexpr std::int32_t kLetters = 64 * 1024 - 1;
constexpr std::size_t kPage = 4096;

// One temporary leaked per call would be at least 400 small blocks; a letters
// array, 26 MB.
constexpr std::int64_t kHeapTolerance = 16 * 1024;
constexpr std::int64_t kPrivateTolerance = 1024 * 1024;

bool IsAccessViolation(DWORD code) noexcept { return code == EXCEPTION_ACCESS_VIOLATION; }

// Memory the caller hands over but the library cannot use: a read-only
// letters buffer, and an ANSI BSTR whose prefix claims more payload than is
// readable (the prefix and one byte sit at the end of a readable page,
// followed by a page that cannot be read).
struct BadMemory {
    char* readOnly = nullptr;
    char* payload = nullptr;
    char* textRef = nullptr;

    BadMemory() {
        readOnly =
            static_cast<char*>(VirtualAlloc(nullptr, kLetters + kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        std::memset(readOnly, 0, kLetters + kPage);
        DWORD old;
        VirtualProtect(readOnly, kLetters + kPage, PAGE_READONLY, &old);
        textRef = readOnly;

        auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        VirtualProtect(pages + kPage, kPage, PAGE_NOACCESS, &old);
        payload = pages + kPage - 1;
        const std::int32_t prefix = 3 * static_cast<std::int32_t>(kPage);
        std::memcpy(payload - sizeof prefix, &prefix, sizeof prefix);
        payload[0] = 'x';
    }
};

BadMemory& Bad() {
    static BadMemory memory;
    return memory;
}

struct Row {
    const char* call;
    void (*fault)();
};

const Row kRows[] = {
    {"TestReturnByte(65535, read-only buffer)", [] { Library().returnByte(kLetters, Bad().readOnly); }},
    {"TestReturnStr(65535, &read-only payload)", [] { Library().returnStr(kLetters, &Bad().textRef); }},
    {"TestMsgboxVB(record, payload running into an unreadable page)",
     [] {
         VARIANT record;
         Library().msgboxVB(&record, Bad().payload);
     }},
};

}  // namespace

TEST(Faults, CaughtFaultsOnCallerMemoryLeaveNothingBehind) {
    for (const auto& row : kRows) {
        qualden_test::Context context(row.call);
        auto fault = row.fault;
        EXPECT_EQ(qualden::CallCatching(IsAccessViolation, fault), DWORD{EXCEPTION_ACCESS_VIOLATION});  // warm-up
        const Footprint before = MeasureFootprint();
        int caught = 0;
        for (int i = 0; i < kFaults; ++i) {
            caught += qualden::CallCatching(IsAccessViolation, fault) == EXCEPTION_ACCESS_VIOLATION;
        }
        const Footprint after = MeasureFootprint();
        qualden_test::PrintFootprint("before", before);
        qualden_test::PrintFootprint("after 400 faults", after);
        EXPECT_EQ(caught, kFaults);
        EXPECT_TRUE(after.heapBytes - before.heapBytes <= kHeapTolerance);
        EXPECT_TRUE(after.privateBytes - before.privateBytes <= kPrivateTolerance);
        EXPECT_TRUE(after.handles - before.handles <= 0);
    }

    // And the library still works.
    char buffer[21] = {};
    EXPECT_EQ(Library().returnByte(20, buffer), 20);
}

#include "process_footprint.h"

#include <cstdio>
#include <vector>

#include <windows.h>
#include <psapi.h>

namespace qualden_test {

namespace {

// Wine leaves PrivateUsage at zero but fills PagefileUsage, which Windows
// defines as the same commit charge.
std::int64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        return -1;
    }
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

std::int64_t HeapBytes() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    std::int64_t busy = 0;
    for (const HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return busy;
}

// Wine answers GetProcessHandleCount with zero, which no live process has;
// then the open handles are counted one by one (handle values are multiples
// of four, allocated from the bottom).
std::int64_t Handles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    std::int64_t open = 0;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++open;
    }
    return open;
}

}  // namespace

Footprint MeasureFootprint() {
    Footprint footprint;
    footprint.heapBytes = HeapBytes();  // first: the counters below allocate nothing
    footprint.privateBytes = PrivateBytes();
    footprint.handles = Handles();
    return footprint;
}

std::string Describe(const Footprint& footprint) {
    char text[128];
    std::snprintf(text, sizeof text, "private %lld bytes, heaps %lld bytes, %lld handles",
                  static_cast<long long>(footprint.privateBytes), static_cast<long long>(footprint.heapBytes),
                  static_cast<long long>(footprint.handles));
    return text;
}

void PrintFootprint(const char* when, const Footprint& footprint) {
    std::printf("  %-18s %s\n", when, Describe(footprint).c_str());
    std::fflush(stdout);
}

}  // namespace qualden_test

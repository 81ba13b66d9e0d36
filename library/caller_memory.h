#pragma once
// Whether memory the caller hands over can take a large write, asked of the
// system rather than found out by writing.

#include <cstddef>
#include <cstdint>

#include <windows.h>

namespace qualden {

// From this many letters on, an export asks before it writes: a count that
// large into a small buffer would otherwise run over whatever lies beyond it
// until it met an unwritable page. Smaller writes are not asked about (each
// would pay for a system call) and fault where the room ends.
inline constexpr std::size_t kCheckedWriteSize = std::size_t{64} * 1024;

// True when every byte of [start, start + size) is committed memory that can
// be written without a fault: no guard page, nothing only reserved, nothing
// read-only. Nothing in the range is touched.
inline bool IsWritableRange(const void* start, std::size_t size) noexcept {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    if (size == 0) return true;
    if (first > UINTPTR_MAX - (size - 1)) return false;
    const std::uintptr_t last = first + (size - 1);
    constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    std::uintptr_t at = first;
    for (;;) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != sizeof region) return false;
        if (region.State != MEM_COMMIT) return false;
        if ((region.Protect & kWritable) == 0 || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return false;
        const auto regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        // A region that ends at the top of the address space wraps to zero.
        if (regionEnd == 0 || regionEnd > last) return true;
        at = regionEnd;
    }
}

}  // namespace qualden

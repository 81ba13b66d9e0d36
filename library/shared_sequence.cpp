#include "shared_sequence.h"

#include <cstdint>

#include <windows.h>

#include "owners.h"

namespace qualden {

namespace {

// What the section holds: a tag that says the library made it, where the
// process's first view of it is and a marker to check that view by, and the
// position alone on its cache line, so that the threads that contend for it
// share that line with nothing else.
struct alignas(64) SectionLayout {
    std::atomic<std::uint64_t> tag;
    std::atomic<std::uint64_t> firstView;
    std::atomic<std::uint64_t> marker;
    alignas(64) std::atomic<std::uint64_t> next;
};
static_assert(sizeof(SectionLayout) == 128);

// "QLDNSEQ" and the layout's version; a new layout gets a new name as well.
// (The first view and the marker sit in room the first layout left zero and
// unread, so copies that know only that layout share the section unchanged.)
constexpr std::uint64_t kTag = 0x51'4C'44'4E'53'45'51'01ull;
constexpr wchar_t kNamePrefix[] = L"Local\\Qualden.Sequence.1.";

struct alignas(64) PrivateLine {
    std::atomic<std::uint64_t> next{0};
};
PrivateLine privatePosition;

std::atomic<std::atomic<std::uint64_t>*> chosen{nullptr};

// kNamePrefix and the process id in hex; nothing here allocates.
void SectionName(wchar_t (&name)[64]) noexcept {
    std::size_t length = 0;
    for (const wchar_t c : kNamePrefix) {
        if (c != L'\0') name[length++] = c;
    }
    const DWORD pid = GetCurrentProcessId();
    for (int shift = 28; shift >= 0; shift -= 4) name[length++] = L"0123456789ABCDEF"[(pid >> shift) & 0xF];
    name[length] = L'\0';
}

// The view the section records as the process's first, if it is one: any
// program in the session can write the section, so the address is taken only
// when it is read-write mapped memory of this process at which a fresh
// marker, written through `temporary`, reads back.
SectionLayout* RecordedView(std::uint64_t recorded, SectionLayout& temporary) noexcept {
    const auto address = static_cast<std::uintptr_t>(recorded);
    if (address == 0 || address != recorded || address % alignof(SectionLayout) != 0) return nullptr;
    auto* const candidate = reinterpret_cast<SectionLayout*>(address);
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(candidate, &region, sizeof region) != sizeof region) return nullptr;
    if (region.State != MEM_COMMIT || region.Type != MEM_MAPPED || region.Protect != PAGE_READWRITE) return nullptr;
    if (region.AllocationBase != candidate || region.RegionSize < sizeof(SectionLayout)) return nullptr;
    const std::uint64_t fresh = temporary.marker.fetch_add(1) + 1;
    if (candidate->marker.load() != fresh) return nullptr;
    return candidate;
}

std::atomic<std::uint64_t>* MapSection() noexcept {
    wchar_t name[64];
    SectionName(name);
    qualden::unique_handle section(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SectionLayout), name));
    if (!section) return nullptr;
    // Fails for a section too small to be the library's, or not writable.
    unique_view view(MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SectionLayout)));
    if (!view) return nullptr;
    // A new section is zero-filled, which is the sequence's start; the first
    // copy to see it tags it.
    auto* const layout = static_cast<SectionLayout*>(view.get());
    std::uint64_t tag = 0;
    if (!layout->tag.compare_exchange_strong(tag, kTag, std::memory_order_relaxed) && tag != kTag) return nullptr;

    // A later copy of the library goes through the process's first view and
    // lets its own handle and view go, so that loading the library however
    // often costs one of each.
    const auto own = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(layout));
    std::uint64_t recorded = 0;
    if (!layout->firstView.compare_exchange_strong(recorded, own)) {
        if (SectionLayout* const first = RecordedView(recorded, *layout)) return &first->next;
        // Not a view of this section: this copy keeps its own, and later
        // copies are pointed at it.
        layout->firstView.compare_exchange_strong(recorded, own);
    }
    // The handle and the view stay open on purpose: the section must outlive
    // this copy of the library and go only with the process.
    view.release();
    section.release();
    return &layout->next;
}

}  // namespace

std::atomic<std::uint64_t>& SequencePosition() noexcept {
    if (auto* const position = chosen.load(std::memory_order_acquire)) return *position;
    std::atomic<std::uint64_t>* position = MapSection();
    if (position == nullptr) position = &privatePosition.next;
    std::atomic<std::uint64_t>* expected = nullptr;
    // A thread that lost the race uses the winner's; both name one section.
    if (!chosen.compare_exchange_strong(expected, position, std::memory_order_acq_rel)) return *expected;
    return *position;
}

}  // namespace qualden

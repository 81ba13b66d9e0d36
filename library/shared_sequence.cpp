// The position lives in a section of the session's local namespace named
// after the process, `Local\Qualden.Sequence.1.<pid in hex>`, made at the
// first letters call and never closed, so that it goes with the process. The
// first copy of the library that draws keeps one handle and one view of it
// until the process ends; a later copy uses that view and lets its own
// handle and view go, so that loading the library however often costs one of
// each.
//
// Any program in the session can make that section or write it, so nothing
// read from it decides where this process writes. Where the kept view is
// goes into an environment variable of the process itself, which only the
// process (or its creator, which owns it anyway) can write: its name carries
// the process id and its value the process's creation time, so that a child,
// which inherits the variable, or a later process that gets the same id,
// takes it for what it is, another process's record. A later copy uses the
// recorded view only once it has checked it: mapped read-write memory, not
// the copy's own view, at which a fresh mark written through that own view
// reads back. A record that fails the check leaves the copy on a position of
// its own instead of keeping another view, so no contents of the section or
// the variable cost a handle or a view per load.
#include "shared_sequence.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include <windows.h>

#include "fixed_text.h"
#include "owners.h"

namespace qualden {

namespace {

// What the section holds: a tag that says the library made it, where a kept
// view is and a marker to check views by, and the position alone on its
// cache line, so that the threads that contend for it share that line with
// nothing else.
struct alignas(64) SectionLayout {
    std::atomic<std::uint64_t> tag;
    std::atomic<std::uint64_t> firstView;
    std::atomic<std::uint64_t> marker;
    alignas(64) std::atomic<std::uint64_t> next;
};
static_assert(sizeof(SectionLayout) == 128);

// "QLDNSEQ" and the layout's version; a new layout gets a new name as well.
// Earlier copies of the library take the kept view from `firstView`, which
// this copy writes for them and never reads: the section is not the
// process's own to trust.
constexpr std::uint64_t kTag = 0x51'4C'44'4E'53'45'51'01ull;
constexpr wchar_t kSectionPrefix[] = L"Local\\Qualden.Sequence.1.";
constexpr wchar_t kVariablePrefix[] = L"Qualden.Sequence.1.";

struct alignas(64) PrivateLine {
    std::atomic<std::uint64_t> next{0};
};
PrivateLine privatePosition;

std::atomic<std::atomic<std::uint64_t>*> chosen{nullptr};
INIT_ONCE choosing = INIT_ONCE_STATIC_INIT;

using Name = FixedText<64>;

Name ProcessName(const wchar_t* prefix) noexcept { return Join<64>(prefix, Hex{GetCurrentProcessId(), 8}); }

// When this process was made, which no earlier holder of its id shares.
std::uint64_t CreationTime() noexcept {
    FILETIME created{}, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// The variable's value: the kept view's address and the creation time, each
// as 16 hex digits.
constexpr std::size_t kRecordChars = 2 * 16 + 1;

Name Record(std::uintptr_t view, std::uint64_t created) noexcept {
    return Join<64>(Hex{view, 16}, L"@", Hex{created, 16});
}

// 16 upper-case hex digits, as Hex writes them.
bool ParseHex(const wchar_t* digits, std::uint64_t& value) noexcept {
    value = 0;
    for (int i = 0; i < 16; ++i) {
        const wchar_t c = digits[i];
        const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

// Whether this process has recorded a kept view, and where it is.
bool RecordedView(const Name& variable, std::uint64_t created, std::uintptr_t& view) noexcept {
    wchar_t value[kRecordChars + 1];
    const DWORD length = GetEnvironmentVariableW(variable.text, value, static_cast<DWORD>(std::size(value)));
    std::uint64_t address = 0, recordedCreation = 0;
    if (length != kRecordChars || value[16] != L'@' || !ParseHex(value, address) ||
        !ParseHex(value + 17, recordedCreation) || recordedCreation != created)
        return false;
    view = static_cast<std::uintptr_t>(address);
    return view == address;
}

// Whether `view` is committed read-write mapped memory from its start,
// room enough for the layout: a section made by another program may be only
// reserved, or read-only.
bool IsWritableView(const void* view) noexcept {
    MEMORY_BASIC_INFORMATION region;
    return VirtualQuery(view, &region, sizeof region) == sizeof region && region.AllocationBase == view &&
           region.State == MEM_COMMIT && region.Type == MEM_MAPPED && region.Protect == PAGE_READWRITE &&
           region.RegionSize >= sizeof(SectionLayout);
}

// The recorded view, if it is another view of the section `own` is one of:
// a fresh marker written through `own` reads back there. A program that
// writes the marker meanwhile can fail the check, never pass it.
SectionLayout* CheckedView(std::uintptr_t address, SectionLayout& own) noexcept {
    auto* const candidate = reinterpret_cast<SectionLayout*>(address);
    if (candidate == &own || address % alignof(SectionLayout) != 0 || !IsWritableView(candidate)) return nullptr;
    constexpr int kTries = 4;
    for (int i = 0; i < kTries; ++i) {
        const std::uint64_t fresh = own.marker.fetch_add(1) + 1;
        if (candidate->marker.load() == fresh) return candidate;
    }
    return nullptr;
}

std::atomic<std::uint64_t>* MapSection() noexcept {
    unique_handle section(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SectionLayout),
                                             ProcessName(kSectionPrefix).text));
    if (!section) return nullptr;
    // Fails for a section too small to be the library's, or not writable.
    unique_view view(MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SectionLayout)));
    if (!view || !IsWritableView(view.get())) return nullptr;
    // A new section is zero-filled, which is the sequence's start; the first
    // copy to see it tags it.
    auto* const layout = static_cast<SectionLayout*>(view.get());
    std::uint64_t tag = 0;
    if (!layout->tag.compare_exchange_strong(tag, kTag, std::memory_order_relaxed) && tag != kTag) return nullptr;

    const Name variable = ProcessName(kVariablePrefix);
    const std::uint64_t created = CreationTime();
    std::uintptr_t recorded = 0;
    if (RecordedView(variable, created, recorded)) {
        SectionLayout* const kept = CheckedView(recorded, *layout);
        return kept != nullptr ? &kept->next : nullptr;
    }
    // The first copy in this process: its handle and view stay open on
    // purpose, since the section must outlive this copy and go only with the
    // process.
    const auto own = reinterpret_cast<std::uintptr_t>(layout);
    if (!SetEnvironmentVariableW(variable.text, Record(own, created).text)) return nullptr;
    std::uint64_t none = 0;
    layout->firstView.compare_exchange_strong(none, own);
    view.release();
    section.release();
    return &layout->next;
}

[[gnu::noinline, gnu::cold]] std::atomic<std::uint64_t>& ChoosePosition() noexcept {
    BOOL pending = FALSE;
    void* done = nullptr;
    // One thread of this copy maps; the others wait for what it chose.
    if (!InitOnceBeginInitialize(&choosing, 0, &pending, &done)) return privatePosition.next;
    if (!pending) return *static_cast<std::atomic<std::uint64_t>*>(done);
    std::atomic<std::uint64_t>* position = MapSection();
    if (position == nullptr) position = &privatePosition.next;
    chosen.store(position, std::memory_order_release);
    InitOnceComplete(&choosing, 0, position);
    return *position;
}

}  // namespace

std::atomic<std::uint64_t>& SequencePosition() noexcept {
    if (auto* const position = chosen.load(std::memory_order_acquire)) [[likely]]
        return *position;
    return ChoosePosition();
}

}  // namespace qualden

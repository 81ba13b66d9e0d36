// Counts of 64 Ki letters or more are checked against the memory that is to
// take them before anything is written: room that is not all committed and
// writable raises the invalid-pointer code and leaves every byte, guard page
// and reservation as it was; room that is all there, up to the last byte
// before a guard page, takes the letters.
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "bound_library.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "message_box.h"

using namespace qualden_test;

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::int32_t kChecked = 64 * 1024;  // the smallest count that is checked
constexpr unsigned char kSentinel = 0xCD;

enum class State { ReadWrite, ExecuteReadWrite, ReadOnly, Guard, Reserved };

struct Stretch {
    State state;
    std::size_t pages;
};

DWORD ProtectionOf(State state) {
    switch (state) {
        case State::ReadWrite:
            return PAGE_READWRITE;
        case State::ExecuteReadWrite:
            return PAGE_EXECUTE_READWRITE;
        case State::ReadOnly:
            return PAGE_READONLY;
        case State::Guard:
            return PAGE_READWRITE | PAGE_GUARD;
        case State::Reserved:
            return 0;
    }
    return 0;
}

bool Readable(State state) { return state != State::Guard && state != State::Reserved; }
bool Writable(State state) { return state == State::ReadWrite || state == State::ExecuteReadWrite; }

// One reservation laid out in stretches of pages, each committed with its
// own protection (or left reserved), every readable byte a sentinel.
class Pages {
public:
    explicit Pages(std::initializer_list<Stretch> stretches) : stretches_(stretches) {
        for (const auto& stretch : stretches_) size_ += stretch.pages * kPage;
        base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, size_, MEM_RESERVE, PAGE_NOACCESS));
        std::size_t offset = 0;
        for (const auto& stretch : stretches_) {
            if (stretch.state != State::Reserved) {
                const std::size_t bytes = stretch.pages * kPage;
                VirtualAlloc(base_ + offset, bytes, MEM_COMMIT, PAGE_READWRITE);
                std::memset(base_ + offset, kSentinel, bytes);
                DWORD old;
                VirtualProtect(base_ + offset, bytes, ProtectionOf(stretch.state), &old);
            }
            offset += stretch.pages * kPage;
        }
    }
    ~Pages() { VirtualFree(base_, 0, MEM_RELEASE); }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    unsigned char* base() const { return base_; }
    std::size_t size() const { return size_; }

    // The bytes from the base up to the first page that cannot take letters.
    std::size_t WritableBytes() const {
        std::size_t bytes = 0;
        for (const auto& stretch : stretches_) {
            if (!Writable(stretch.state)) break;
            bytes += stretch.pages * kPage;
        }
        return bytes;
    }

    // Every readable byte in hex, and each page's state as the system reports
    // it: what a write or a touch of any page would change.
    std::string Snapshot() const {
        std::string snapshot;
        std::size_t offset = 0;
        for (const auto& stretch : stretches_) {
            for (std::size_t page = 0; page < stretch.pages; ++page, offset += kPage) {
                MEMORY_BASIC_INFORMATION region{};
                VirtualQuery(base_ + offset, &region, sizeof region);
                snapshot += "page " + std::to_string(offset / kPage) + " state " + std::to_string(region.State) +
                            " protect " + std::to_string(region.Protect) + "\n";
                if (Readable(stretch.state)) {
                    std::vector<unsigned char> bytes(base_ + offset, base_ + offset + kPage);
                    for (const unsigned char byte : bytes) {
                        if (byte != kSentinel) {
                            snapshot += Hex(bytes.data(), bytes.size()) + "\n";
                            break;
                        }
                    }
                }
            }
        }
        return snapshot;
    }

private:
    std::vector<Stretch> stretches_;
    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

enum class Export { ReturnByte, ReturnStr };

const char* NameOf(Export which) { return which == Export::ReturnByte ? "TestReturnByte" : "TestReturnStr"; }

// The bytes an export needs at its buffer for `count` letters: TestReturnByte
// also reads the zero byte after them.
std::size_t RoomFor(Export which, std::int32_t count) {
    return static_cast<std::size_t>(count) + (which == Export::ReturnByte ? 1 : 0);
}

// Calls the export with `count` letters for `buffer`; what it returned in `got`.
Raised Call(Export which, std::int32_t count, char* buffer, std::int32_t& got) {
    if (which == Export::ReturnByte) return CallRaising([&] { got = Library().returnByte(count, buffer); });
    return CallRaising([&] { got = Library().returnStr(count, &buffer); });
}

}  // namespace

TEST(CallerRoom, RoomThatIsNotAllWritableTakesNothing) {
    struct Row {
        const char* story;
        std::initializer_list<Stretch> layout;
        std::int32_t count;
    };
    const Row rows[] = {
        {"letters running one byte into a guard page",
         {{State::ReadWrite, 17}, {State::Guard, 1}, {State::ReadWrite, 2}},
         kChecked},
        {"a guard page well inside the room",
         {{State::ReadWrite, 4}, {State::Guard, 1}, {State::ReadWrite, 20}},
         kChecked},
        {"read-only memory", {{State::ReadOnly, 17}}, kChecked},
        {"read-only pages after writable ones", {{State::ReadWrite, 8}, {State::ReadOnly, 9}}, kChecked},
        {"memory only reserved after committed pages", {{State::ReadWrite, 8}, {State::Reserved, 12}}, kChecked},
        {"memory only reserved", {{State::Reserved, 17}}, kChecked},
        {"a count reaching past the reservation's end", {{State::ReadWrite, 15}}, kChecked},
        {"the largest count into a few writable pages", {{State::ReadWrite, 20}}, INT_MAX},
    };
    for (const auto& row : rows) {
        for (const Export which : {Export::ReturnByte, Export::ReturnStr}) {
            qualden_test::Context context(row.story, ", ", NameOf(which));
            const Pages pages(row.layout);
            // The buffer starts so that its letters run one byte into the first
            // page that cannot take them, or at the base.
            const std::size_t firstBad = pages.WritableBytes();
            const auto need = static_cast<std::size_t>(row.count);
            const std::size_t start = need <= firstBad + 1 && firstBad != 0 ? firstBad + 1 - need : 0;
            char* const buffer = reinterpret_cast<char*>(pages.base() + start);
            const std::string before = pages.Snapshot();
            std::int32_t got = -1;
            Raised raised;
            {
                qualden_test::BoxWatcher watcher;
                raised = Call(which, row.count, buffer, got);
                EXPECT_EQ(watcher.Seen().size(), std::size_t{0});
            }
            EXPECT_EQ(raised.code, DWORD{QUALDEN_E_INVALID_POINTER});
            EXPECT_EQ(raised.seen, 1);
            EXPECT_EQ(pages.Snapshot(), before);
        }
    }
}

TEST(CallerRoom, RoomThatIsAllThereTakesTheLetters) {
    struct Row {
        const char* story;
        std::initializer_list<Stretch> layout;
        std::int32_t count;
    };
    const Row rows[] = {
        {"up to the last byte before a guard page", {{State::ReadWrite, 17}, {State::Guard, 1}}, kChecked},
        {"across pages of two protections",
         {{State::ReadWrite, 8}, {State::ExecuteReadWrite, 9}, {State::Guard, 1}},
         kChecked},
        {"a count just below the checked ones", {{State::ReadWrite, 16}, {State::Guard, 1}}, kChecked - 1},
        {"a megabyte up to a guard page", {{State::ReadWrite, 257}, {State::Guard, 1}}, 1 << 20},
    };
    for (const auto& row : rows) {
        for (const Export which : {Export::ReturnByte, Export::ReturnStr}) {
            qualden_test::Context context(row.story, ", ", NameOf(which));
            const Pages pages(row.layout);
            const std::size_t writable = pages.WritableBytes();
            const std::size_t need = RoomFor(which, row.count);
            unsigned char* const buffer = pages.base() + writable - need;
            if (which == Export::ReturnByte) buffer[need - 1] = 0;
            const std::string before = pages.Snapshot();
            std::int32_t got = -1;
            const Raised raised = Call(which, row.count, reinterpret_cast<char*>(buffer), got);
            EXPECT_EQ(raised.code, DWORD{0});
            EXPECT_EQ(got, row.count);
            EXPECT_TRUE(AllLetters(buffer, static_cast<std::size_t>(row.count)));
            // Nothing before the buffer, after the letters, or of the guard page changed.
            std::memset(buffer, kSentinel, static_cast<std::size_t>(row.count));
            EXPECT_EQ(pages.Snapshot(), before);
        }
    }
}

// Whether the heap's records are whole. The ARM64 Wine's HeapValidate
// returns with x18, which holds the thread's TEB in ARM64 code, changed: it is
// put back, or the next thread-local access faults.
bool HeapIsWhole(HANDLE heap) {
#if defined(__aarch64__)
    void* teb = nullptr;
    __asm__ volatile("mov %0, x18" : "=r"(teb));
    const bool whole = HeapValidate(heap, 0, nullptr) != FALSE;
    __asm__ volatile("mov x18, %0" : : "r"(teb) : "memory");
    return whole;
#else
    return HeapValidate(heap, 0, nullptr) != FALSE;
#endif
}

// The largest count into a small block of the process heap: before the check,
// the letters ran over the neighbouring blocks and the heap's own records,
// and the process could not even end cleanly, so this runs in a child that
// must reach its end.
TEST(CallerRoomInAChild, TheLargestCountIntoAHeapBlock) {
    const HANDLE heap = GetProcessHeap();
    constexpr std::size_t kBlock = 22;
    for (const Export which : {Export::ReturnByte, Export::ReturnStr}) {
        qualden_test::Context context(NameOf(which));
        auto* const block = static_cast<unsigned char*>(HeapAlloc(heap, 0, kBlock));
        auto* const neighbour = static_cast<unsigned char*>(HeapAlloc(heap, 0, kBlock));
        std::memset(block, kSentinel, kBlock);
        std::memset(neighbour, kSentinel, kBlock);
        block[kBlock - 1] = 0;
        const std::string before = Hex(block, kBlock);
        const std::string beside = Hex(neighbour, kBlock);
        std::int32_t got = -1;
        const Raised raised = Call(which, INT_MAX, reinterpret_cast<char*>(block), got);
        EXPECT_EQ(raised.code, DWORD{QUALDEN_E_INVALID_POINTER});
        EXPECT_EQ(Hex(block, kBlock), before);
        EXPECT_EQ(Hex(neighbour, kBlock), beside);
        EXPECT_TRUE(HeapIsWhole(heap));
        HeapFree(heap, 0, neighbour);
        HeapFree(heap, 0, block);
    }
    // And the library goes on working.
    char buffer[21] = {};
    EXPECT_EQ(Library().returnByte(20, buffer), 20);
    EXPECT_TRUE(AllLetters(buffer, 20));
}

TEST(CallerRoom, TheLargestCountIntoAHeapBlockLeavesTheHeapWhole) {
    EXPECT_TRUE(ReachedItsEnd(RunChildCase("CallerRoomInAChild.TheLargestCountIntoAHeapBlock")));
}

// Every bad input a caller can hand the exports that take memory or counts:
// each must raise its code, exactly one exception, write nothing and show no
// box, and the process must go on working afterwards. (Counts larger than the
// caller's memory have caller_room_test; below 64 Ki letters they are the
// caller's fault to meet, as any write past its end, and faults_test covers
// that.) TestAddNum's only bad input, an overflowing sum, has its rows in
// exports_test.
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "bound_library.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "message_box.h"

using namespace qualden_test;

namespace {

constexpr unsigned char kSentinel = 0xCD;

// Everything the caller owns in one row, filled with a sentinel so that any
// byte an export writes shows: a VARIANT record, a byte buffer, an ANSI BSTR
// with a chosen prefix, and the variable that refers to its payload.
struct CallerMemory {
    static constexpr std::size_t kBufferSize = 32;
    // Sized so that the parts fill the struct without padding on x86 and x64.
    static constexpr std::size_t kPayloadSize = sizeof(void*) == 8 ? 28 : 32;

    alignas(8) VARIANT record;
    char* textRef;
    unsigned char buffer[kBufferSize];
    std::int32_t prefix;
    unsigned char payload[kPayloadSize];

    CallerMemory(std::int32_t payloadPrefix, std::optional<std::uintptr_t> textRefHolds) {
        std::memset(static_cast<void*>(this), kSentinel, sizeof *this);
        buffer[kBufferSize - 1] = 0;  // a call that wrongly succeeded stops here
        prefix = payloadPrefix;
        textRef = textRefHolds ? reinterpret_cast<char*>(*textRefHolds) : reinterpret_cast<char*>(payload);
    }
    char* Buffer() { return reinterpret_cast<char*>(buffer); }
    const char* Payload() const { return reinterpret_cast<const char*>(payload); }
};
// Compared byte for byte, so no padding may hide between the parts.
static_assert(sizeof(CallerMemory) ==
              sizeof(VARIANT) + CallerMemory::kBufferSize + 4 + CallerMemory::kPayloadSize + sizeof(char*));

struct Row {
    const char* story;
    DWORD wanted;
    std::int32_t prefix;                         // of the row's ANSI BSTR
    std::optional<std::uintptr_t> textRefHolds;  // instead of that string's payload pointer
    void (*call)(CallerMemory&);
};

constexpr std::int32_t kGoodPrefix = 4;
constexpr std::nullopt_t kItsPayload = std::nullopt;
#if defined(__i386__)
constexpr std::int32_t kTooLargeForAnyString = INT_MAX;
constexpr std::int32_t kTooLargeToAllocate = 0x3FFFFFFF;  // 2 GiB of UTF-16 in a 2 GiB address space
#endif

const Row kRows[] = {
    {"TestReturnByte count 0", QUALDEN_E_INDEX, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().returnByte(0, m.Buffer()); }},
    {"TestReturnByte count -1", QUALDEN_E_INDEX, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().returnByte(-1, m.Buffer()); }},
    {"TestReturnByte count -2147483648", QUALDEN_E_OVERFLOW, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().returnByte(INT_MIN, m.Buffer()); }},
    {"TestReturnByte null buffer", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory&) { Library().returnByte(5, nullptr); }},

    {"TestReturnStr count 0", QUALDEN_E_INDEX, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().returnStr(0, &m.textRef); }},
    {"TestReturnStr count -1", QUALDEN_E_INDEX, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().returnStr(-1, &m.textRef); }},
    {"TestReturnStr count -2147483648", QUALDEN_E_OVERFLOW, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().returnStr(INT_MIN, &m.textRef); }},
    {"TestReturnStr null reference", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory&) { Library().returnStr(5, nullptr); }},
    {"TestReturnStr null payload", QUALDEN_E_INVALID_POINTER, kGoodPrefix, 0,
     [](CallerMemory& m) { Library().returnStr(5, &m.textRef); }},
    // A length prefix would lie below address 0, as for TestMsgboxVB.
    {"TestReturnStr payload pointer 1", QUALDEN_E_INVALID_POINTER, kGoodPrefix, 1,
     [](CallerMemory& m) { Library().returnStr(5, &m.textRef); }},
    {"TestReturnStr payload pointer 2", QUALDEN_E_INVALID_POINTER, kGoodPrefix, 2,
     [](CallerMemory& m) { Library().returnStr(5, &m.textRef); }},
    {"TestReturnStr payload pointer 3", QUALDEN_E_INVALID_POINTER, kGoodPrefix, 3,
     [](CallerMemory& m) { Library().returnStr(5, &m.textRef); }},

    {"TestMsgbox null record", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory&) { Library().msgbox(nullptr); }},

    {"TestMsgboxVB null record", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(nullptr, m.Payload()); }},
    {"TestMsgboxVB null record and null payload", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory&) { Library().msgboxVB(nullptr, nullptr); }},
    {"TestMsgboxVB prefix 0", QUALDEN_E_INDEX, 0, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, m.Payload()); }},
    {"TestMsgboxVB prefix -1", QUALDEN_E_INDEX, -1, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, m.Payload()); }},
    {"TestMsgboxVB prefix -2147483648", QUALDEN_E_OVERFLOW, INT_MIN, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, m.Payload()); }},
    // A length prefix would lie below address 0.
    {"TestMsgboxVB payload pointer 1", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, reinterpret_cast<const char*>(1)); }},
    {"TestMsgboxVB payload pointer 2", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, reinterpret_cast<const char*>(2)); }},
    {"TestMsgboxVB payload pointer 3", QUALDEN_E_INVALID_POINTER, kGoodPrefix, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, reinterpret_cast<const char*>(3)); }},
#if defined(__i386__)  // a 64-bit process can allocate these, and then the room is the caller's to give
    {"TestMsgboxVB prefix 2147483647", QUALDEN_E_OUT_OF_MEMORY, kTooLargeForAnyString, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, m.Payload()); }},
    {"TestMsgboxVB prefix 1073741823", QUALDEN_E_OUT_OF_MEMORY, kTooLargeToAllocate, kItsPayload,
     [](CallerMemory& m) { Library().msgboxVB(&m.record, m.Payload()); }},
#endif
};

}  // namespace

TEST(BadInput, BadInputRaisesItsCodeWritesNothingShowsNoBox) {
    for (const auto& row : kRows) {
        qualden_test::Context context(row.story);
        CallerMemory memory(row.prefix, row.textRefHolds);
        const CallerMemory before = memory;
        Raised raised;
        {
            qualden_test::BoxWatcher watcher;
            raised = CallRaising([&] { row.call(memory); });
            EXPECT_EQ(watcher.Seen().size(), std::size_t{0});
        }
        EXPECT_EQ(raised.code, row.wanted);
        EXPECT_EQ(raised.seen, 1);
        EXPECT_EQ(raised.flags & EXCEPTION_NONCONTINUABLE, DWORD{EXCEPTION_NONCONTINUABLE});
        EXPECT_EQ(Hex(&memory, sizeof memory), Hex(&before, sizeof before));
    }
}

TEST(BadInput, AfterTheBadInputEveryExportStillWorks) {
    EXPECT_EQ(Library().addNum(1234, 8766), 10000);

    char buffer[22] = {};
    EXPECT_EQ(Library().returnByte(20, buffer), 20);
    EXPECT_TRUE(AllLetters(buffer, 20));

    const AnsiBstr text(std::string(40, '\0'));
    char* textRef = text.payload();
    EXPECT_EQ(Library().returnStr(40, &textRef), 40);
    EXPECT_TRUE(AllLetters(text.payload(), 40));

    qualden_test::BoxWatcher watcher;
    VARIANT record;
    record.vt = VT_I4;
    EXPECT_EQ(Library().msgbox(&record), &record);
    EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
    const AnsiBstr prompt("still here");
    record.vt = VT_I4;
    EXPECT_EQ(Library().msgboxVB(&record, prompt.payload()), &record);
    EXPECT_EQ(record.vt, VARTYPE{VT_EMPTY});
    const auto seen = watcher.Seen();
    EXPECT_EQ(seen.size(), std::size_t{2});
    if (seen.size() == 2) {
        EXPECT_EQ(seen[1].text, std::wstring(L"still here"));
    }
}

// TestReturnByte and TestReturnStr: letters written into memory the caller
// owns, and nothing else touched.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bound_library.h"
#include "call_raising.h"
#include "caller_strings.h"
#include "gtest_support.h"

using namespace qualden_test;
using namespace std::string_literals;

TEST(Letters, ReturnByteCountsUpToTheFirstZeroByte) {
    struct Row {
        const char* story;
        std::int32_t count;
        std::string buffer;  // the caller's bytes before the call
        std::int32_t wanted;
    };
    const Row rows[] = {
        {"count 20 into 22 zero bytes", 20, std::string(22, '\0'), 20},
        {"count 5, bytes 5..8 non-zero, zero at 9", 5, "-----1234\0"s, 9},
        {"count 1 into two zero bytes", 1, std::string(2, '\0'), 1},
        {"count 3, zero right after", 3, "xyz\0tail"s, 3},
        {"count 1000 into 1001 zero bytes", 1000, std::string(1001, '\0'), 1000},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        std::string buffer = row.buffer;
        std::int32_t got = -1;
        const Raised raised = CallRaising([&] { got = Library().returnByte(row.count, buffer.data()); });
        EXPECT_EQ(raised.code, DWORD{0});
        EXPECT_EQ(got, row.wanted);
        const auto count = static_cast<std::size_t>(row.count);
        if (!AllLetters(buffer.data(), count)) {
            EXPECT_EQ(Hex(buffer.data(), count), std::string("only letters"));
        }
        EXPECT_EQ(Hex(buffer.data() + count, buffer.size() - count),
                  Hex(row.buffer.data() + count, row.buffer.size() - count));
    }
}

// Letters that end where their page does: what follows is the next page's
// to say, and a page the caller cannot read counts as no text, as lstrlenA
// counts it.
TEST(Letters, ReturnByteCountsOnPastThePageTheLettersEndOn) {
    struct Row {
        const char* story;
        DWORD nextPage;
        std::string next;  // the bytes at the start of the next page
        std::int32_t more;
    };
    const Row rows[] = {
        {"a next page that cannot be read", PAGE_NOACCESS, "", 0},
        {"a next page that starts with a zero", PAGE_READWRITE, ""s, 0},
        {"a next page that starts with text", PAGE_READWRITE, "abc"s, 3},
    };
    constexpr std::size_t kPage = 4096;
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        auto* const pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT, PAGE_READWRITE));
        EXPECT_TRUE(pages != nullptr);
        if (pages == nullptr) continue;
        std::memcpy(pages + kPage, row.next.c_str(), row.next.size() + 1);
        DWORD was = 0;
        EXPECT_TRUE(VirtualProtect(pages + kPage, kPage, row.nextPage, &was));
        for (const std::int32_t count : {1, 7, 4096}) {
            qualden_test::Context counted("count ", count);
            std::int32_t got = -1;
            const Raised raised = CallRaising([&] { got = Library().returnByte(count, pages + kPage - count); });
            EXPECT_EQ(raised.code, DWORD{0});
            EXPECT_EQ(got, count + row.more);
            EXPECT_TRUE(AllLetters(pages + kPage - count, static_cast<std::size_t>(count)));
        }
        VirtualFree(pages, 0, MEM_RELEASE);
    }
}

TEST(Letters, ReturnStrWritesOnlyTheFirstCountPayloadBytes) {
    struct Row {
        const char* story;
        std::int32_t count;
        std::string payload;  // the caller's ANSI BSTR before the call
    };
    const Row rows[] = {
        {"count 40 into a 40-byte string of zeros", 40, std::string(40, '\0')},
        {"count 3 into a 10-byte string", 3, "0123456789"},
        {"count equal to the length", 10, "0123456789"},
        {"count 1 into a 1-byte string", 1, "#"},
        {"count 2, zero bytes inside the rest", 2, "ab\0cd\0ef"s},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        const AnsiBstr text(row.payload);
        char* textRef = text.payload();
        std::int32_t got = -1;
        const Raised raised = CallRaising([&] { got = Library().returnStr(row.count, &textRef); });
        EXPECT_EQ(raised.code, DWORD{0});
        EXPECT_EQ(got, row.count);
        EXPECT_EQ(textRef, text.payload());
        EXPECT_EQ(text.byteLength(), static_cast<UINT>(row.payload.size()));
        const auto count = static_cast<std::size_t>(row.count);
        if (!AllLetters(text.payload(), count)) {
            EXPECT_EQ(Hex(text.payload(), count), std::string("only letters"));
        }
        // The rest of the payload and the terminator as the caller left them.
        EXPECT_EQ(Hex(text.payload() + count, row.payload.size() + 1 - count),
                  Hex(row.payload.c_str() + count, row.payload.size() + 1 - count));
    }
}

// Counting reads steps one instruction by the x86 trap flag; ARM64 code has
// no such flag that this Wine honours.
#if defined(__i386__) || defined(__x86_64__)
namespace {

// A caller's variable on a page of its own that counts the reads made of it:
// each access faults, is counted, and runs one instruction with the page
// open before it is closed again.
class CountedVariable {
public:
    // The order matters: the value is stored while the page is still open, and Self() is set
    // before the handler is registered, because Watch uses it without a test. Closing comes last,
    // and from then on every access faults.
    explicit CountedVariable(char* value)
        : page_(static_cast<char**>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {
        *page_ = value;
        Self() = this;
        // The 1 puts Watch ahead of the vectored handlers registered earlier, and vectored
        // handlers run before frame-based ones, so a guard around the call does not see these
        // faults.
        handler_ = AddVectoredExceptionHandler(1, Watch);
        Close();
    }
    // The handler goes first, since Watch needs both the page and Self().
    ~CountedVariable() {
        RemoveVectoredExceptionHandler(handler_);
        VirtualFree(page_, 0, MEM_RELEASE);
        Self() = nullptr;
    }
    CountedVariable(const CountedVariable&) = delete;
    CountedVariable& operator=(const CountedVariable&) = delete;

    char** address() const noexcept { return page_; }
    // Writes count as well as reads, as Watch does not look at the kind of access. An instruction
    // that touches the page twice counts once, because the page stays open until it is done.
    int accesses() const noexcept { return accesses_; }

private:
    static constexpr DWORD kTrapFlag = 0x100;

    // A vectored handler is given no context of its own, so it finds the object through this
    // static. Only one CountedVariable may therefore exist at a time.
    static CountedVariable*& Self() {
        static CountedVariable* self = nullptr;
        return self;
    }
    void Open() {
        DWORD old;
        VirtualProtect(page_, 4096, PAGE_READWRITE, &old);
    }
    void Close() {
        DWORD old;
        VirtualProtect(page_, 4096, PAGE_NOACCESS, &old);
    }

    // Each access brings two exceptions: the access violation opens the page and sets the trap
    // flag, and the single step after the repeated instruction closes it again. Whatever else
    // arrives is passed on to the other handlers.
    static LONG CALLBACK Watch(EXCEPTION_POINTERS* info) {
        CountedVariable* const self = Self();
        const EXCEPTION_RECORD& record = *info->ExceptionRecord;
        const auto page = reinterpret_cast<ULONG_PTR>(self->page_);
        // The second parameter of an access violation is the address touched. The subtraction is
        // unsigned, so an address below the page wraps to a huge value and one comparison covers
        // both ends.
        if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2 &&
            record.ExceptionInformation[1] - page < 4096) {
            ++self->accesses_;
            self->Open();
            self->stepping_ = true;
            info->ContextRecord->EFlags |= kTrapFlag;
            // Continuing runs the faulting instruction again, this time with the page open.
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        // The flag tells this object's own step from a single step that someone else asked for.
        if (record.ExceptionCode == EXCEPTION_SINGLE_STEP && self->stepping_) {
            self->stepping_ = false;
            self->Close();
            info->ContextRecord->EFlags &= ~kTrapFlag;
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    char** page_;
    void* handler_ = nullptr;
    int accesses_ = 0;
    bool stepping_ = false;
};

}  // namespace

// What was checked must be what is written: a second read could find another
// pointer there, put in by the caller's other threads.
TEST(Letters, ReturnStrReadsTheCallersVariableOnce) {
    const AnsiBstr text(std::string(40, '\0'));
    std::int32_t got = -1;
    int accesses = 0;
    Raised raised;
    {
        const CountedVariable textRef(text.payload());
        raised = CallRaising([&] { got = Library().returnStr(40, textRef.address()); });
        accesses = textRef.accesses();
    }
    EXPECT_EQ(raised.code, DWORD{0});
    EXPECT_EQ(got, 40);
    EXPECT_TRUE(AllLetters(text.payload(), 40));
    EXPECT_EQ(accesses, 1);
}

#endif

TEST(Letters, EveryLetterOccursAndNothingElse) {
    std::set<char> seen;
    std::string letters(260, '\0');
    for (int call = 0; call < 40; ++call) {
        qualden_test::Context context("call ", call);
        std::string buffer(letters.size() + 1, '\0');
        char* textRef = letters.data();
        EXPECT_EQ(Library().returnByte(static_cast<std::int32_t>(letters.size()), buffer.data()),
                  static_cast<std::int32_t>(letters.size()));
        EXPECT_EQ(Library().returnStr(static_cast<std::int32_t>(letters.size()), &textRef),
                  static_cast<std::int32_t>(letters.size()));
        for (const std::string* drawn : {&buffer, &letters}) {
            const std::size_t size = letters.size();
            if (!AllLetters(drawn->data(), size)) {
                EXPECT_EQ(Hex(drawn->data(), size), std::string("only letters"));
            }
            seen.insert(drawn->begin(), drawn->begin() + static_cast<std::ptrdiff_t>(size));
        }
    }
    std::string all(seen.begin(), seen.end());
    EXPECT_EQ(all, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
}

TEST(Letters, SuccessiveCallsContinueTheSequence) {
    // Both exports draw from one sequence that nothing resets, so no two
    // calls repeat the same letters.
    std::vector<std::string> drawn;
    for (int call = 0; call < 10; ++call) {
        std::string buffer(41, '\0');
        Library().returnByte(40, buffer.data());
        drawn.push_back(buffer.substr(0, 40));
        const AnsiBstr text(std::string(40, '\0'));
        char* textRef = text.payload();
        Library().returnStr(40, &textRef);
        drawn.emplace_back(text.payload(), 40);
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            qualden_test::Context context("calls ", i, " and ", j);
            EXPECT_TRUE(drawn[i] != drawn[j]);
        }
    }
}

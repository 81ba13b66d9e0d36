// The library's boundary as an outside caller meets it: the export table, the
// imports, the calling convention and TestAddNum.
#include <climits>
#include <cstring>
#include <string>

#include "bound_library.h"
#include "message_box.h"
#include "pe_image.h"
#include "call_raising.h"
#if defined(__i386__)
#include "stack_balance.h"
#endif
#include "gtest_support.h"

using namespace qualden_test;

namespace {

// An export's name with the ordinal it must keep, since a caller may bind by number alone.
struct NamedOrdinal {
    const char* name;
    DWORD ordinal;
};

// The sizes of this table and the next also give the expected export count, 5 + 4 = 9, so a new
// export needs a row in one of them.
constexpr NamedOrdinal kPlainExports[] = {
    {"TestAddNum", 1}, {"TestMsgbox", 2}, {"TestMsgboxVB", 3}, {"TestReturnByte", 4}, {"TestReturnStr", 5},
};

// Ordinals 6 to 9 are kept for the component server's entries.
constexpr NamedOrdinal kServerExports[] = {
    {"DllCanUnloadNow", 6},
    {"DllGetClassObject", 7},
    {"DllRegisterServer", 8},
    {"DllUnregisterServer", 9},
};

// The result points into exports.names, so it is good only while that directory lives; null means
// the name is not exported.
const ExportedName* FindName(const ExportDirectory& exports, const std::string& name) {
    for (const auto& entry : exports.names) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Looks through both tables, so the server's entries count as known too; null means an export that
// neither table lists.
const NamedOrdinal* FindKnown(const std::string& name) {
    for (const auto& known : kPlainExports) {
        if (name == known.name) return &known;
    }
    for (const auto& known : kServerExports) {
        if (name == known.name) return &known;
    }
    return nullptr;
}

#if defined(__i386__)
// A caller-cleans function of this program: what the measure must see when
// the arguments are left on the stack.
[[gnu::noinline]] std::uint32_t __cdecl CallerCleansAdd(std::uint32_t a, std::uint32_t b) { return a + b; }
#endif

}  // namespace

TEST(Exports, ExportDirectoryNamesTheModuleAndTheFivePlainOrdinals) {
    const ExportDirectory exports = MappedImage(LibraryModule()).Exports();
    EXPECT_EQ(exports.moduleName, std::string("Qualden.dll"));
    EXPECT_EQ(exports.ordinalBase, DWORD{1});
    // With base 1 and nine slots the ordinals run from 1 to 9, so an export placed at 12 would
    // stretch the table and fail here.
    EXPECT_EQ(exports.functionCount, DWORD{std::size(kPlainExports) + std::size(kServerExports)});
    for (const auto& expected : kPlainExports) {
        qualden_test::Context row(expected.name);
        const ExportedName* entry = FindName(exports, expected.name);
        EXPECT_TRUE(entry != nullptr);
        // A failed expectation does not leave the test, so a missing name must be skipped before
        // entry is read.
        if (entry == nullptr) continue;
        EXPECT_EQ(entry->ordinal, expected.ordinal);
        const void* byName = reinterpret_cast<const void*>(GetProcAddress(LibraryModule(), expected.name));
        // MAKEINTRESOURCEA puts the ordinal in the low word of the name pointer, which is how
        // GetProcAddress tells a number from a string.
        const void* byOrdinal = reinterpret_cast<const void*>(
            GetProcAddress(LibraryModule(), MAKEINTRESOURCEA(static_cast<WORD>(expected.ordinal))));
        EXPECT_TRUE(byName != nullptr);
        EXPECT_EQ(byOrdinal, byName);
        // Ties the table as read from the mapped image to what the loader resolves.
        EXPECT_EQ(entry->address, byName);
    }
}

TEST(Exports, EveryExportedNameIsUndecoratedAndKnown) {
    const ExportDirectory exports = MappedImage(LibraryModule()).Exports();
    // The lookup below catches names that should not be there; the count catches a listed one that
    // has gone missing.
    EXPECT_EQ(exports.names.size(), std::size(kPlainExports) + std::size(kServerExports));
    for (const auto& entry : exports.names) {
        qualden_test::Context row(entry.name, " @", entry.ordinal);
        // A decorated 32-bit stdcall name looks like _TestAddNum@8: the leading underscore and the
        // @ with the argument bytes are each refused.
        EXPECT_TRUE(entry.name.find('@') == std::string::npos);
        EXPECT_TRUE(!entry.name.empty() && entry.name[0] != '_');
        const NamedOrdinal* known = FindKnown(entry.name);
        EXPECT_TRUE(known != nullptr);
        if (known != nullptr) {
            EXPECT_EQ(entry.ordinal, known->ordinal);
        }
    }
}

// The exports and the component entries bind everything beyond kernel32 at
// their first use, so that loading the library maps nothing else.
TEST(Exports, ImportsKernel32AndTheCRuntimeOnly) {
    static const char* const kAllowed[] = {"kernel32.dll", "msvcrt.dll"};
    const MappedImage image(LibraryModule());
    const auto modules = image.ImportedModules();
    EXPECT_TRUE(!modules.empty());
    // Compares without regard to case, as Windows does with module names: KERNEL32.dll in the
    // import table matches kernel32.dll here.
    const auto among = [](const std::string& module, const auto& names) {
        for (const char* name : names) {
            if (_stricmp(module.c_str(), name) == 0) return true;
        }
        return false;
    };
    for (const auto& module : modules) {
        qualden_test::Context row(module);
        EXPECT_TRUE(among(module, kAllowed));
    }
    // Delay-loaded modules stand in a directory of their own, so the loop above would not show
    // them.
    EXPECT_TRUE(image.DelayImportedModules().empty());
}

// x64 has a single calling convention, in which the caller always cleans up.
#if defined(__i386__)
TEST(Exports, CalleeRemovesItsArguments) {
    const auto& library = Library();
    qualden_test::BoxWatcher watcher;  // the two message exports show a box each
    VARIANT record{};
    char buffer[8] = {};
    char payload[8] = {};
    char* textRef = payload;
    // Loses nothing, as this test is built only for 32-bit x86, where a pointer fits the 32-bit
    // argument slot.
    const auto address = [](const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); };

    struct Row {
        const char* name;
        RawCall call;
        std::uint32_t wanted;
        // Argument bytes still on the stack after the return: two 4-byte arguments give 8 when the
        // caller must clean up, and 0 when the callee has removed them.
        std::uint32_t bytesLeft;
    };
    // The calls run here, while the array is being filled, so the watcher and the buffers must
    // already exist; the loop below only compares results. The cdecl row is the control: without
    // its 8, a measure that reported 0 for everything would pass.
    const Row rows[] = {
        {"this program's cdecl function", CallWithTwoArguments(reinterpret_cast<const void*>(&CallerCleansAdd), 40, 2),
         42, 8},
        {"TestAddNum", CallWithTwoArguments(reinterpret_cast<const void*>(library.addNum), 40, 2), 42, 0},
        {"TestMsgbox", CallWithOneArgument(reinterpret_cast<const void*>(library.msgbox), address(&record)),
         address(&record), 0},
        {"TestMsgboxVB", CallWithTwoArguments(reinterpret_cast<const void*>(library.msgboxVB), address(&record), 0),
         address(&record), 0},
        {"TestReturnByte", CallWithTwoArguments(reinterpret_cast<const void*>(library.returnByte), 3, address(buffer)),
         3, 0},
        {"TestReturnStr", CallWithTwoArguments(reinterpret_cast<const void*>(library.returnStr), 3, address(&textRef)),
         3, 0},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.name);
        EXPECT_EQ(row.call.bytesLeft, row.bytesLeft);
        EXPECT_EQ(row.call.result, row.wanted);
    }
    EXPECT_EQ(watcher.Seen().size(), std::size_t{2});
}
#endif

TEST(Exports, AddNumSumsOrRaisesOverflow) {
    struct Row {
        std::int32_t a, b;
        bool overflows;
        std::int32_t sum;
    };
    // Pairs on both sides of each limit, in both argument orders. INT_MIN + INT_MAX is -1 and
    // fits, while INT_MIN + INT_MIN would wrap to 0 and must raise. In the rows that overflow, sum
    // is not read.
    static constexpr Row kRows[] = {
        {1234, 8766, false, 10000},
        {-5, 3, false, -2},
        {INT_MIN, INT_MAX, false, -1},
        {INT_MAX, INT_MIN, false, -1},
        {0, 0, false, 0},
        {INT_MAX, 0, false, INT_MAX},
        {INT_MIN, 0, false, INT_MIN},
        {INT_MAX - 1, 1, false, INT_MAX},
        {INT_MIN + 1, -1, false, INT_MIN},
        {-1, -1, false, -2},
        {INT_MAX, -INT_MAX, false, 0},
        {INT_MAX, 1, true, 0},
        {1, INT_MAX, true, 0},
        {INT_MIN, -1, true, 0},
        {-1, INT_MIN, true, 0},
        {INT_MAX, INT_MAX, true, 0},
        {INT_MIN, INT_MIN, true, 0},
        {INT_MIN, -INT_MAX, true, 0},
    };
    // No row sums to this value, so finding it in got afterwards shows that the assignment never
    // ran.
    constexpr std::int32_t kUntouched = 0x5EED;
    const auto add = Library().addNum;
    for (const auto& row : kRows) {
        qualden_test::Context context("TestAddNum(", row.a, ", ", row.b, ")");
        std::int32_t got = kUntouched;
        const Raised raised = CallRaising([&] { got = add(row.a, row.b); });
        if (row.overflows) {
            EXPECT_EQ(raised.code, QUALDEN_E_OVERFLOW);
            // One raise reaches the observer once; a second would mean the export had raised again
            // on its way out.
            EXPECT_EQ(raised.seen, 1);
            EXPECT_EQ(raised.flags & EXCEPTION_NONCONTINUABLE, DWORD{EXCEPTION_NONCONTINUABLE});
            EXPECT_EQ(got, kUntouched);
        } else {
            EXPECT_EQ(raised.code, DWORD{0});
            EXPECT_EQ(got, row.sum);
        }
    }
}

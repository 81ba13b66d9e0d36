// A caller's vectored handler that continues the library's noncontinuable
// exception: the failing export must not run on into code that does not
// expect it, and must not raise anything else; the process ends with the
// export's own code. Each row runs in a child process of its own.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <windows.h>

#include "bound_library.h"
#include "child_run.h"
#include "gtest_support.h"
#include "qualden_codes.h"

using namespace qualden_test;

namespace {

struct Row {
    const char* call;
    DWORD code;
    void (*fail)();
};

const Row kRows[] = {
    {"TestAddNum(2147483647, 1)", QUALDEN_E_OVERFLOW, [] { Library().addNum(INT_MAX, 1); }},
    {"TestMsgbox(null)", QUALDEN_E_INVALID_POINTER, [] { Library().msgbox(nullptr); }},
    {"TestMsgboxVB(null, null)", QUALDEN_E_INVALID_POINTER, [] { Library().msgboxVB(nullptr, nullptr); }},
    {"TestReturnByte(0, buffer)", QUALDEN_E_INDEX,
     [] {
         char buffer[4] = {};
         Library().returnByte(0, buffer);
     }},
    {"TestReturnStr(-2147483648, &payload)", QUALDEN_E_OVERFLOW,
     [] {
         char payload[4] = {};
         char* textRef = payload;
         Library().returnStr(INT_MIN, &textRef);
     }},
};

// How many of the library's exceptions the handler let go on, and how many
// exceptions of other codes it saw.
volatile LONG continued = 0;
volatile LONG others = 0;

LONG CALLBACK ContinueEverything(EXCEPTION_POINTERS* info) {
    if (QUALDEN_IS_ERROR(info->ExceptionRecord->ExceptionCode)) {
        InterlockedIncrement(&continued);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    InterlockedIncrement(&others);
    return EXCEPTION_CONTINUE_SEARCH;
}

int Child(int row) {
    Library();
    AddVectoredExceptionHandler(1, ContinueEverything);
    kRows[row].fail();
    // Only reached if the export returned after the handler continued.
    std::printf("returned after %ld continued, %ld others\n", continued, others);
    std::fflush(stdout);
    return 0;
}

}  // namespace

TEST(ContinuedRaise, AContinuedRaiseEndsTheProcessWithItsCode) {
    for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
        qualden_test::Context context(kRows[row].call);
        wchar_t arguments[32];
        std::swprintf(arguments, std::size(arguments), L"child %d", row);
        const CapturedRun child = RunSelf(arguments);
        EXPECT_TRUE(child.started);
        EXPECT_EQ(child.exitCode, kRows[row].code);
        EXPECT_EQ(child.output, std::string());
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "child") return Child(std::atoi(argv[2]));
    return qualden_test::RunTests(argc, argv);
}

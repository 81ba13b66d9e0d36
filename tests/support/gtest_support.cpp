#include "gtest_support.h"

#include "program_paths.h"

namespace qualden_test {

namespace {

// Cases in a suite whose name ends so run only in a child, when named.
constexpr const char* kChildOnly = "*InAChild.*";

// A crash must fail the run with a nonzero exit code and say where it was;
// Wine's crash handling alone can leave the exit code at 0, and GoogleTest
// built by GCC catches no SEH exception.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    std::printf("unhandled exception 0x%08lX at %p\n", info->ExceptionRecord->ExceptionCode,
                info->ExceptionRecord->ExceptionAddress);
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::printf("  in %s.%s\n", test->test_suite_name(), test->name());
    }
    for (const auto& row : OpenRows()) std::printf("  in [%s]\n", row.c_str());
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

template <class Char>
int Run(int argc, Char** argv) {
    SetUnhandledExceptionFilter(ReportCrash);
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest's own default, "*", stands for every case but the children's.
    if (GTEST_FLAG_GET(filter) == "*") GTEST_FLAG_SET(filter, std::string("-") + kChildOnly);
    const int result = RUN_ALL_TESTS();
    // A filter that names no case is a mistake, not a pass.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::printf("no case matches the filter %s\n", GTEST_FLAG_GET(filter).c_str());
        std::fflush(stdout);
        return 1;
    }
    return result;
}

}  // namespace

std::vector<std::string>& OpenRows() {
    static std::vector<std::string> rows;
    return rows;
}

CapturedRun RunChildCase(const std::string& fullName) {
    return RunCapturing(L"\"" + OwnPath() + L"\" --gtest_filter=" + std::wstring(fullName.begin(), fullName.end()), {},
                        60'000);
}

::testing::AssertionResult ReachedItsEnd(const CapturedRun& run) {
    if (run.started && run.exitCode == 0 && run.output.find("[  PASSED  ] 1 test.") != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the child " << (run.started ? "ended with " : "did not start, ")
                                         << ::testing::PrintToString(run.exitCode) << ", having printed:\n"
                                         << run.output;
}

int RunTests(int argc, char** argv) { return Run(argc, argv); }

int RunTests(int argc, wchar_t** argv) { return Run(argc, argv); }

}  // namespace qualden_test

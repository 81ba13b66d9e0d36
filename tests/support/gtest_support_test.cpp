// GoogleTest as the Windows test programs use it, seen from outside as a
// failing program shows it: a check that fails in a helper names its own
// line, the case's line that called the helper and the table row; one case
// runs by name, and a name that matches none fails; a crash fails the run
// and names the case and the row; a child case must pass and reach its end.

#include <cstdio>
#include <string>

#include "gtest_support.h"
#include "program_paths.h"

namespace {

void CheckIsOne(int value, int& checkLine, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    checkLine = __LINE__ + 1;
    EXPECT_EQ(value, 1);
}

// The cases that fail, crash or end on purpose, run by the cases below.
TEST(SupportInAChild, FailsInAHelper) {
    const int rowLine = __LINE__ + 1;
    const qualden_test::Context row("row ", 7);
    int checkLine = 0;
    const int callLine = __LINE__ + 1;
    CheckIsOne(2, checkLine);
    std::printf("lines %d %d %d\n", checkLine, callLine, rowLine);
}

TEST(SupportInAChild, Passes) { EXPECT_EQ(1 + 1, 2); }

TEST(SupportInAChild, ComparesCodes) { EXPECT_EQ(DWORD{0xC0000005}, DWORD{0}); }

TEST(SupportInAChild, Crashes) {
    const qualden_test::Context row("row ", 3);
    RaiseException(0xE0000001, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

TEST(SupportInAChild, EndsBeforeItsEnd) { ExitProcess(0); }

std::string At(int line) { return std::string(__FILE__) + ":" + std::to_string(line) + ": "; }

bool Holds(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

TEST(Support, AFailureInAHelperNamesItsLineTheCaseLineAndTheRow) {
    const auto run = qualden_test::RunChildCase("SupportInAChild.FailsInAHelper");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, DWORD{1});
    int checkLine = 0;
    int callLine = 0;
    int rowLine = 0;
    const std::size_t lines = run.output.find("lines ");
    ASSERT_NE(lines, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + lines, "lines %d %d %d", &checkLine, &callLine, &rowLine), 3);
    for (const std::string& wanted : {At(checkLine) + "Failure", std::string("Which is: 2"),
                                      At(callLine) + "called from here", At(rowLine) + "row 7"}) {
        EXPECT_TRUE(Holds(run.output, wanted)) << "no \"" << wanted << "\" in\n" << run.output;
    }
}

TEST(Support, OneCaseRunsByNameAndANameOfNoneFails) {
    const struct {
        const char* filter;
        DWORD exitCode;
        const char* printed;
    } rows[] = {
        {"SupportInAChild.Passes", 0, "[  PASSED  ] 1 test."},
        {"SupportInAChild.FailsInAHelper", 1, "[  FAILED  ] SupportInAChild.FailsInAHelper"},
        {"SupportInAChild.NoSuchCase", 1, "no case matches the filter SupportInAChild.NoSuchCase"},
    };
    for (const auto& row : rows) {
        const qualden_test::Context context(row.filter);
        const auto run = qualden_test::RunChildCase(row.filter);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_TRUE(Holds(run.output, row.printed)) << run.output;
    }
}

TEST(Support, ChildCasesRunOnlyWhenNamed) {
    const auto run = qualden_test::RunCapturing(L"\"" + qualden_test::OwnPath() + L"\" --gtest_list_tests");
    EXPECT_EQ(run.exitCode, DWORD{0});
    EXPECT_TRUE(Holds(run.output, "ChildCasesRunOnlyWhenNamed")) << run.output;
    EXPECT_FALSE(Holds(run.output, "InAChild")) << run.output;
}

TEST(Support, ACrashFailsTheRunAndNamesTheCaseAndTheRow) {
    const auto run = qualden_test::RunChildCase("SupportInAChild.Crashes");
    EXPECT_EQ(run.exitCode, DWORD{3});
    for (const char* wanted : {"unhandled exception 0xE0000001", "in SupportInAChild.Crashes", "in [row 3]"}) {
        EXPECT_TRUE(Holds(run.output, wanted)) << "no \"" << wanted << "\" in\n" << run.output;
    }
}

TEST(Support, AChildReachedItsEndOnlyIfItsCasePassedAndItEnded) {
    const struct {
        const char* name;
        bool reached;
    } rows[] = {
        {"SupportInAChild.Passes", true},
        {"SupportInAChild.FailsInAHelper", false},
        {"SupportInAChild.Crashes", false},
        {"SupportInAChild.EndsBeforeItsEnd", false},
    };
    for (const auto& row : rows) {
        const qualden_test::Context context(row.name);
        EXPECT_EQ(static_cast<bool>(qualden_test::ReachedItsEnd(qualden_test::RunChildCase(row.name))), row.reached);
    }
}

TEST(Support, CodesShowInHex) {
    const auto run = qualden_test::RunChildCase("SupportInAChild.ComparesCodes");
    EXPECT_EQ(run.exitCode, DWORD{1});
    EXPECT_TRUE(Holds(run.output, "Which is: 3221225477 (0xC0000005)")) << run.output;
}

}  // namespace

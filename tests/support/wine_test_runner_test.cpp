// The runner seen from outside, as a failing test program shows it: a check
// that fails in a helper names the case's line first, then the check's own;
// the table row comes next; and the run's exit code says whether it failed.

#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.h"
#include "program_paths.h"
#include "wine_test.h"

namespace {

bool inChild = false;  // "--child": the cases that fail on purpose do so

void CheckIsOne(int value, int& checkLine, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    checkLine = __LINE__ + 1;
    CHECK_EQ(value, 1);
}

TEST_CASE(FailsInAHelper) {
    if (!inChild) return;
    const qualden_test::Context row("row ", 7);
    int checkLine = 0;
    const int callLine = __LINE__ + 1;
    CheckIsOne(2, checkLine);
    std::printf("lines %d %d\n", callLine, checkLine);
}

TEST_CASE(Passes) { CHECK_EQ(1 + 1, 2); }

std::string At(int line) { return std::string(__FILE__) + ":" + std::to_string(line); }

TEST_CASE(AFailureInAHelperNamesTheCaseLineThenItsOwn) {
    const auto run = qualden_test::RunCapturing(L"\"" + qualden_test::OwnPath() + L"\" --child --case FailsInAHelper");
    CHECK(run.started);
    CHECK_EQ(run.exitCode, DWORD{1});
    int callLine = 0;
    int checkLine = 0;
    const std::size_t lines = run.output.find("lines ");
    CHECK(lines != std::string::npos &&
          std::sscanf(run.output.c_str() + lines, "lines %d %d", &callLine, &checkLine) == 2);
    const std::string wanted = At(callLine) + ": (checked at " + At(checkLine) + ") [row 7] value is 2, wanted 1";
    if (run.output.find(wanted) == std::string::npos) CHECK_EQ(run.output, wanted);
}

TEST_CASE(TheExitCodeSaysWhetherTheCasesPassed) {
    const struct {
        const wchar_t* arguments;
        DWORD exitCode;
        const char* printed;
    } rows[] = {
        {L"--child --case Passes", 0, "1 passed, 0 failed"},
        {L"--child --case FailsInAHelper", 1, "0 passed, 1 failed"},
        {L"--child --case NoSuchCase", 1, "no case named NoSuchCase"},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(qualden_test::Show(std::wstring(row.arguments)));
        const auto run = qualden_test::RunCapturing(L"\"" + qualden_test::OwnPath() + L"\" " + row.arguments);
        CHECK_EQ(run.exitCode, row.exitCode);
        if (run.output.find(row.printed) == std::string::npos) CHECK_EQ(run.output, std::string(row.printed));
    }
}

}  // namespace

int main() {
    for (int i = 1; i < __argc; ++i) {
        if (std::strcmp(__argv[i], "--child") == 0) inChild = true;
    }
    return qualden_test::RunAll();
}

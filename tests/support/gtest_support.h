#pragma once
// What the Windows test programs add to GoogleTest: the call site a helper
// checks for, the table row a failure belongs to, codes shown in hex, and
// cases that run in a child process of the program and must reach its end.

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "child_process.h"

namespace qualden_test {

// A call site. As a defaulted parameter it holds the caller's file and line;
// the builtins stand in for std::source_location, which not every toolchain
// we build with provides.
struct Where {
    const char* file;
    int line;
    Where(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line) {}
};

// A helper that checks for its caller takes
//   qualden_test::Where where = {}
// and opens `CalledFrom scope(where);`, so that its failures name the case's
// line as well as their own.
class CalledFrom {
public:
    explicit CalledFrom(const Where& where) : trace_(where.file, where.line, "called from here") {}

private:
    ::testing::ScopedTrace trace_;
};

template <class T>
std::string Show(const T& value) {
    std::ostringstream text;
    if constexpr (std::is_same_v<T, std::wstring>) {
        for (wchar_t c : value) {
            if (c >= 0x20 && c < 0x7F)
                text << static_cast<char>(c);
            else
                text << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
    } else if constexpr (std::is_pointer_v<T>) {
        text << static_cast<const void*>(value);
    } else {
        text << value;
    }
    return text.str();
}

// The table rows now open, outermost first, for a crash report.
std::vector<std::string>& OpenRows();

// Names the current table row in every failure until it goes out of scope,
// as SCOPED_TRACE does, from parts put together as a stream would:
//   const qualden_test::Context row("row ", i);
template <class... Parts>
class Context {
public:
    explicit Context(const Parts&... parts, const Where& where = {})
        : trace_(where.file, where.line, Joined(parts...)) {
        OpenRows().push_back(Joined(parts...));
    }
    ~Context() { OpenRows().pop_back(); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

private:
    static std::string Joined(const Parts&... parts) {
        std::ostringstream text;
        (text << ... << parts);
        return text.str();
    }
    ::testing::ScopedTrace trace_;
};
template <class... Parts>
Context(const Parts&...) -> Context<Parts...>;

// A case that runs in a child process of this program, started by another
// case: its suite's name ends in "InAChild", and such cases run only when a
// filter names them. The child runs the one case named `fullName`
// ("Suite.Case"), and is ended when it has not ended within a minute.
CapturedRun RunChildCase(const std::string& fullName);

// Whether a child started by RunChildCase passed its case and reached its
// end: exit code 0 after GoogleTest's summary. Otherwise what it printed.
::testing::AssertionResult ReachedItsEnd(const CapturedRun& run);

// Runs the cases that the command line selects (GoogleTest's flags), for the
// programs that have a main of their own; the shared main calls it as it is.
// Besides RUN_ALL_TESTS it reports a crash with the case and the table row
// and ends the process with a failing exit code, and fails a filter that
// selects no case.
int RunTests(int argc, char** argv);
int RunTests(int argc, wchar_t** argv);  // for a wmain

}  // namespace qualden_test

// Windows' DWORD and LONG are unsigned long and long: as the codes, flags and
// HRESULTs they mostly are, they read best in hex.
template <>
class testing::internal::UniversalPrinter<unsigned long> {
public:
    static void Print(unsigned long value, std::ostream* os) {
        *os << value << " (0x" << std::hex << std::uppercase << value << std::nouppercase << std::dec << ")";
    }
};
template <>
class testing::internal::UniversalPrinter<long> {
public:
    static void Print(long value, std::ostream* os) {
        *os << value << " (0x" << std::hex << std::uppercase << static_cast<unsigned long>(value) << std::nouppercase
            << std::dec << ")";
    }
};

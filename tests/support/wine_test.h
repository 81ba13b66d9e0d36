#pragma once
// A small test runner for the programs that run under Wine: named cases,
// one of which `--case NAME` runs alone; checks that print what was got and
// what was wanted, at the line of the case that made them; and a context
// stack that names the table row a failure belongs to.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

namespace qualden_test {

struct Case {
    const char* name;
    void (*body)();
};

inline std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

inline std::vector<std::string>& Contexts() {
    static std::vector<std::string> contexts;
    return contexts;
}

// A call site. As a defaulted parameter it holds the caller's file and line;
// the builtins stand in for std::source_location, which not every toolchain
// we build with provides.
struct Where {
    const char* file;
    int line;
    Where(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line) {}
};

// The call sites of the helpers now checking on behalf of a case, outermost first.
inline std::vector<Where>& Callers() {
    static std::vector<Where> callers;
    return callers;
}

inline int& Failures() {
    static int failures = 0;
    return failures;
}

struct Registrar {
    Registrar(const char* name, void (*body)()) { Cases().push_back({name, body}); }
};

// Names the current table row in every failure until it goes out of scope.
class Context {
public:
    template <class... Parts>
    explicit Context(const Parts&... parts) {
        std::ostringstream text;
        (text << ... << parts);
        Contexts().push_back(text.str());
    }
    ~Context() { Contexts().pop_back(); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// A helper that checks for its caller takes
//   qualden_test::Where where = {}
// and opens `CalledFrom scope(where);`, so that its failures point at the case.
class CalledFrom {
public:
    explicit CalledFrom(const Where& where) { Callers().push_back(where); }
    ~CalledFrom() { Callers().pop_back(); }
    CalledFrom(const CalledFrom&) = delete;
    CalledFrom& operator=(const CalledFrom&) = delete;
};

inline void Fail(const char* file, int line, const std::string& message) {
    ++Failures();
    if (Callers().empty()) {
        std::printf("%s:%d: ", file, line);
    } else {
        const auto& caller = Callers().front();
        std::printf("%s:%d: (checked at %s:%d) ", caller.file, caller.line, file, line);
    }
    for (const auto& context : Contexts()) std::printf("[%s] ", context.c_str());
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
}

template <class T>
std::string Show(const T& value) {
    std::ostringstream text;
    if constexpr (std::is_pointer_v<T>) {
        text << static_cast<const void*>(value);
    } else if constexpr (std::is_same_v<T, unsigned long>) {  // DWORD: codes read best in hex
        text << "0x" << std::hex << std::uppercase << value;
    } else if constexpr (std::is_same_v<T, long>) {
        // LONG is an HRESULT or status as often as a count or coordinate: both.
        text << value << " (0x" << std::hex << std::uppercase << static_cast<unsigned long>(value) << ")";
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        for (wchar_t c : value) {
            if (c >= 0x20 && c < 0x7F)
                text << static_cast<char>(c);
            else
                text << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
    } else {
        text << value;
    }
    return text.str();
}

// A crash must fail the run with a nonzero exit code and say where it was;
// Wine's crash handling alone can leave the exit code at 0.
inline LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    std::printf("unhandled exception 0x%08lX at %p\n", info->ExceptionRecord->ExceptionCode,
                info->ExceptionRecord->ExceptionAddress);
    for (const auto& context : Contexts()) std::printf("  in [%s]\n", context.c_str());
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Runs every case, or with `--case NAME` on the command line only that one.
inline int RunAll() {
    SetUnhandledExceptionFilter(ReportCrash);
    const char* only = nullptr;
    for (int i = 1; i + 1 < __argc; ++i) {
        if (std::strcmp(__argv[i], "--case") == 0) only = __argv[i + 1];
    }
    int passed = 0;
    int failed = 0;
    for (const auto& test : Cases()) {
        if (only != nullptr && std::strcmp(only, test.name) != 0) continue;
        const int before = Failures();
        std::printf("[ RUN  ] %s\n", test.name);
        std::fflush(stdout);
        test.body();
        const bool ok = Failures() == before;
        std::printf("[ %s ] %s\n", ok ? " OK " : "FAIL", test.name);
        std::fflush(stdout);
        (ok ? passed : failed) += 1;
    }
    if (only != nullptr && passed + failed == 0) {
        std::printf("no case named %s\n", only);
        return 1;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace qualden_test

#define WT_CONCAT_(a, b) a##b
#define WT_CONCAT(a, b)  WT_CONCAT_(a, b)

#define TEST_CASE(name)                                                              \
    static void name();                                                              \
    static const ::qualden_test::Registrar WT_CONCAT(name, _registrar)(#name, name); \
    static void name()

#define CHECK(condition)                                                                         \
    do {                                                                                         \
        if (!(condition)) ::qualden_test::Fail(__FILE__, __LINE__, "check failed: " #condition); \
    } while (0)

#define CHECK_EQ(got, wanted)                                                                            \
    do {                                                                                                 \
        const auto& wt_got = (got);                                                                      \
        const auto& wt_wanted = (wanted);                                                                \
        if (!(wt_got == wt_wanted))                                                                      \
            ::qualden_test::Fail(__FILE__, __LINE__,                                                     \
                                 std::string(#got " is ") + ::qualden_test::Show(wt_got) + ", wanted " + \
                                     ::qualden_test::Show(wt_wanted));                                   \
    } while (0)

#define WINE_TEST_MAIN \
    int main() { return ::qualden_test::RunAll(); }

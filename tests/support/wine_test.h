#pragma once
// A small test runner for the programs that run under Wine: named cases,
// checks that print what was got and what was wanted, and a context stack
// that names the table row a failure belongs to.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

namespace wine_test {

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

inline void Fail(const char* file, int line, const std::string& message) {
    ++Failures();
    std::printf("%s:%d: ", file, line);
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
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        for (wchar_t c : value) {
            if (c >= 0x20 && c < 0x7F) text << static_cast<char>(c);
            else text << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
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

inline int RunAll() {
    SetUnhandledExceptionFilter(ReportCrash);
    int passed = 0;
    int failed = 0;
    for (const auto& test : Cases()) {
        const int before = Failures();
        std::printf("[ RUN  ] %s\n", test.name);
        std::fflush(stdout);
        test.body();
        const bool ok = Failures() == before;
        std::printf("[ %s ] %s\n", ok ? " OK " : "FAIL", test.name);
        std::fflush(stdout);
        (ok ? passed : failed) += 1;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace wine_test

#define WT_CONCAT_(a, b) a##b
#define WT_CONCAT(a, b) WT_CONCAT_(a, b)

#define TEST_CASE(name)                                                          \
    static void name();                                                          \
    static const ::wine_test::Registrar WT_CONCAT(name, _registrar)(#name, name); \
    static void name()

#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) ::wine_test::Fail(__FILE__, __LINE__, "check failed: " #condition); \
    } while (0)

#define CHECK_EQ(got, wanted)                                                                 \
    do {                                                                                      \
        const auto& wt_got = (got);                                                           \
        const auto& wt_wanted = (wanted);                                                     \
        if (!(wt_got == wt_wanted))                                                           \
            ::wine_test::Fail(__FILE__, __LINE__,                                             \
                              std::string(#got " is ") + ::wine_test::Show(wt_got) +          \
                                  ", wanted " + ::wine_test::Show(wt_wanted));                \
    } while (0)

#define WINE_TEST_MAIN \
    int main() { return ::wine_test::RunAll(); }

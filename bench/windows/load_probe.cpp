// Run in a fresh process: the cost of the first press's loading and binding
// of the library, and of the same steps once it is loaded. Prints both in
// seconds.

#include <cstdio>

#include <windows.h>

#include "stopwatch.h"

int main() {
    long long start = bench::CounterNow();
    const HMODULE first = LoadLibraryW(L"Qualden.dll");
    const FARPROC firstBound = first ? GetProcAddress(first, "TestReturnStr") : nullptr;
    const double firstSeconds = bench::SecondsSince(start);

    start = bench::CounterNow();
    const HMODULE again = LoadLibraryW(L"Qualden.dll");
    const FARPROC againBound = again ? GetProcAddress(again, "TestReturnStr") : nullptr;
    const double againSeconds = bench::SecondsSince(start);

    if (again) FreeLibrary(again);
    if (first) FreeLibrary(first);
    if (!firstBound || !againBound) return 1;
    std::printf("%.9f %.9f\n", firstSeconds, againSeconds);
    return 0;
}

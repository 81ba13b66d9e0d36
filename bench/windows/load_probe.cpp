// Run in a fresh process: the cost of the first LoadLibrary and binding of
// the DLL named on the command line, and of the same steps once it is
// loaded. Prints both in seconds.

#include <cstdio>

#include <windows.h>

#include "stopwatch.h"

int wmain(int argc, wchar_t** argv) {
    const wchar_t* const name = argc > 1 ? argv[1] : L"Qualden.dll";
    long long start = bench::CounterNow();
    const HMODULE first = LoadLibraryW(name);
    const FARPROC firstBound = first ? GetProcAddress(first, "TestAddNum") : nullptr;
    const double firstSeconds = bench::SecondsSince(start);

    start = bench::CounterNow();
    const HMODULE again = LoadLibraryW(name);
    const FARPROC againBound = again ? GetProcAddress(again, "TestAddNum") : nullptr;
    const double againSeconds = bench::SecondsSince(start);

    if (again) FreeLibrary(again);
    if (first) FreeLibrary(first);
    if (!firstBound || !againBound) return 1;
    std::printf("%.9f %.9f\n", firstSeconds, againSeconds);
    return 0;
}

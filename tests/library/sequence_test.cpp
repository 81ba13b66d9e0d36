// One letter sequence per process: a process that unloads the library and
// loads it again goes on where it stopped, every new process starts at the
// same place, and a section of the same name that the library did not make
// leaves it on a position of its own. The process-level rows run in child
// processes of this program, which imports nothing but kernel32 and the C
// runtime, so that they can also see what loading the library maps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "caller_strings.h"
#include "child_run.h"
#include "qualden.h"
#include "wine_test.h"

using namespace qualden_test;

namespace {

constexpr int kLetters = 40;

using ReturnByte = decltype(&TestReturnByte);

// Loads the library, takes kLetters letters, and unloads it again; empty when
// any step fails or the library stays mapped afterwards.
std::string LettersFromAFreshLoad() {
    const HMODULE module = LoadLibraryW(L"Qualden.dll");
    if (module == nullptr) return "(not loaded)";
    const auto returnByte =
        reinterpret_cast<ReturnByte>(reinterpret_cast<void*>(GetProcAddress(module, "TestReturnByte")));
    char buffer[kLetters + 1] = {};
    const bool drawn = returnByte != nullptr && returnByte(kLetters, buffer) == kLetters;
    FreeLibrary(module);
    if (!drawn) return "(no letters)";
    if (GetModuleHandleW(L"Qualden.dll") != nullptr) return "(still loaded)";
    return std::string(buffer, kLetters);
}

// The name under which the library keeps this process's position.
std::wstring SectionName() {
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Local\\Qualden.Sequence.1.%08lX", GetCurrentProcessId());
    return name;
}

// Prints the letters of two loads, one after the other, whether loading the
// library mapped user32, and whether the position's section is there by the
// name the stranger below takes.
int DrawTwice() {
    const bool user32Before = GetModuleHandleW(L"user32.dll") != nullptr;
    const HMODULE probe = LoadLibraryW(L"Qualden.dll");
    const bool user32After = GetModuleHandleW(L"user32.dll") != nullptr;
    if (probe != nullptr) FreeLibrary(probe);
    const std::string first = LettersFromAFreshLoad();
    const std::string second = LettersFromAFreshLoad();
    const HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, SectionName().c_str());
    std::printf("%s %s user32:%s section:%s\n", first.c_str(), second.c_str(),
                user32Before ? "before" : (user32After ? "mapped-by-load" : "no"), section ? "named" : "absent");
    if (section != nullptr) CloseHandle(section);
    return 0;
}

// The section name the library uses for this process, with other contents in
// it before the library first draws.
int DrawBesideAStranger() {
    const HANDLE section =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, SectionName().c_str());
    auto* const bytes = static_cast<unsigned char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 4096));
    if (bytes == nullptr) return 2;
    for (int i = 0; i < 4096; ++i) bytes[i] = 0x5A;
    const std::string letters = LettersFromAFreshLoad();
    int changed = 0;
    for (int i = 0; i < 4096; ++i) changed += bytes[i] != 0x5A;
    std::printf("%s changed:%d\n", letters.c_str(), changed);
    return 0;
}

}  // namespace

TEST_CASE(AReloadContinuesAndANewProcessStartsAfresh) {
    const CapturedRun one = RunSelf(L"twice");
    const CapturedRun two = RunSelf(L"twice");
    CHECK_EQ(one.exitCode, DWORD{0});
    CHECK_EQ(two.exitCode, DWORD{0});
    char first[kLetters + 1] = {};
    char second[kLetters + 1] = {};
    char user32[32] = {};
    char section[16] = {};
    CHECK_EQ(std::sscanf(one.output.c_str(), "%40s %40s user32:%31s section:%15s", first, second, user32, section), 4);
    CHECK(AllLetters(first, std::strlen(first)) && first[0] != 0);
    CHECK(AllLetters(second, std::strlen(second)) && second[0] != 0);
    // The second load went on from the first rather than starting again.
    CHECK(std::string(first) != std::string(second));
    // Both processes drew the same letters, load for load.
    CHECK_EQ(two.output, one.output);
    // Loading the library mapped nothing that the boxes alone need.
    CHECK_EQ(std::string(user32), std::string("no"));
    // The position lives under the name the stranger test takes, so that a
    // renamed section cannot leave that test comparing nothing.
    CHECK_EQ(std::string(section), std::string("named"));
}

TEST_CASE(ASectionTheLibraryDidNotMakeIsLeftAlone) {
    const CapturedRun fresh = RunSelf(L"twice");
    const CapturedRun beside = RunSelf(L"stranger");
    CHECK_EQ(beside.exitCode, DWORD{0});
    char letters[kLetters + 1] = {};
    int changed = -1;
    CHECK_EQ(std::sscanf(beside.output.c_str(), "%40s changed:%d", letters, &changed), 2);
    CHECK_EQ(changed, 0);
    // A position of its own starts where every sequence starts.
    CHECK_EQ(std::string(letters), fresh.output.substr(0, kLetters));
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "twice") return DrawTwice();
    if (argc == 2 && std::string(argv[1]) == "stranger") return DrawBesideAStranger();
    return qualden_test::RunAll();
}

// One letter sequence per process: a process that unloads the library and
// loads it again goes on where it stopped, every new process starts at the
// same place, and a section of the same name that the library did not make
// leaves it on a position of its own. The process-level rows run in child
// processes of this program, which imports nothing but kernel32 and the C
// runtime, so that they can also see what loading the library maps. However
// often the library is loaded, the process keeps one handle and one view of
// the section, and an address the section records for that view is used only
// once it is checked.
#include <cstdint>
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

constexpr int kCycles = 2000;

// Mapped views of files and sections in this process, counted by allocation.
int MappedViews() {
    int views = 0;
    const void* lastBase = nullptr;
    MEMORY_BASIC_INFORMATION region;
    for (auto* at = static_cast<const char*>(nullptr); VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.Type == MEM_MAPPED && region.AllocationBase != lastBase) {
            ++views;
            lastBase = region.AllocationBase;
        }
        if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < at) break;  // wrapped at the top
    }
    return views;
}

// The open handles, counted one by one (Wine answers GetProcessHandleCount
// with 0; handle values are multiples of four, allocated from the bottom,
// and the value a fresh handle gets can fall into a hole below a leak).
int OpenHandles() {
    int open = 0;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++open;
    }
    return open;
}

// FNV-1a, to compare long runs of letters in a line of output.
std::uint64_t Digest(const std::string& text) {
    std::uint64_t digest = 0xCBF29CE484222325ull;
    for (const unsigned char c : text) digest = (digest ^ c) * 0x100000001B3ull;
    return digest;
}

// kCycles loads, each drawing once and unloading: the views and the next
// handles after the first and after the last, and the letters.
int LoadDrawUnload() {
    std::string letters;
    int firstViews = 0;
    int firstHandles = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        const std::string drawn = LettersFromAFreshLoad();
        if (drawn.size() != kLetters) {
            std::printf("cycle %d: %s\n", cycle, drawn.c_str());
            return 1;
        }
        letters += drawn;
        if (cycle == 1) {
            firstViews = MappedViews();
            firstHandles = OpenHandles();
        }
    }
    std::printf("views:%d/%d handles:%d/%d letters:%016llx\n", firstViews, MappedViews(), firstHandles, OpenHandles(),
                static_cast<unsigned long long>(Digest(letters)));
    return 0;
}

// The same draws from one load, and the first three of them in full.
int DrawFromOneLoad() {
    const HMODULE module = LoadLibraryW(L"Qualden.dll");
    const auto returnByte =
        module ? reinterpret_cast<ReturnByte>(reinterpret_cast<void*>(GetProcAddress(module, "TestReturnByte")))
               : nullptr;
    if (returnByte == nullptr) return 2;
    std::string letters;
    for (int draw = 0; draw < kCycles; ++draw) {
        char buffer[kLetters + 1] = {};
        if (returnByte(kLetters, buffer) != kLetters) return 1;
        letters.append(buffer, kLetters);
    }
    std::printf("letters:%016llx first:%s\n", static_cast<unsigned long long>(Digest(letters)),
                letters.substr(0, 3 * kLetters).c_str());
    return 0;
}

// The section's first line as the library lays it out.
struct RecordedLayout {
    std::uint64_t tag;
    std::uint64_t firstView;
    std::uint64_t marker;
};

// Draws, then points the section's record of the first view at memory that
// is no view of it (another section's view, then a heap block), drawing
// after each: the letters must go on unbroken and that memory stay as it was.
int DrawAfterAForgedRecord() {
    std::string letters = LettersFromAFreshLoad();
    const HANDLE section = OpenFileMappingW(FILE_MAP_WRITE, FALSE, SectionName().c_str());
    auto* const record =
        section ? static_cast<RecordedLayout*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    const HANDLE other = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    auto* const otherView = static_cast<unsigned char*>(MapViewOfFile(other, FILE_MAP_WRITE, 0, 0, 4096));
    auto* const block = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 4096));
    if (record == nullptr || otherView == nullptr || block == nullptr) return 2;
    int changed = 0;
    for (unsigned char* forged : {otherView, block}) {
        record->firstView = reinterpret_cast<std::uintptr_t>(forged);
        letters += LettersFromAFreshLoad();
        for (int i = 0; i < 4096; ++i) changed += forged[i] != 0;
    }
    std::printf("first:%s changed:%d\n", letters.c_str(), changed);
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

TEST_CASE(LoadingAgainAndAgainKeepsOneHandleAndOneView) {
    const CapturedRun cycles = RunSelf(L"cycles", 120'000);
    const CapturedRun steady = RunSelf(L"steady");
    CHECK_EQ(cycles.exitCode, DWORD{0});
    CHECK_EQ(steady.exitCode, DWORD{0});
    int firstViews = -1, lastViews = -2;
    int firstHandles = -1, lastHandles = -2;
    unsigned long long digest = 0, steadyDigest = 1;
    CHECK_EQ(std::sscanf(cycles.output.c_str(), "views:%d/%d handles:%d/%d letters:%llx", &firstViews, &lastViews,
                         &firstHandles, &lastHandles, &digest),
             5);
    CHECK_EQ(std::sscanf(steady.output.c_str(), "letters:%llx", &steadyDigest), 1);
    std::printf("  after cycle 1: %d mapped views, %d handles; after cycle %d: %d, %d\n", firstViews, firstHandles,
                kCycles, lastViews, lastHandles);
    CHECK_EQ(lastViews, firstViews);
    CHECK_EQ(lastHandles, firstHandles);
    // The loads drew one unbroken sequence, the same as one load's draws.
    CHECK_EQ(digest, steadyDigest);
}

TEST_CASE(ARecordedViewIsCheckedBeforeItIsUsed) {
    const CapturedRun steady = RunSelf(L"steady");
    const CapturedRun forged = RunSelf(L"forged");
    CHECK_EQ(forged.exitCode, DWORD{0});
    const auto at = steady.output.find("first:");
    CHECK(at != std::string::npos);
    if (at == std::string::npos) return;
    const std::string wanted = steady.output.substr(at + 6, 3 * kLetters);
    char letters[3 * kLetters + 1] = {};
    int changed = -1;
    CHECK_EQ(std::sscanf(forged.output.c_str(), "first:%120s changed:%d", letters, &changed), 2);
    CHECK_EQ(std::string(letters), wanted);
    CHECK_EQ(changed, 0);
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "twice") return DrawTwice();
    if (argc == 2 && std::string(argv[1]) == "stranger") return DrawBesideAStranger();
    if (argc == 2 && std::string(argv[1]) == "cycles") return LoadDrawUnload();
    if (argc == 2 && std::string(argv[1]) == "steady") return DrawFromOneLoad();
    if (argc == 2 && std::string(argv[1]) == "forged") return DrawAfterAForgedRecord();
    return qualden_test::RunAll();
}

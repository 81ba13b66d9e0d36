// One letter sequence per process: a process that unloads the library and
// loads it again goes on where it stopped, every new process starts at the
// same place, and a section of the same name that the library did not make
// leaves it on a position of its own. The process-level rows run in child
// processes of this program, which imports nothing but kernel32 and the C
// runtime, so that they can also see what loading the library maps. However
// often the library is loaded, the process keeps one handle and one view of
// the section, and whatever another program writes into the section, or
// makes of it before the process starts, neither crashes the process, nor
// moves its writes out of the section, nor costs it a handle or a view.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include <windows.h>

#include "bound_library.h"
#include "caller_strings.h"
#include "child_run.h"
#include "gtest_support.h"
#include "qualden.h"

using namespace qualden_test;

namespace {

constexpr int kLetters = 40;

using ReturnByte = decltype(&TestReturnByte);

// Loads the library, takes kLetters letters, and unloads it again; empty when
// any step fails or the library stays mapped afterwards.
std::string LettersFromAFreshLoad() {
    const HMODULE module = LoadLibraryW(L"Qualden.dll");
    if (module == nullptr) return "(not loaded)";
    const auto returnByte = BindExport<ReturnByte>(module, "TestReturnByte");
    char buffer[kLetters + 1] = {};
    const bool drawn = returnByte(kLetters, buffer) == kLetters;
    FreeLibrary(module);
    if (!drawn) return "(no letters)";
    if (GetModuleHandleW(L"Qualden.dll") != nullptr) return "(still loaded)";
    return std::string(buffer, kLetters);
}

// The name under which the library keeps a process's position.
std::wstring SectionName(DWORD pid = GetCurrentProcessId()) {
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Local\\Qualden.Sequence.1.%08lX", pid);
    return name;
}

// The environment variable in which the library records where the process's
// kept view of that section is.
std::wstring RecordName() {
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Qualden.Sequence.1.%08lX", GetCurrentProcessId());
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

// `cycles` loads after the letters already drawn, each drawing once and
// unloading: prints the views and the next handles after the first cycle and
// after the last, and the digest of all the letters.
int CycleAndReport(std::string letters, int cycles) {
    int firstViews = 0;
    int firstHandles = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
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

// kCycles loads, each drawing once and unloading: the views and the next
// handles after the first and after the last, and the letters.
int LoadDrawUnload() { return CycleAndReport({}, kCycles); }

// The same draws from one load, and the first three of them in full.
int DrawFromOneLoad() {
    const HMODULE module = LoadLibraryW(L"Qualden.dll");
    if (module == nullptr) return 2;
    const auto returnByte = BindExport<ReturnByte>(module, "TestReturnByte");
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

// Process `pid`'s section's record, mapped for writing as another program in
// the session maps it, and kept so for the rest of this process; null when
// there is no such section.
RecordedLayout* MapTheRecord(DWORD pid = GetCurrentProcessId()) {
    const HANDLE section = OpenFileMappingW(FILE_MAP_WRITE, FALSE, SectionName(pid).c_str());
    return section ? static_cast<RecordedLayout*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
}

// A process id as the modes below take it on their command line.
DWORD ProcessId(const char* hex) { return std::strtoul(hex, nullptr, 16); }

// Draws, then points the section's record of the first view at memory that
// is no view of it (another section's view, then a heap block), drawing
// after each: the letters must go on unbroken and that memory stay as it was.
int DrawAfterAForgedRecord() {
    std::string letters = LettersFromAFreshLoad();
    RecordedLayout* const record = MapTheRecord();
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

// "QLDNSEQ" and the layout's version, as the library tags its section.
constexpr std::uint64_t kTag = 0x514C444E53455101ull;

// Where a fresh view of a section as small as the library's lands now, once
// the library is loaded: where the library's own view of its section would.
std::uintptr_t WhereAViewLands() {
    const HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 128, nullptr);
    void* const view = section ? MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 128) : nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(view);
    if (view != nullptr) UnmapViewOfFile(view);
    if (section != nullptr) CloseHandle(section);
    return address;
}

// Prints where the library's view of its section will land in a process
// that starts as this one does.
int ProbeWhereTheViewLands() {
    const HMODULE module = LoadLibraryW(L"Qualden.dll");
    if (module == nullptr || GetProcAddress(module, "TestReturnByte") == nullptr) return 2;
    std::printf("%llx\n", static_cast<unsigned long long>(WhereAViewLands()));
    FreeLibrary(module);
    return 0;
}

// Prints the letters of two loads, one after the other.
int DrawAcrossAReload() {
    const std::string first = LettersFromAFreshLoad();
    const std::string second = LettersFromAFreshLoad();
    std::printf("%s %s\n", first.c_str(), second.c_str());
    return 0;
}

// As another program in the session: points the record of process `pid`'s
// section at `address`.
int RewriteTheRecord(const char* pid, const char* address) {
    RecordedLayout* const record = MapTheRecord(ProcessId(pid));
    if (record == nullptr) return 2;
    record->firstView = std::strtoull(address, nullptr, 16);
    return 0;
}

// Draws, unloads, loads again and, before the new copy draws, has another
// program point the section's record where that copy's view will land.
int DrawAfterARewrite() {
    const std::string first = LettersFromAFreshLoad();
    const HMODULE module = LoadLibraryW(L"Qualden.dll");
    if (module == nullptr) return 2;
    const auto returnByte = BindExport<ReturnByte>(module, "TestReturnByte");
    const std::uintptr_t aim = WhereAViewLands();
    wchar_t arguments[64];
    std::swprintf(arguments, std::size(arguments), L"rewrite %lX %llX", GetCurrentProcessId(),
                  static_cast<unsigned long long>(aim));
    if (RunSelf(arguments).exitCode != 0) return 2;
    // The rewriter's start must have left the place where the view lands as it was.
    if (WhereAViewLands() != aim) return 4;
    char buffer[kLetters + 1] = {};
    const int drawn = returnByte(kLetters, buffer);
    FreeLibrary(module);
    std::printf("%s %s\n", first.c_str(), drawn == kLetters ? buffer : "(no letters)");
    return 0;
}

// As another program in the session: writes junk into the record of process
// `pid`'s section until it is ended.
int ScribbleOnTheRecord(const char* pid) {
    RecordedLayout* const record = MapTheRecord(ProcessId(pid));
    if (record == nullptr) return 2;
    std::printf("scribbling\n");
    std::fflush(stdout);
    // Values a view could have (aligned, within a 32-bit address space) and values none could.
    for (std::uint64_t junk = 0x9E3779B97F4A7C15ull;; Sleep(0)) {
        junk ^= junk << 13;
        junk ^= junk >> 7;
        junk ^= junk << 17;
        record->firstView = (junk & 1) != 0 ? junk & 0x7FFFFFC0 : junk;
    }
}

// kCycles loads, each drawing once and unloading, while another program
// keeps writing junk into the section's record: as LoadDrawUnload prints.
int LoadDrawUnloadBesideJunk() {
    std::string letters = LettersFromAFreshLoad();
    wchar_t arguments[32];
    std::swprintf(arguments, std::size(arguments), L"scribble %lX", GetCurrentProcessId());
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return 2;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const ChildProcess scribbler(L"\"" + OwnPath() + L"\" " + arguments, {}, writeEnd);
    CloseHandle(writeEnd);
    // It has the section open and is writing once it says so.
    char said[16] = {};
    DWORD got = 0;
    const bool started = ReadFile(readEnd, said, sizeof said - 1, &got, nullptr) && std::strstr(said, "scribbling");
    CloseHandle(readEnd);
    if (!scribbler.started() || !started) return 2;
    return CycleAndReport(std::move(letters), kCycles - 1);
}

// Loads, draws, and prints the record the library left in this process's
// environment, or "(none)".
int PrintTheRecord() {
    if (LettersFromAFreshLoad().size() != kLetters) return 2;
    wchar_t value[256] = {};
    if (GetEnvironmentVariableW(RecordName().c_str(), value, static_cast<DWORD>(std::size(value))) == 0)
        std::wcscpy(value, L"(none)");
    std::printf("%ls\n", value);
    return 0;
}

// With `record`, another process's, under this process's name, as a later
// process with the same id inherits it: prints what DrawAcrossAReload does.
int DrawUnderAnotherProcessRecord(const char* record) {
    if (!SetEnvironmentVariableW(RecordName().c_str(), std::wstring(record, record + std::strlen(record)).c_str()))
        return 2;
    return DrawAcrossAReload();
}

// Draws, which records the kept view in this process's environment, and
// prints what a child that inherits that environment prints for "reload".
int ChildAfterADraw() {
    if (LettersFromAFreshLoad().size() != kLetters) return 2;
    const CapturedRun child = RunSelf(L"reload");
    if (child.exitCode != 0) return 2;
    std::printf("%s", child.output.c_str());
    return 0;
}

}  // namespace

// The letters a fresh process draws from one load: the sequence's start.
std::string SequenceStart(std::size_t letters) {
    const CapturedRun steady = RunSelf(L"steady");
    const auto at = steady.output.find("first:");
    return at == std::string::npos ? std::string() : steady.output.substr(at + 6, letters);
}

TEST(Sequence, AReloadContinuesAndANewProcessStartsAfresh) {
    const CapturedRun one = RunSelf(L"twice");
    const CapturedRun two = RunSelf(L"twice");
    EXPECT_EQ(one.exitCode, DWORD{0});
    EXPECT_EQ(two.exitCode, DWORD{0});
    char first[kLetters + 1] = {};
    char second[kLetters + 1] = {};
    char user32[32] = {};
    char section[16] = {};
    EXPECT_EQ(std::sscanf(one.output.c_str(), "%40s %40s user32:%31s section:%15s", first, second, user32, section), 4);
    EXPECT_TRUE(AllLetters(first, std::strlen(first)) && first[0] != 0);
    EXPECT_TRUE(AllLetters(second, std::strlen(second)) && second[0] != 0);
    // The second load went on from the first rather than starting again.
    EXPECT_TRUE(std::string(first) != std::string(second));
    // Both processes drew the same letters, load for load.
    EXPECT_EQ(two.output, one.output);
    // Loading the library mapped nothing that the boxes alone need.
    EXPECT_EQ(std::string(user32), std::string("no"));
    // The position lives under the name the stranger test takes, so that a
    // renamed section cannot leave that test comparing nothing.
    EXPECT_EQ(std::string(section), std::string("named"));
}

TEST(Sequence, ASectionTheLibraryDidNotMakeIsLeftAlone) {
    const std::string start = SequenceStart(kLetters);
    const CapturedRun beside = RunSelf(L"stranger");
    EXPECT_EQ(beside.exitCode, DWORD{0});
    char letters[kLetters + 1] = {};
    int changed = -1;
    EXPECT_EQ(std::sscanf(beside.output.c_str(), "%40s changed:%d", letters, &changed), 2);
    EXPECT_EQ(changed, 0);
    // A position of its own starts where every sequence starts.
    EXPECT_EQ(std::string(letters), start);
}

// Runs the child `mode`, which cycles as LoadDrawUnload does and prints as
// it prints, and one that draws as much from one load: across the cycles the
// views and the handles held still, and the letters were one load's.
void ExpectSteadyAcrossCycles(const wchar_t* mode, const char* beside, Where where = {}) {
    CalledFrom scope(where);
    const CapturedRun cycles = RunSelf(mode, 120'000);
    const CapturedRun steady = RunSelf(L"steady");
    EXPECT_EQ(cycles.exitCode, DWORD{0});
    EXPECT_EQ(steady.exitCode, DWORD{0});
    int firstViews = -1, lastViews = -2;
    int firstHandles = -1, lastHandles = -2;
    unsigned long long digest = 0, steadyDigest = 1;
    EXPECT_EQ(std::sscanf(cycles.output.c_str(), "views:%d/%d handles:%d/%d letters:%llx", &firstViews, &lastViews,
                          &firstHandles, &lastHandles, &digest),
              5);
    EXPECT_EQ(std::sscanf(steady.output.c_str(), "letters:%llx", &steadyDigest), 1);
    std::printf("  %safter cycle 1: %d mapped views, %d handles; after cycle %d: %d, %d\n", beside, firstViews,
                firstHandles, kCycles, lastViews, lastHandles);
    EXPECT_EQ(lastViews, firstViews);
    EXPECT_EQ(lastHandles, firstHandles);
    // The loads drew one unbroken sequence, the same as one load's draws.
    EXPECT_EQ(digest, steadyDigest);
}

TEST(Sequence, LoadingAgainAndAgainKeepsOneHandleAndOneView) { ExpectSteadyAcrossCycles(L"cycles", ""); }

TEST(Sequence, ARecordPointingElsewhereLeavesThatMemoryAlone) {
    const std::string wanted = SequenceStart(3 * kLetters);
    ASSERT_EQ(wanted.size(), std::size_t{3 * kLetters});
    const CapturedRun forged = RunSelf(L"forged");
    EXPECT_EQ(forged.exitCode, DWORD{0});
    char letters[3 * kLetters + 1] = {};
    int changed = -1;
    EXPECT_EQ(std::sscanf(forged.output.c_str(), "first:%120s changed:%d", letters, &changed), 2);
    EXPECT_EQ(std::string(letters), wanted);
    EXPECT_EQ(changed, 0);
}

// The two words a "reload" child prints; empty when it printed something else.
std::pair<std::string, std::string> TwoLoads(const CapturedRun& run) {
    char first[kLetters + 1] = {};
    char second[kLetters + 1] = {};
    if (std::sscanf(run.output.c_str(), "%40s %40s", first, second) != 2) return {};
    return {first, second};
}

TEST(Sequence, ASectionMadeBeforeTheProcessStartedNeitherCrashesNorMisleadsIt) {
    const std::string start = SequenceStart(2 * kLetters);
    EXPECT_EQ(start.size(), std::size_t{2 * kLetters});
    const CapturedRun probe = RunSelf(L"probe");
    const std::uintptr_t aim = std::strtoull(probe.output.c_str(), nullptr, 16);
    EXPECT_TRUE(aim != 0);
    struct Row {
        const char* story;
        DWORD protection;
        bool recordsTheAim;  // the library's tag, and its first view where the child's view will land
        bool continues;      // the second load goes on from the first
    };
    const Row rows[] = {
        {"the record aimed at where the child's view lands", PAGE_READWRITE, true, true},
        // Wine lets a write there through; Windows faults.
        {"a section only reserved, none of it committed", PAGE_READWRITE | SEC_RESERVE, false, false},
    };
    for (const Row& row : rows) {
        qualden_test::Context context(row.story);
        qualden::unique_handle section;
        const CapturedRun child = RunCapturing(L"\"" + OwnPath() + L"\" reload", {}, 20'000, {}, [&](DWORD pid) {
            section.reset(
                CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, row.protection, 0, 4096, SectionName(pid).c_str()));
            if (!row.recordsTheAim || !section) return;
            auto* const record = static_cast<RecordedLayout*>(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, 0));
            if (record == nullptr) return;
            record->tag = kTag;
            record->firstView = aim;
            UnmapViewOfFile(record);
        });
        EXPECT_TRUE(section);
        EXPECT_EQ(child.exitCode, DWORD{0});
        const auto [first, second] = TwoLoads(child);
        EXPECT_EQ(first, start.substr(0, kLetters));
        EXPECT_EQ(second, start.substr(row.continues ? kLetters : 0, kLetters));
    }
}

TEST(Sequence, ARecordRewrittenBetweenUnloadAndReloadIsNotFollowed) {
    const std::string start = SequenceStart(2 * kLetters);
    const CapturedRun rewritten = RunSelf(L"rewritten");
    EXPECT_EQ(rewritten.exitCode, DWORD{0});
    const auto [first, second] = TwoLoads(rewritten);
    EXPECT_EQ(first, start.substr(0, kLetters));
    EXPECT_EQ(second, start.substr(kLetters, kLetters));
}

TEST(Sequence, JunkKeptWrittenIntoTheRecordCostsNoHandleOrView) {
    ExpectSteadyAcrossCycles(L"junk", "beside the junk, ");
}

TEST(Sequence, ARecordOfAnotherProcessMisleadsNoOne) {
    const auto wanted = TwoLoads(RunSelf(L"reload"));
    EXPECT_TRUE(!wanted.first.empty() && wanted.first != wanted.second);
    const CapturedRun recorded = RunSelf(L"record");
    std::string record = recorded.output.substr(0, recorded.output.find_first_of("\r\n"));
    // Under the name the rows below take, so that a renamed record cannot leave them comparing nothing.
    EXPECT_TRUE(!record.empty() && record != "(none)");
    const struct {
        const char* story;
        std::wstring arguments;
    } rows[] = {
        {"inherited by a child", L"inherited"},
        {"under the id of a later process", L"replay " + std::wstring(record.begin(), record.end())},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        const CapturedRun run = RunSelf(row.arguments);
        EXPECT_EQ(run.exitCode, DWORD{0});
        // A process of its own: it starts afresh and goes on across its reload.
        const auto [first, second] = TwoLoads(run);
        EXPECT_EQ(first, wanted.first);
        EXPECT_EQ(second, wanted.second);
    }
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "twice") return DrawTwice();
    if (argc == 2 && std::string(argv[1]) == "stranger") return DrawBesideAStranger();
    if (argc == 2 && std::string(argv[1]) == "cycles") return LoadDrawUnload();
    if (argc == 2 && std::string(argv[1]) == "steady") return DrawFromOneLoad();
    if (argc == 2 && std::string(argv[1]) == "forged") return DrawAfterAForgedRecord();
    if (argc == 2 && std::string(argv[1]) == "probe") return ProbeWhereTheViewLands();
    if (argc == 2 && std::string(argv[1]) == "reload") return DrawAcrossAReload();
    if (argc == 2 && std::string(argv[1]) == "rewritten") return DrawAfterARewrite();
    if (argc == 4 && std::string(argv[1]) == "rewrite") return RewriteTheRecord(argv[2], argv[3]);
    if (argc == 2 && std::string(argv[1]) == "junk") return LoadDrawUnloadBesideJunk();
    if (argc == 3 && std::string(argv[1]) == "scribble") return ScribbleOnTheRecord(argv[2]);
    if (argc == 2 && std::string(argv[1]) == "record") return PrintTheRecord();
    if (argc == 3 && std::string(argv[1]) == "replay") return DrawUnderAnotherProcessRecord(argv[2]);
    if (argc == 2 && std::string(argv[1]) == "inherited") return ChildAfterADraw();
    return qualden_test::RunTests(argc, argv);
}

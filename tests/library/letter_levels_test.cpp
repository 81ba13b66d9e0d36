// The letter kernels as the Windows builds compile them (on x86 with the
// stack realigned for 4-byte-aligned callers), each level forced in turn and
// compared with the plain algorithm over many counts and start positions;
// then each level inside the real library, chosen by QUALDEN_CPU_LEVEL in a
// child process of this program, which also steps through one call to see
// which instruction set the library ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "bound_library.h"
#include "checked_letters.h"
#include "child_run.h"
#include "gtest_support.h"
#include "known_letters.h"
#include "letter_fill.h"
#include "letter_kernels.h"
#include "plain_letters.h"

using qualden::RandomSource;
using qualden::SimdLevel;

namespace {

constexpr std::uint8_t kGuard = 0xA5;

struct Call {
    std::int32_t n;
    std::uint8_t* out;
    RandomSource* source;
    qualden::FillKernel fill;
    qualden::Checked<std::size_t> result = qualden::Failure{qualden::ErrorKind::IndexOutOfRange};
};

void __cdecl Fill(void* context) {
    auto& call = *static_cast<Call*>(context);
    call.result = qualden_test::RandomLetters(call.n, call.out, *call.source, call.fill);
}

}  // namespace

#if defined(_WIN64)
#define STACK_POINTER "rsp"
#else
#define STACK_POINTER "esp"
#endif

#if defined(__i386__)
// Calls fn(context) with the stack 4 bytes off the 16-byte alignment GCC keeps,
// as a Win32 caller may leave it: the vector kernels must realign for themselves.
extern "C" void __cdecl CallOffAlignment(void(__cdecl* fn)(void*), void* context);
__asm__(
    ".text\n"
    ".globl _CallOffAlignment\n"
    "_CallOffAlignment:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  andl $-16, %esp\n"
    "  pushl 12(%ebp)\n"
    "  call *8(%ebp)\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");
#else
// x64 callers keep the stack aligned by convention.
static void CallOffAlignment(void (*fn)(void*), void* context) { fn(context); }
#endif

namespace {

qualden::Checked<std::size_t> MisalignedCall(std::int32_t n, std::uint8_t* out, RandomSource& source,
                                             qualden::FillKernel fill) {
    Call call{n, out, &source, fill};
    CallOffAlignment(Fill, &call);
    return call.result;
}

}  // namespace

TEST(LetterLevels, EveryLevelGivesThePlainLetters) {
    const std::uint64_t starts[] = {0, 7, 1000003, 0xFFFFFFFFull - 100, 0xFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull - 50};
    std::vector<std::int32_t> counts = {100, 255, 256, 257, 4095, 4096, 4097, 65536, 250000};
    for (std::int32_t n = 1; n <= 70; ++n) counts.push_back(n);
    int ran = 0;
    for (const SimdLevel level : qualden::kSimdLevels) {
        if (!qualden::LevelSupported(level)) {
            std::printf("  %s: not on this processor\n", ToString(level));
            continue;
        }
        ++ran;
        std::printf("  %s: compared\n", ToString(level));
        for (const auto start : starts) {
            for (const auto n : counts) {
                qualden_test::Context context(ToString(level), ", start ", start, ", n ", n);
                RandomSource source(start);
                std::vector<std::uint8_t> out(static_cast<std::size_t>(n) + 64, kGuard);
                const auto written = MisalignedCall(n, out.data(), source, qualden::KernelFor(level));
                std::uint64_t position = start;
                const auto plain = qualden_test::PlainLetters(static_cast<std::size_t>(n), position);
                EXPECT_TRUE(written);
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
                EXPECT_EQ(source.Position(), position);
                bool guarded = true;
                for (std::size_t i = static_cast<std::size_t>(n); i < out.size(); ++i)
                    guarded = guarded && out[i] == kGuard;
                EXPECT_TRUE(guarded);
            }
        }
    }
    std::printf("  the library runs %s here\n", ToString(qualden::LevelFor(qualden::ReadProcessor())));
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_TRUE(ran >= 2);  // plain and at least SSE2 on any x86 this runs on
#else
    EXPECT_EQ(ran, 1);  // only the plain kernel is built for other processors
#endif
}

// The letters recorded at fixed positions, which every build gives: here
// from each level this processor runs, as this build compiles it.
TEST(LetterLevels, EveryLevelGivesTheRecordedLettersAtKnownPositions) {
    for (const SimdLevel level : qualden::kSimdLevels) {
        if (!qualden::LevelSupported(level)) continue;
        for (const auto& row : qualden_test::kKnownLetters) {
            qualden_test::Context context(ToString(level), ", start ", row.start);
            RandomSource source(row.start);
            std::uint8_t out[qualden_test::kKnownLetterCount] = {};
            const auto written =
                MisalignedCall(qualden_test::kKnownLetterCount, out, source, qualden::KernelFor(level));
            EXPECT_TRUE(written);
            EXPECT_EQ(std::string(out, out + qualden_test::kKnownLetterCount), std::string(row.letters));
            EXPECT_EQ(source.Position(), row.end);
        }
    }
}

// Letters that end right before a page no one may touch, at every level: a
// store at or past the count, even of a byte a kernel would put back, faults.
// Also where the counter's low word and the whole position wrap.
TEST(LetterLevels, EveryLevelStoresNothingPastTheCountBeforeAnUnreadablePage) {
    constexpr std::size_t kPage = 4096;
    auto* const pages =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    EXPECT_TRUE(pages != nullptr);
    if (pages == nullptr) return;
    std::uint8_t* const fence = pages + kPage;
    DWORD was = 0;
    EXPECT_TRUE(VirtualProtect(fence, kPage, PAGE_NOACCESS, &was));
    for (const SimdLevel level : qualden::kSimdLevels) {
        if (!qualden::LevelSupported(level)) continue;
        for (const std::uint64_t start : {0ull, 77ull, 0xFFFFFFFFull - 150, 0xFFFFFFFFFFFFFFFFull - 150}) {
            for (std::int32_t n = 1; n <= 300; ++n) {
                qualden_test::Context context(ToString(level), ", start ", start, ", n ", n);
                RandomSource source(start);
                const auto written = MisalignedCall(n, fence - n, source, qualden::KernelFor(level));
                std::uint64_t position = start;
                const auto plain = qualden_test::PlainLetters(static_cast<std::size_t>(n), position);
                EXPECT_TRUE(written);
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), fence - n));
                EXPECT_EQ(source.Position(), position);
            }
        }
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

// A single letter from where the position stands is taken in one atomic
// step and claims nothing, whatever the position's high word: the 32-bit
// build reads that position in halves, and halves put together wrongly
// would send every such call the long way.
TEST(LetterLevels, ASingleLetterIsTakenInOneStepFromAnyPosition) {
    class CountingSource {
    public:
        explicit CountingSource(std::uint64_t start) : source_(start) {}
        std::uint64_t Position() const { return source_.Position(); }
        std::uint64_t PositionGuess() const { return source_.PositionGuess(); }
        bool TryTake(std::uint64_t from, std::uint64_t to) { return source_.TryTake(from, to); }
        std::uint64_t Claim(std::uint64_t count) {
            ++claims;
            return source_.Claim(count);
        }
        void GiveBack(std::uint64_t claimEnd, std::uint64_t used) { source_.GiveBack(claimEnd, used); }
        int claims = 0;

    private:
        RandomSource source_;
    };
    const std::uint64_t starts[] = {0, 12345, 0x1'0000'0007ull, 0xABCD'0123'0000'4567ull, 0xFFFF'FFFF'7FFF'FFFFull};
    for (const auto start : starts) {
        qualden_test::Context context("start ", start);
        CountingSource source(start);
        std::uint8_t letter = kGuard;
        qualden::FillLetters({&letter, 1}, source);
        std::uint64_t position = start;
        const auto plain = qualden_test::PlainLetters(1, position);
        EXPECT_EQ(letter, plain[0]);
        EXPECT_EQ(source.Position(), position);
        EXPECT_EQ(source.claims, 0);
    }
}

// Stepping through the library by the x86 trap flag and reading the x86
// encodings it ran: on ARM64 only the plain kernel exists, which the cases
// above compare.
#if defined(__i386__) || defined(__x86_64__)

namespace {

// The instructions one call ran inside the library, stepped through one at
// a time by the trap flag: how many, how many of each encoding that a level
// above SSE2 brings, and a digest of the set of their places in the image.
struct Executed {
    unsigned total = 0;
    unsigned evex = 0;    // AVX-512
    unsigned vex = 0;     // AVX and AVX2
    unsigned vex256 = 0;  // of those, on 256-bit registers
    unsigned sse4 = 0;    // the 0F 38 and 0F 3A maps without VEX: SSSE3 and SSE4.1
    std::uint64_t digest = 0;
};

struct Stepping {
    std::uintptr_t base = 0;
    std::uintptr_t end = 0;
    volatile bool on = false;     // counting, and setting the trap flag again
    volatile bool armed = false;  // the trap flag may be set
    Executed executed;
    std::set<std::uintptr_t> places;
};
Stepping stepping;

void Classify(const std::uint8_t* code) {
    std::size_t i = 0;
    bool operandSize = false;
    for (;; ++i) {
        const std::uint8_t b = code[i];
        if (b == 0x66) {
            operandSize = true;
        } else if (b != 0x67 && b != 0xF2 && b != 0xF3 && b != 0xF0 && b != 0x2E && b != 0x36 && b != 0x3E &&
                   b != 0x26 && b != 0x64 && b != 0x65) {
            break;
        }
    }
#if defined(_WIN64)
    if ((code[i] & 0xF0) == 0x40) ++i;  // REX
#endif
    // In 32-bit code these bytes are VEX and EVEX only with a register
    // operand's two top bits after them; compilers emit them so.
    const bool escape = sizeof(void*) == 8 || code[i + 1] >= 0xC0;
    if (code[i] == 0x62 && escape) {
        ++stepping.executed.evex;
    } else if (code[i] == 0xC5 && escape) {
        ++stepping.executed.vex;
        if (code[i + 1] & 0x4) ++stepping.executed.vex256;
    } else if (code[i] == 0xC4 && escape) {
        ++stepping.executed.vex;
        if (code[i + 2] & 0x4) ++stepping.executed.vex256;
    } else if (code[i] == 0x0F && (code[i + 1] == 0x38 || code[i + 1] == 0x3A) && operandSize) {
        ++stepping.executed.sse4;
    }
}

LONG WINAPI Step(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || !stepping.armed) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    if (!stepping.on) {
        // The first step after the call: the trap flag goes off.
        info->ContextRecord->EFlags &= ~0x100u;
        stepping.armed = false;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
#if defined(_WIN64)
    const auto at = static_cast<std::uintptr_t>(info->ContextRecord->Rip);
#else
    const auto at = static_cast<std::uintptr_t>(info->ContextRecord->Eip);
#endif
    if (at >= stepping.base && at < stepping.end) {
        ++stepping.executed.total;
        stepping.places.insert(at - stepping.base);
        Classify(reinterpret_cast<const std::uint8_t*>(at));
    }
    info->ContextRecord->EFlags |= 0x100;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The instructions that one TestReturnStr(count) ran in the library.
Executed StepThrough(const qualden_test::BoundLibrary& library, std::int32_t count) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(library.module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dos) + dos->e_lfanew);
    stepping.base = reinterpret_cast<std::uintptr_t>(library.module);
    stepping.end = stepping.base + nt->OptionalHeader.SizeOfImage;
    std::vector<char> payload(static_cast<std::size_t>(count));
    char* text = payload.data();
    void* const handler = AddVectoredExceptionHandler(1, Step);
    stepping.armed = true;
    stepping.on = true;
    // The trap flag set: each instruction from here on raises a single step.
    __asm__ volatile("pushf\n orl $0x100, (%%" STACK_POINTER ")\n popf" ::: "memory", "cc");
    library.returnStr(count, &text);
    stepping.on = false;
    while (stepping.armed) {
    }
    RemoveVectoredExceptionHandler(handler);
    std::uint64_t digest = 0xCBF29CE484222325ull;
    for (const auto place : stepping.places) digest = (digest ^ place) * 0x100000001B3ull;
    stepping.executed.digest = digest;
    return stepping.executed;
}

// The child: the library's letters over calls of many sizes from where a new
// process starts, compared with the plain algorithm, and what one call ran.
int InLibrary() {
    const auto& library = qualden_test::Library();
    // The first call chooses the level; the one stepped through is the second.
    std::vector<std::int32_t> counts = {100, 100};
    for (std::int32_t n = 1; n <= 130; ++n) counts.push_back(n);
    for (const std::int32_t n : {255, 256, 257, 4095, 4096, 4097, 65535, 65536, 250000}) counts.push_back(n);
    std::string letters;
    Executed executed;
    for (std::size_t call = 0; call < counts.size(); ++call) {
        const std::int32_t n = counts[call];
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1, '\0');
        if (call == 1) {
            executed = StepThrough(library, n);
            // That call's letters were not kept: the next ones go on after them.
            std::uint64_t position = 0;
            const auto plain = qualden_test::PlainLetters(letters.size() + static_cast<std::size_t>(n), position);
            letters.assign(plain.begin(), plain.end());
            continue;
        }
        char* text = buffer.data();
        const std::int32_t got = call % 2 == 0 ? library.returnStr(n, &text) : library.returnByte(n, buffer.data());
        if (got != n) {
            std::printf("call %zu: %d letters, wanted %d\n", call, got, n);
            return 1;
        }
        letters.append(buffer.data(), static_cast<std::size_t>(n));
    }
    std::uint64_t position = 0;
    const auto plain = qualden_test::PlainLetters(letters.size(), position);
    const bool same = std::equal(plain.begin(), plain.end(), letters.begin());
    std::printf("%s %u %u %u %u %u %llx\n", same ? "same" : "different", executed.total, executed.evex, executed.vex,
                executed.vex256, executed.sse4, static_cast<unsigned long long>(executed.digest));
    return 0;
}

// What a child with QUALDEN_CPU_LEVEL set to `value` (not set: none) saw.
struct ChildReport {
    bool ran = false;
    bool same = false;
    Executed executed;
};

ChildReport RunWithCap(const wchar_t* value) {
    SetEnvironmentVariableW(L"QUALDEN_CPU_LEVEL", value);
    const auto run = qualden_test::RunSelf(L"in-library", 120'000);
    SetEnvironmentVariableW(L"QUALDEN_CPU_LEVEL", nullptr);
    ChildReport report;
    char same[16] = {};
    unsigned long long digest = 0;
    Executed& e = report.executed;
    report.ran = run.exitCode == 0 && std::sscanf(run.output.c_str(), "%15s %u %u %u %u %u %llx", same, &e.total,
                                                  &e.evex, &e.vex, &e.vex256, &e.sse4, &digest) == 7;
    if (!report.ran) std::printf("  the child said: %s\n", run.output.c_str());
    e.digest = digest;
    report.same = std::strcmp(same, "same") == 0;
    return report;
}

}  // namespace

// Every level inside the library, as its cap chooses it: the plain letters at
// each, the instruction set each ran, and one way of running per level.
// Values the cap does not name, and levels above this processor's, leave the
// library at this processor's level. The parent's environment reaches each
// child as it is set here.
TEST(LetterLevels, EveryLevelRunsInsideTheLibraryAsTheCapChooses) {
    const SimdLevel top = qualden::LevelFor(qualden::ReadProcessor());
    struct Row {
        const wchar_t* cap;  // null: not set
        SimdLevel level;     // what the library should run
    };
    const auto capped = [top](SimdLevel level) { return level < top ? level : top; };
    const Row rows[] = {
        {nullptr, top},
        {L"plain", SimdLevel::Plain},
        {L"sse2", capped(SimdLevel::Sse2)},
        {L"sse41", capped(SimdLevel::Sse41)},
        {L"avx2", capped(SimdLevel::Avx2)},
        {L"avx512", capped(SimdLevel::Avx512)},
        {L"", top},
        {L"AVX2", top},
        {L"sse4.1", top},
        {L"avx2 ", top},
        {L"plainly", top},
    };
    if (top < SimdLevel::Avx512) {
        std::printf("  AVX-512 not on this processor: the avx512 cap runs %s, its own kernel is not tested here\n",
                    ToString(top));
    }
    std::optional<std::uint64_t> digests[std::size(qualden::kSimdLevels)];
    for (const auto& row : rows) {
        std::ostringstream quoted;
        if (row.cap == nullptr) {
            quoted << "(not set)";
        } else {
            quoted << '"' << qualden_test::Show(std::wstring(row.cap)) << '"';
        }
        const std::string cap = quoted.str();
        qualden_test::Context context("QUALDEN_CPU_LEVEL=", cap);
        const ChildReport child = RunWithCap(row.cap);
        EXPECT_TRUE(child.ran);
        if (!child.ran) continue;
        const Executed& e = child.executed;
        std::printf("  %-10s %-8s %5u instructions stepped: %u EVEX, %u VEX (%u on ymm), %u SSSE3/SSE4.1\n",
                    cap.c_str(), ToString(row.level), e.total, e.evex, e.vex, e.vex256, e.sse4);
        EXPECT_TRUE(child.same);
        EXPECT_TRUE(e.total > 0);
        switch (row.level) {
            case SimdLevel::Avx512:
                EXPECT_TRUE(e.evex > 0);
                break;
            case SimdLevel::Avx2:
                EXPECT_EQ(e.evex, 0u);
                EXPECT_TRUE(e.vex256 > 0);
                break;
            case SimdLevel::Sse41:
                EXPECT_EQ(e.evex + e.vex, 0u);
                EXPECT_TRUE(e.sse4 > 0);
                break;
            case SimdLevel::Sse2:
            case SimdLevel::Plain:
                EXPECT_EQ(e.evex + e.vex + e.sse4, 0u);
                break;
        }
        // The same level runs the same way, and no two levels alike.
        auto& digest = digests[static_cast<std::size_t>(row.level)];
        if (digest) {
            EXPECT_EQ(e.digest, *digest);
        } else {
            for (const auto& other : digests) EXPECT_TRUE(!other || *other != e.digest);
            digest = e.digest;
        }
    }
}

#endif

int main(int argc, char** argv) {
#if defined(__i386__) || defined(__x86_64__)
    if (argc == 2 && std::strcmp(argv[1], "in-library") == 0) return InLibrary();
#else
    (void)argc;
    (void)argv;
#endif
    return qualden_test::RunTests(argc, argv);
}

/*
 * Checks how a processor's CPUID and XCR0 words become one instruction-set level. The first two
 * tests pass made-up reports to LevelFor, without and then with a cap, and the third turns cap
 * names into levels, so their results do not depend on the machine they run on. The reports are
 * put together from single-bit constants, and most AVX-512 rows start from one full report and
 * clear bits, to show which lower level is left when a feature is missing. Only the last test
 * reads the real processor, and it also ties the chosen kernel to the level found.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "letter_kernels.h"
#include "simd_level.h"

using qualden::LevelFor;
using qualden::ProcessorReport;
using qualden::SimdLevel;

namespace {

// CPUID and XCR0 bits as the processor manuals place them.
constexpr std::uint32_t kEdxSse2 = 1u << 26;
constexpr std::uint32_t kEcxSse3 = 1u << 0;
constexpr std::uint32_t kEcxSsse3 = 1u << 9;
constexpr std::uint32_t kEcxSse41 = 1u << 19;
constexpr std::uint32_t kEcxSse42 = 1u << 20;
// Set once the system has enabled XGETBV; without it XCR0 cannot be read, so the rows that clear
// this bit expect no level that needs YMM or ZMM, whatever their XCR0 value says.
constexpr std::uint32_t kEcxOsXsave = 1u << 27;
constexpr std::uint32_t kEcxAvx = 1u << 28;
constexpr std::uint32_t kEcxFma = 1u << 12;
constexpr std::uint32_t kEcxPopcnt = 1u << 23;
constexpr std::uint32_t kEcxF16c = 1u << 29;
constexpr std::uint32_t kEbxAvx2 = 1u << 5;
constexpr std::uint32_t kEbxAvx512F = 1u << 16;
constexpr std::uint32_t kEbxAvx512Dq = 1u << 17;
constexpr std::uint32_t kEbxAvx512Bw = 1u << 30;
constexpr std::uint32_t kEbxAvx512Vl = 1u << 31;
constexpr std::uint32_t kEcx7Vbmi = 1u << 1;
constexpr std::uint32_t kEcx7Vbmi2 = 1u << 6;
// Bit 0 is the x87 state and bit 1 the XMM registers; the next value adds bit 2, the upper halves
// of the YMM registers.
constexpr std::uint64_t kXcr0X87Sse = 0x3;
constexpr std::uint64_t kXcr0X87SseAvx = 0x7;
constexpr std::uint64_t kXcr0Opmask = 1u << 5;
constexpr std::uint64_t kXcr0ZmmHigh256 = 1u << 6;
constexpr std::uint64_t kXcr0HighZmm = 1u << 7;
// Comes to 0xE7: 0x7 for x87, XMM and YMM, with 0x20, 0x40 and 0x80 for the three parts of the
// AVX-512 state.
constexpr std::uint64_t kXcr0Avx512 = kXcr0X87SseAvx | kXcr0Opmask | kXcr0ZmmHigh256 | kXcr0HighZmm;

constexpr std::uint32_t kEcxThroughSse42 = kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxSse42;
// AVX2 is not in here, as its bit is in leaf 7; a row must add kEbxAvx2 itself to reach the Avx2
// level.
constexpr std::uint32_t kEcxAvxReady = kEcxThroughSse42 | kEcxOsXsave | kEcxAvx;
// What an AVX-512 processor of the kind this level is for reports.
constexpr std::uint32_t kEcxAvx512Ready = kEcxAvxReady | kEcxFma | kEcxPopcnt | kEcxF16c;
constexpr std::uint32_t kEbxAvx512 = kEbxAvx2 | kEbxAvx512F | kEbxAvx512Dq | kEbxAvx512Bw | kEbxAvx512Vl;
constexpr std::uint32_t kEcx7Avx512 = kEcx7Vbmi | kEcx7Vbmi2;
// The values go in by position: leaf 1 ECX and EDX, leaf 7 EBX and ECX, then XCR0. The 32-bit
// words share a type, so swapping two of them would still compile.
constexpr ProcessorReport kAvx512Processor{kEcxAvx512Ready, kEdxSse2, kEbxAvx512, kEcx7Avx512, kXcr0Avx512};

// kAvx512Processor without some bits of one register.
template <class Register>
ProcessorReport Without(Register ProcessorReport::*reg, std::type_identity_t<Register> bits) {
    // Works on a copy, so the shared constant stays whole for the next row.
    ProcessorReport report = kAvx512Processor;
    // The register's type is deduced from the member alone, and the bits are converted to it
    // before they are inverted. So the plain 0x4 given for xcr0 is widened first, and 0xE7 becomes
    // 0xE3: YMM is gone and the AVX-512 state bits stay.
    report.*reg &= ~bits;
    return report;
}

}  // namespace

TEST(SimdLevel, FollowsWhatTheProcessorAndItsSystemReport) {
    struct Row {
        const char* processor;
        ProcessorReport report;
        SimdLevel level;
    };
    // The levels form a ladder: a missing feature drops the result below every level that builds
    // on it, even when higher bits are set. AVX-512 without AVX2 therefore lands on Sse41, not
    // Avx2, and SSE4.1 without SSSE3 on Sse2. The XCR0 value 0x5 has the x87 and YMM bits but not
    // the XMM bit, so a check of the YMM bit alone would wrongly accept it.
    const Row rows[] = {
        {"nothing reported", {}, SimdLevel::Plain},
        {"x87 and MMX only", {0, 1u << 23, 0, 0, 0}, SimdLevel::Plain},
        {"SSE2 only", {0, kEdxSse2, 0, 0, 0}, SimdLevel::Sse2},
        {"SSE3 and SSSE3, no SSE4.1", {kEcxSse3 | kEcxSsse3, kEdxSse2, 0, 0, 0}, SimdLevel::Sse2},
        {"SSE4.1 without SSSE3", {kEcxSse41, kEdxSse2, 0, 0, 0}, SimdLevel::Sse2},
        {"SSE4.1 bits but no SSE2", {kEcxThroughSse42, 0, 0, 0, 0}, SimdLevel::Plain},
        {"through SSE4.2", {kEcxThroughSse42, kEdxSse2, 0, 0, 0}, SimdLevel::Sse41},
        {"AVX, no AVX2", {kEcxAvxReady, kEdxSse2, 0, 0, kXcr0X87SseAvx}, SimdLevel::Sse41},
        {"AVX2, system saves YMM", {kEcxAvxReady, kEdxSse2, kEbxAvx2, 0, kXcr0X87SseAvx}, SimdLevel::Avx2},
        {"AVX2, system saves only XMM", {kEcxAvxReady, kEdxSse2, kEbxAvx2, 0, kXcr0X87Sse}, SimdLevel::Sse41},
        {"AVX2, system saves YMM but not XMM", {kEcxAvxReady, kEdxSse2, kEbxAvx2, 0, 0x5}, SimdLevel::Sse41},
        {"AVX2, XGETBV not enabled",
         {kEcxThroughSse42 | kEcxAvx, kEdxSse2, kEbxAvx2, 0, kXcr0X87SseAvx},
         SimdLevel::Sse41},
        {"AVX2 in leaf 7 but AVX clear",
         {kEcxThroughSse42 | kEcxOsXsave, kEdxSse2, kEbxAvx2, 0, kXcr0X87SseAvx},
         SimdLevel::Sse41},
        {"AVX2 without SSE4.1",
         {kEcxOsXsave | kEcxAvx | kEcxSsse3, kEdxSse2, kEbxAvx2, 0, kXcr0X87SseAvx},
         SimdLevel::Sse2},
        {"AVX-512 F, BW, VBMI2, system saves ZMM", kAvx512Processor, SimdLevel::Avx512},
        {"AVX-512 without VBMI2", Without(&ProcessorReport::leaf7Ecx, kEcx7Vbmi2), SimdLevel::Avx2},
        {"AVX-512 without BW", Without(&ProcessorReport::leaf7Ebx, kEbxAvx512Bw), SimdLevel::Avx2},
        {"AVX-512 without F", Without(&ProcessorReport::leaf7Ebx, kEbxAvx512F), SimdLevel::Avx2},
        {"AVX-512 without POPCNT", Without(&ProcessorReport::leaf1Ecx, kEcxPopcnt), SimdLevel::Avx2},
        {"AVX-512 without FMA", Without(&ProcessorReport::leaf1Ecx, kEcxFma), SimdLevel::Avx2},
        {"AVX-512 without F16C", Without(&ProcessorReport::leaf1Ecx, kEcxF16c), SimdLevel::Avx2},
        {"AVX-512 without DQ, VL and VBMI, which it does not use",
         {kEcxAvx512Ready, kEdxSse2, kEbxAvx2 | kEbxAvx512F | kEbxAvx512Bw, kEcx7Vbmi2, kXcr0Avx512},
         SimdLevel::Avx512},
        {"AVX-512, system saves no mask registers", Without(&ProcessorReport::xcr0, kXcr0Opmask), SimdLevel::Avx2},
        {"AVX-512, system saves no upper halves of zmm0-15", Without(&ProcessorReport::xcr0, kXcr0ZmmHigh256),
         SimdLevel::Avx2},
        {"AVX-512, system saves no zmm16-31", Without(&ProcessorReport::xcr0, kXcr0HighZmm), SimdLevel::Avx2},
        {"AVX-512, system saves no YMM", Without(&ProcessorReport::xcr0, 0x4), SimdLevel::Sse41},
        {"AVX-512 bits without AVX2", Without(&ProcessorReport::leaf7Ebx, kEbxAvx2), SimdLevel::Sse41},
        {"AVX-512, XGETBV not enabled", Without(&ProcessorReport::leaf1Ecx, kEcxOsXsave), SimdLevel::Sse41},
        {"every bit set", {~0u, ~0u, ~0u, ~0u, ~0ull}, SimdLevel::Avx512},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LevelFor(row.report), row.level)
            << row.processor << ": got " << ToString(LevelFor(row.report)) << ", wanted " << ToString(row.level);
    }
}

// A cap lowers the level and never raises it; no cap leaves it.
TEST(SimdLevel, ACapLowersTheLevelToItsOwn) {
    // Has no AVX-512 bits, so a cap of Avx512 lies above what it can run and must change nothing.
    const ProcessorReport avx2Processor{kEcxAvxReady, kEdxSse2, kEbxAvx2, 0, kXcr0X87SseAvx};
    struct Row {
        ProcessorReport report;
        std::optional<SimdLevel> cap;
        SimdLevel level;
    };
    // The wanted level is the lower of the report's own and the cap: Avx2 capped at Avx512 stays
    // Avx2, and capped at Sse2 becomes Sse2.
    const Row rows[] = {
        {kAvx512Processor, std::nullopt, SimdLevel::Avx512},
        {kAvx512Processor, SimdLevel::Avx512, SimdLevel::Avx512},
        {kAvx512Processor, SimdLevel::Avx2, SimdLevel::Avx2},
        {kAvx512Processor, SimdLevel::Sse41, SimdLevel::Sse41},
        {kAvx512Processor, SimdLevel::Sse2, SimdLevel::Sse2},
        {kAvx512Processor, SimdLevel::Plain, SimdLevel::Plain},
        {avx2Processor, SimdLevel::Avx512, SimdLevel::Avx2},
        {avx2Processor, SimdLevel::Sse2, SimdLevel::Sse2},
        {{0, kEdxSse2, 0, 0, 0}, SimdLevel::Avx2, SimdLevel::Sse2},
        {{}, SimdLevel::Avx512, SimdLevel::Plain},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const SimdLevel got = LevelFor(rows[i].report, rows[i].cap);
        EXPECT_EQ(got, rows[i].level) << "row " << i << ": got " << ToString(got) << ", wanted "
                                      << ToString(rows[i].level);
    }
}

// The cap's names, exactly as written; anything else is no cap.
TEST(SimdLevel, ACapIsNamedByTheLevelsNamesAlone) {
    struct Row {
        const wchar_t* text;
        std::optional<SimdLevel> level;
    };
    // The near misses each rule out a looser match: other case, a space at either end, a name cut
    // short (avx), one with a character too many (avx5120), and a number in place of a name.
    const Row rows[] = {
        {L"plain", SimdLevel::Plain}, {L"sse2", SimdLevel::Sse2},     {L"sse41", SimdLevel::Sse41},
        {L"avx2", SimdLevel::Avx2},   {L"avx512", SimdLevel::Avx512}, {L"", std::nullopt},
        {L"AVX2", std::nullopt},      {L"avx2 ", std::nullopt},       {L" avx2", std::nullopt},
        {L"sse4.1", std::nullopt},    {L"avx", std::nullopt},         {L"avx5120", std::nullopt},
        {L"3", std::nullopt},         {L"none", std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto got = qualden::LevelNamed(rows[i].text);
        // The level is read only when there is one, since dereferencing an empty optional is
        // undefined.
        EXPECT_EQ(got, rows[i].level) << "row " << i << ": got " << (got ? ToString(*got) : "no level");
    }
}

// The compiler's own reading of the processor is the independent yardstick.
TEST(SimdLevel, ThisProcessorGetsTheHighestLevelItRuns) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt") &&
                        __builtin_cpu_supports("fma");
    // Tried from the highest level down, so the first match wins. SSE4.1 counts only together with
    // SSSE3, as in the table of made-up reports.
    const SimdLevel expected = avx512                                                                ? SimdLevel::Avx512
                               : __builtin_cpu_supports("avx2")                                      ? SimdLevel::Avx2
                               : __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3") ? SimdLevel::Sse41
                               : __builtin_cpu_supports("sse2")                                      ? SimdLevel::Sse2
                                                                                                     : SimdLevel::Plain;
#else
    // Other architectures have none of these x86 levels, so ReadProcessor's report must lead to
    // Plain here.
    const SimdLevel expected = SimdLevel::Plain;
#endif
    EXPECT_EQ(LevelFor(qualden::ReadProcessor()), expected);
    // The expected level has no cap applied, so this fails if the process settled on a different
    // kernel, even where LevelFor is right.
    EXPECT_EQ(qualden::ChosenKernel(), qualden::KernelFor(expected));
    // Leaves in the log which level this machine could really exercise.
    std::printf("this processor runs %s\n", ToString(LevelFor(qualden::ReadProcessor())));
}

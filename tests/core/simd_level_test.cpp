/*
 * Checks how processor feature bits become a SimdLevel, and that the kernel in use belongs to that
 * level. Hand-made reports go through LevelFor first, covering combinations the test machine may
 * not have; then the report of the running processor is compared with the compiler's built-in
 * detection. Levels build on each other, so a missing lower feature holds the result down even
 * when higher bits are set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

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
// Set when the system has enabled XGETBV; without it XCR0 cannot be read, so its value must not
// count.
constexpr std::uint32_t kEcxOsXsave = 1u << 27;
constexpr std::uint32_t kEcxAvx = 1u << 28;
constexpr std::uint32_t kEbxAvx2 = 1u << 5;
constexpr std::uint64_t kXcr0X87Sse = 0x3;
// Bit 0 stands for x87 state, bit 1 for XMM and bit 2 for the upper YMM halves; 0x3 therefore
// lacks the YMM part.
constexpr std::uint64_t kXcr0X87SseAvx = 0x7;

constexpr std::uint32_t kEcxThroughSse42 = kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxSse42;
constexpr std::uint32_t kEcxAvxReady = kEcxThroughSse42 | kEcxOsXsave | kEcxAvx;

}  // namespace

TEST(SimdLevel, FollowsWhatTheProcessorAndItsSystemReport) {
    struct Row {
        const char* processor;
        ProcessorReport report;
        SimdLevel level;
    };
    // Each report lists leaf 1 ECX, leaf 1 EDX, leaf 7 EBX, then XCR0. In the row with 0x5, binary
    // 101, the YMM bit is set but the XMM bit is clear, so AVX2 is refused and the level drops to
    // Sse41.
    const Row rows[] = {
        {"nothing reported", {}, SimdLevel::Plain},
        {"x87 and MMX only", {0, 1u << 23, 0, 0}, SimdLevel::Plain},
        {"SSE2 only", {0, kEdxSse2, 0, 0}, SimdLevel::Sse2},
        {"SSE3 and SSSE3, no SSE4.1", {kEcxSse3 | kEcxSsse3, kEdxSse2, 0, 0}, SimdLevel::Sse2},
        {"SSE4.1 without SSSE3", {kEcxSse41, kEdxSse2, 0, 0}, SimdLevel::Sse2},
        {"SSE4.1 bits but no SSE2", {kEcxThroughSse42, 0, 0, 0}, SimdLevel::Plain},
        {"through SSE4.2", {kEcxThroughSse42, kEdxSse2, 0, 0}, SimdLevel::Sse41},
        {"AVX, no AVX2", {kEcxAvxReady, kEdxSse2, 0, kXcr0X87SseAvx}, SimdLevel::Sse41},
        {"AVX2, system saves YMM", {kEcxAvxReady, kEdxSse2, kEbxAvx2, kXcr0X87SseAvx}, SimdLevel::Avx2},
        {"AVX2, system saves only XMM", {kEcxAvxReady, kEdxSse2, kEbxAvx2, kXcr0X87Sse}, SimdLevel::Sse41},
        {"AVX2, system saves YMM but not XMM", {kEcxAvxReady, kEdxSse2, kEbxAvx2, 0x5}, SimdLevel::Sse41},
        {"AVX2, XGETBV not enabled",
         {kEcxThroughSse42 | kEcxAvx, kEdxSse2, kEbxAvx2, kXcr0X87SseAvx},
         SimdLevel::Sse41},
        {"AVX2 in leaf 7 but AVX clear",
         {kEcxThroughSse42 | kEcxOsXsave, kEdxSse2, kEbxAvx2, kXcr0X87SseAvx},
         SimdLevel::Sse41},
        {"AVX2 without SSE4.1",
         {kEcxOsXsave | kEcxAvx | kEcxSsse3, kEdxSse2, kEbxAvx2, kXcr0X87SseAvx},
         SimdLevel::Sse2},
        {"every bit set", {~0u, ~0u, ~0u, ~0ull}, SimdLevel::Avx2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LevelFor(row.report), row.level)
            << row.processor << ": got " << ToString(LevelFor(row.report)) << ", wanted " << ToString(row.level);
    }
}

// The compiler's own reading of the processor is the independent yardstick.
TEST(SimdLevel, ThisProcessorGetsTheHighestLevelItRuns) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // Tested from the highest level down, because a processor with AVX2 also reports the older
    // sets. Sse41 asks for SSSE3 too, as the table above does.
    const SimdLevel expected = __builtin_cpu_supports("avx2")                                        ? SimdLevel::Avx2
                               : __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3") ? SimdLevel::Sse41
                               : __builtin_cpu_supports("sse2")                                      ? SimdLevel::Sse2
                                                                                                     : SimdLevel::Plain;
#else
    const SimdLevel expected = SimdLevel::Plain;
#endif
    EXPECT_EQ(LevelFor(qualden::ReadProcessor()), expected);
    EXPECT_EQ(qualden::ChosenKernel(), qualden::KernelFor(expected));
    std::printf("this processor runs %s\n", ToString(LevelFor(qualden::ReadProcessor())));
}

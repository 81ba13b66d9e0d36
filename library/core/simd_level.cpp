/*
 * Turns CPUID and XCR0 bits into the highest kernel level that processor and system can run.
 * ReadProcessor gathers the registers, ProcessorLevel climbs from Plain until a requirement is
 * missing, and LevelFor applies the cap. The choice depends on the report alone, so made-up
 * reports work too.
 */
#include "simd_level.h"

#include <iterator>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace qualden {

using namespace feature_bits;

const char* ToString(SimdLevel level) noexcept {
    switch (level) {
        case SimdLevel::Plain:
            return "plain";
        case SimdLevel::Sse2:
            return "SSE2";
        case SimdLevel::Sse41:
            return "SSE4.1";
        case SimdLevel::Avx2:
            return "AVX2";
        case SimdLevel::Avx512:
            return "AVX-512";
    }
    return "unknown";
}

std::optional<SimdLevel> LevelNamed(std::wstring_view name) noexcept {
    // Same order as kSimdLevels, since the index links the two; the assertion compares only their
    // lengths. Matching is case-sensitive: "AVX2" names no level.
    constexpr std::wstring_view kNames[] = {L"plain", L"sse2", L"sse41", L"avx2", L"avx512"};
    static_assert(std::size(kNames) == std::size(kSimdLevels));
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) return kSimdLevels[i];
    }
    return std::nullopt;
}

ProcessorReport ReadProcessor() noexcept {
    ProcessorReport report;
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        report.leaf1Ecx = c;
        report.leaf1Edx = d;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        report.leaf7Ebx = b;
        report.leaf7Ecx = c;
    }
    // XGETBV faults unless the system has enabled it.
    if (report.leaf1Ecx & kOsXsave) {
        std::uint32_t low;
        std::uint32_t high;
        // ECX = 0 selects XCR0, which comes back split across EDX:EAX.
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        report.xcr0 = (std::uint64_t{high} << 32) | low;
    }
#endif
    return report;
}

namespace {

SimdLevel ProcessorLevel(const ProcessorReport& report) noexcept {
    // Every requested bit must be set, not just one: an XCR0 of 0x2 fails kXmmYmmState (0x6).
    const auto has = [](std::uint64_t reg, std::uint64_t bits) { return (reg & bits) == bits; };
    if (!has(report.leaf1Edx, kSse2)) return SimdLevel::Plain;
    if (!has(report.leaf1Ecx, kSsse3 | kSse41)) return SimdLevel::Sse2;
    const bool xgetbv = has(report.leaf1Ecx, kOsXsave);
    if (!xgetbv || !has(report.xcr0, kXmmYmmState) || !has(report.leaf1Ecx, kAvx) || !has(report.leaf7Ebx, kAvx2)) {
        return SimdLevel::Sse41;
    }
    // An XCR0 of 0x7 passes the 0x6 test above but gives 0x6, not 0xE6, here, so the level stays
    // Avx2.
    if (has(report.xcr0, kZmmState) && has(report.leaf1Ecx, kFma | kPopcnt | kF16c) &&
        has(report.leaf7Ebx, kAvx512F | kAvx512Bw) && has(report.leaf7Ecx, kAvx512Vbmi2)) {
        return SimdLevel::Avx512;
    }
    return SimdLevel::Avx2;
}

}  // namespace

SimdLevel LevelFor(const ProcessorReport& report, std::optional<SimdLevel> cap) noexcept {
    const SimdLevel level = ProcessorLevel(report);
    // A cap above the processor's level changes nothing: Avx512 on an Avx2 machine yields Avx2.
    return cap && *cap < level ? *cap : level;
}

bool LevelSupported(SimdLevel level) noexcept {
    return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(LevelFor(ReadProcessor()));
}

}  // namespace qualden

#pragma once
// The processor a benchmark runs on, for the tables it prints: the brand
// string it reports and the features the letter levels choose by.

#include <cpuid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "simd_level.h"

namespace bench {

// CPUID leaves 0x80000002 to 0x80000004, without the padding around it.
inline std::string ProcessorBrand() {
    unsigned words[12] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned* const part = words + 4 * leaf;
        if (!__get_cpuid(0x80000002u + leaf, &part[0], &part[1], &part[2], &part[3])) return "(no brand string)";
    }
    char text[sizeof words + 1] = {};
    std::memcpy(text, words, sizeof words);
    std::string brand(text);
    brand.erase(0, brand.find_first_not_of(' '));
    brand.erase(brand.find_last_not_of(' ') + 1);
    return brand;
}

// The features of `report` that the levels choose by, by their usual names,
// and AVX512VL and AVX512VBMI, which no level uses, to tell AVX-512
// processors apart.
inline std::string ProcessorFeatures(const qualden::ProcessorReport& report) {
    namespace bits = qualden::feature_bits;
    struct Feature {
        const char* name;
        std::uint32_t qualden::ProcessorReport::*reg;
        std::uint32_t mask;
    };
    using R = qualden::ProcessorReport;
    const Feature features[] = {
        {"SSE2", &R::leaf1Edx, bits::kSse2},
        {"SSSE3", &R::leaf1Ecx, bits::kSsse3},
        {"SSE4.1", &R::leaf1Ecx, bits::kSse41},
        {"POPCNT", &R::leaf1Ecx, bits::kPopcnt},
        {"AVX", &R::leaf1Ecx, bits::kAvx},
        {"FMA", &R::leaf1Ecx, bits::kFma},
        {"F16C", &R::leaf1Ecx, bits::kF16c},
        {"AVX2", &R::leaf7Ebx, bits::kAvx2},
        {"AVX512F", &R::leaf7Ebx, bits::kAvx512F},
        {"AVX512BW", &R::leaf7Ebx, bits::kAvx512Bw},
        {"AVX512VL", &R::leaf7Ebx, 1u << 31},
        {"AVX512VBMI", &R::leaf7Ecx, 1u << 1},
        {"AVX512VBMI2", &R::leaf7Ecx, bits::kAvx512Vbmi2},
    };
    std::string text;
    for (const auto& feature : features) {
        if ((report.*feature.reg & feature.mask) == 0) continue;
        if (!text.empty()) text += ' ';
        text += feature.name;
    }
    char state[48];
    std::snprintf(state, sizeof state, "; XCR0 0x%llX", static_cast<unsigned long long>(report.xcr0));
    return text + state;
}

}  // namespace bench

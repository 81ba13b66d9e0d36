/*
 * Both conversions are a multiplication and a rounded division.
 */
#include "twips.h"

#include <cstdint>

namespace varnick {
namespace {

int ScaleRounded(int value, int numerator, int denominator) {
    // 64 bits keep the product from overflowing an int.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    // Division truncates, so half is added away from zero first: 315 twips at 144 dpi give 45360,
    // plus 720 is 46080, hence 32.
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

int TwipsToPixels(int twips, int dpi) { return ScaleRounded(twips, dpi, kTwipsPerInch); }

int PointsToPixels(int points, int dpi) { return ScaleRounded(points, dpi, 72); }

}  // namespace varnick

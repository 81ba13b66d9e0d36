#pragma once
// The window's layout is kept in twips (1/1440 inch) and turned into pixels at
// the window's DPI, so the whole window scales with it.

namespace varnick {

inline constexpr int kTwipsPerInch = 1440;

// Pixels for `twips` at `dpi`, rounded half away from zero.
int TwipsToPixels(int twips, int dpi);

// Character height in pixels of a font of `points` at `dpi`, rounded the same way.
int PointsToPixels(int points, int dpi);

}  // namespace varnick

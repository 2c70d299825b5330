// The program's rounding rules in one place: multiply-divide with halves away from zero, the
// twips <-> screen pixel conversions, and floats rounded half to even. Nobody rounds by hand elsewhere.
#pragma once

#include <cstdint>

namespace vel {

// Twips in one inch.
inline constexpr int32_t kTwipsPerInch = 1440;

// value * numerator / denominator computed in 64 bits and rounded half away from zero.
// A zero denominator or a result that does not fit in 32 bits gives -1 instead of failing, so a
// bad measurement shows as a wrong number rather than a crash.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);

// Nearest integer, halves to the even neighbour (the rounding of floating-point values to integers).
int32_t RoundHalfEven(double value);
int64_t RoundHalfEven64(double value);

// twips -> pixels: value * dpi / 1440, a remainder of at least 720 rounding up (C++ truncating
// division, so negative values are truncated towards zero; every laid-out position depends on that,
// so it must not become a floor).
int32_t TwipsToPixels(int32_t twips, int32_t dpi);

// pixels -> twips: value * 1440 / dpi by MulDiv.
int32_t PixelsToTwips(int32_t pixels, int32_t dpi);

// Truncating division with a remainder test: (value / divisor) + 1 when the remainder is at least
// `roundUpAt`. Most of the layout's unit conversions round this way.
int64_t DivRoundUpAt(int64_t value, int64_t divisor, int64_t roundUpAt);

} // namespace vel

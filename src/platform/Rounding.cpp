/*
 * Does the integer scaling on 64-bit intermediates, so that a product of two 32-bit values cannot
 * overflow, and leaves the choice of rounding to MulDiv or DivRoundUpAt.
 */
#include "platform/Rounding.h"

#include <cmath>
#include <limits>

namespace vel {

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = int64_t(value) * int64_t(numerator);
    // The sign is set aside and the division done on magnitudes, so halves move away from zero on
    // both sides: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3.
    const bool negative = (product < 0) != (denominator < 0);
    const uint64_t absProduct = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t absDenominator = denominator < 0 ? uint64_t(-int64_t(denominator)) : uint64_t(denominator);
    uint64_t quotient = absProduct / absDenominator;
    const uint64_t remainder = absProduct % absDenominator;
    if (remainder * 2 >= absDenominator)
        ++quotient;
    // The negative range reaches one further, so a magnitude of 2147483648 fits only with a minus
    // sign.
    if (quotient > uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1u : 0u))
        return -1;
    return negative ? int32_t(-int64_t(quotient)) : int32_t(quotient);
}

int64_t RoundHalfEven64(double value)
{
    // nearbyint honours the current rounding mode, which the program never changes from
    // round-to-nearest-even.
    return int64_t(std::nearbyint(value));
}

int32_t RoundHalfEven(double value)
{
    const double r = std::nearbyint(value);
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

int64_t DivRoundUpAt(int64_t value, int64_t divisor, int64_t roundUpAt)
{
    if (divisor == 0)
        return 0;
    int64_t q = value / divisor;
    if (value % divisor >= roundUpAt)
        ++q;
    return q;
}

int32_t TwipsToPixels(int32_t twips, int32_t dpi)
{
    // At 96 dpi, 8 twips give 768, whose remainder reaches 720, so the result is 1; -8 twips give
    // 0.
    return int32_t(DivRoundUpAt(int64_t(twips) * dpi, kTwipsPerInch, kTwipsPerInch / 2));
}

int32_t PixelsToTwips(int32_t pixels, int32_t dpi)
{
    return MulDiv(pixels, kTwipsPerInch, dpi);
}

} // namespace vel

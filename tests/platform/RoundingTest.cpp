/*
 * Checks the rounding helpers: scaling by a fraction, rounding a double to an integer, and
 * converting between twips and pixels. Two tables drive parameterised tests, so a failing row is
 * reported on its own, while the remaining tests compare fixed values or loop over resolutions.
 * The helpers treat halves differently, and the expected values hold those rules apart.
 */
#include "platform/Rounding.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct MulDivCase {
    int32_t value, num, den, expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> { };

TEST_P(MulDivTest, RoundsHalvesAwayFromZero)
{
    const auto& c = GetParam();
    EXPECT_EQ(MulDiv(c.value, c.num, c.den), c.expected) << c.value << "*" << c.num << "/" << c.den;
}

INSTANTIATE_TEST_SUITE_P(Table, MulDivTest,
    ::testing::Values(MulDivCase { 10, 1, 4, 3 }, // 2.5 -> 3
        MulDivCase { -10, 1, 4, -3 }, // -2.5 -> -3
        MulDivCase { 10, -1, 4, -3 }, MulDivCase { 10, 1, -4, -3 }, MulDivCase { -10, -1, -4, -3 },
        MulDivCase { 9, 1, 4, 2 }, // 2.25 -> 2
        MulDivCase { 11, 1, 4, 3 }, // 2.75 -> 3
        MulDivCase { 96, 1440, 96, 1440 }, // no rounding at all
        MulDivCase { 1, 1440, 96, 15 }, // one pixel in twips at 96 dpi
        MulDivCase { 7, 1440, 96, 105 }, MulDivCase { 0x7FFFFFFF, 2, 2, 0x7FFFFFFF }, // 64-bit intermediate
        MulDivCase { 0x40000000, 4, 1, -1 }, // overflow
        MulDivCase { 5, 3, 0, -1 })); // division by zero, as the system routine answers

TEST(Rounding, HalfEven)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
    // The value does not fit in 32 bits, so the result stops at the largest int32_t.
    EXPECT_EQ(RoundHalfEven(1e12), 0x7FFFFFFF);
}

struct TwipsCase {
    int32_t twips, dpi, pixels;
};

class TwipsToPixelsTest : public ::testing::TestWithParam<TwipsCase> { };

TEST_P(TwipsToPixelsTest, RemainderOfHalfRoundsUp)
{
    const auto& c = GetParam();
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
}

// The rounding is not symmetric about zero: 23 at 96 dpi gives 2, but -23 gives -2208/1440 = -1
// with -768 left over, which never reaches 720, so it stays -1.
INSTANTIATE_TEST_SUITE_P(Table, TwipsToPixelsTest,
    ::testing::Values(TwipsCase { 1440, 96, 96 }, TwipsCase { 15, 96, 1 }, TwipsCase { 7, 96, 0 },
        TwipsCase { 8, 96, 1 }, // 768/1440: remainder 768 >= 720
        TwipsCase { 22, 96, 1 }, // 2112/1440 = 1 r 672: down
        TwipsCase { 23, 96, 2 }, // 2208/1440 = 1 r 768: up
        TwipsCase { 720, 120, 60 }, TwipsCase { -8, 96, 0 }, TwipsCase { -23, 96, -1 },
        TwipsCase { 0, 96, 0 }));

TEST(Rounding, PixelsToTwipsRoundTrip)
{
    // At 96, 120 and 144 dpi a pixel is 15, 12 or 10 twips, but at 192 it is 7.5, so odd counts
    // are rounded on the way. For -1 that has to give -8, which comes back as -1536/1440 = -1; -7
    // would come back as 0.
    for (int dpi : { 96, 120, 144, 192 }) {
        for (int px = -50; px <= 500; ++px)
            EXPECT_EQ(TwipsToPixels(PixelsToTwips(px, dpi), dpi), px) << px << " at " << dpi;
    }
}

} // namespace
} // namespace vel

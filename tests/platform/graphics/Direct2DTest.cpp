/*
 * Checks that DirectWrite is reported unavailable after start-up and after shut-down, and that
 * colours convert to floating-point channels.
 */
#include "platform/graphics/Direct2D.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(Direct2DTest, StartUpLeavesTheRendererUnavailable)
{
    InitDirect2D();
    EXPECT_EQ(DirectWriteAvailable(), 0);
    DoneDirect2D();
    EXPECT_EQ(DirectWriteAvailable(), 0);
}

TEST(Direct2DTest, ColoursBecomeUnitChannels)
{
    const TColorF red = ColorToD2D(0x0000FF);
    EXPECT_FLOAT_EQ(red.r, 1);
    EXPECT_FLOAT_EQ(red.g, 0);
    EXPECT_FLOAT_EQ(red.b, 0);
    EXPECT_FLOAT_EQ(red.a, 1);
    // Blue is the high byte, so its channel is 128 / 255.
    const TColorF mix = ColorToD2D(0x803300);
    EXPECT_FLOAT_EQ(mix.g, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(mix.b, 0x80 / 255.0f);
}

} // namespace
} // namespace vel

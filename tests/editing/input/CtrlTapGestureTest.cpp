// The three quick Ctrl taps that open the fast-navigation window.
#include "editing/input/CtrlTapGesture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(CtrlTapGesture, TheThirdQuickTapOpensTheWindow)
{
    TCtrlTapGesture gesture;
    EXPECT_FALSE(gesture.CtrlReleased(1000, 500));
    EXPECT_FALSE(gesture.CtrlReleased(1300, 500));
    EXPECT_TRUE(gesture.CtrlReleased(1600, 500));
    // After opening, it starts over.
    EXPECT_FALSE(gesture.CtrlReleased(1700, 500));
}

TEST(CtrlTapGesture, SlowTapsAndOtherInputStartOver)
{
    TCtrlTapGesture gesture;
    EXPECT_FALSE(gesture.CtrlReleased(1000, 500));
    EXPECT_FALSE(gesture.CtrlReleased(1300, 500));
    EXPECT_FALSE(gesture.CtrlReleased(1900, 500)); // too late: counts as the first
    EXPECT_FALSE(gesture.CtrlReleased(2000, 500));
    gesture.Reset(); // another key
    EXPECT_FALSE(gesture.CtrlReleased(2100, 500));
    EXPECT_FALSE(gesture.CtrlReleased(2200, 500));
    EXPECT_TRUE(gesture.CtrlReleased(2300, 500));
}

} // namespace
} // namespace vel

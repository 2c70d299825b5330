/*
 * Checks the table of shape properties: names are found whatever their case, and unknown names or
 * ids give -1 or an empty name.
 */
#include "document/pictures/ShapePropNames.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ShapePropNames, NamesIdsAndDefaults)
{
    EXPECT_EQ(ShapePropIdByName("FHORIZRULE"), 948);
    EXPECT_EQ(ShapePropIdByName("posrelv"), 914);
    EXPECT_EQ(ShapePropIdByName(""), -1);
    EXPECT_EQ(ShapePropIdByName("fillColour"), -1);
    EXPECT_EQ(ShapePropNameById(1), "shapeType");
    EXPECT_EQ(ShapePropNameById(2), "");
    EXPECT_EQ(DefaultShapePropValue(385), 0xFFFFFF);
    EXPECT_EQ(DefaultShapePropValue(902), 114305);
    EXPECT_EQ(DefaultShapePropValue(944), 1);
    // A property without a default gives the smallest 32-bit integer, not 0.
    EXPECT_EQ(DefaultShapePropValue(1), int32_t(0x80000000u));
}

} // namespace
} // namespace vel

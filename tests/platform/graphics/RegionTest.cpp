#include "platform/graphics/Region.h"
#include "platform/graphics/Path.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

int64_t Area(const TRegion& r)
{
    int64_t a = 0;
    for (const TRect& rc : r.Rects())
        a += int64_t(rc.Width()) * rc.Height();
    return a;
}

TEST(RegionTest, UnionOfOverlappingRectanglesIsBandedAndCanonical)
{
    TRegion a;
    a.UnionRect({ 0, 0, 10, 10 });
    a.UnionRect({ 5, 5, 15, 15 });
    EXPECT_EQ(Area(a), 100 + 100 - 25);
    // The same pixels built in another order give the same rectangles.
    TRegion b;
    b.UnionRect({ 5, 5, 15, 15 });
    b.UnionRect({ 0, 0, 10, 10 });
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.Rects().size(), 3u);
    EXPECT_EQ(a.Rects()[0], (TRect { 0, 0, 10, 5 }));
    EXPECT_EQ(a.Rects()[1], (TRect { 0, 5, 15, 10 }));
    EXPECT_EQ(a.Rects()[2], (TRect { 5, 10, 15, 15 }));
    EXPECT_EQ(a.Bounds(), (TRect { 0, 0, 15, 15 }));
}

TEST(RegionTest, AdjacentRectanglesMergeIntoOne)
{
    TRegion r;
    r.UnionRect({ 0, 0, 10, 5 });
    r.UnionRect({ 0, 5, 10, 10 });
    r.UnionRect({ 10, 0, 20, 10 });
    ASSERT_EQ(r.Rects().size(), 1u);
    EXPECT_EQ(r.Rects()[0], (TRect { 0, 0, 20, 10 }));
}

TEST(RegionTest, SubtractIntersectAndXor)
{
    TRegion r(TRect { 0, 0, 10, 10 });
    r.SubtractRect({ 3, 3, 7, 7 });
    EXPECT_EQ(Area(r), 100 - 16);
    EXPECT_FALSE(r.Contains({ 5, 5 }));
    EXPECT_TRUE(r.Contains({ 0, 0 }));
    EXPECT_FALSE(r.Intersects({ 4, 4, 6, 6 }));

    TRegion i(TRect { 0, 0, 10, 10 });
    i.IntersectRect({ 20, 20, 30, 30 });
    EXPECT_TRUE(i.IsEmpty());

    TRegion x(TRect { 0, 0, 10, 10 });
    x.Xor(TRegion(TRect { 5, 0, 15, 10 }));
    EXPECT_EQ(Area(x), 100);
    EXPECT_FALSE(x.Contains({ 7, 5 }));
}

TEST(RegionTest, EmptyRectanglesAddNothing)
{
    TRegion r;
    r.UnionRect({ 5, 5, 5, 10 });
    r.UnionRect({ 5, 5, 2, 10 });
    EXPECT_TRUE(r.IsEmpty());
}

TEST(RegionTest, PathToRegionUsesPixelCentresAndTheFillRule)
{
    TPath square;
    square.AddRect(0, 0, 4, 4);
    EXPECT_EQ(PathToRegion(square, false), TRegion(TRect { 0, 0, 4, 4 }));

    // Two nested squares drawn the same way round: a hole under alternate, solid under winding.
    TPath nested;
    nested.AddRect(0, 0, 10, 10);
    nested.AddRect(3, 3, 7, 7);
    EXPECT_EQ(Area(PathToRegion(nested, false)), 100 - 16);
    EXPECT_EQ(Area(PathToRegion(nested, true)), 100);
}

} // namespace
} // namespace vel

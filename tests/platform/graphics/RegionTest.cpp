/*
 * Checks region arithmetic on pixel rectangles, first with small cases worked out by hand and then
 * with a long random run against a plain boolean grid. Several cases compare regions or rectangle
 * lists directly, so they need one canonical form per set of pixels, whatever order built it. The
 * random run applies each operation to the region and the grid in step, then compares area,
 * overlap and membership before the next one.
 */
#include "platform/graphics/Region.h"
#include "platform/graphics/Path.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

int64_t Area(const TRegion& r)
{
    // The sum equals the pixel count only while the rectangles are disjoint, as an overlap would
    // count twice. Widening before the multiplication keeps large products from overflowing 32
    // bits.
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
    // Bands break at every y where the row's extent changes: rows 0 to 5 hold the first square, 5
    // to 10 both joined as 0 to 15, and 10 to 15 the second.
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
    // The first two calls stack into a 10 x 10 square, and this one continues it along its whole
    // right side.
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
    // The bounds still cover this box, so the answer must come from the rectangles around the
    // hole.
    EXPECT_FALSE(r.Intersects({ 4, 4, 6, 6 }));

    TRegion i(TRect { 0, 0, 10, 10 });
    i.IntersectRect({ 20, 20, 30, 30 });
    EXPECT_TRUE(i.IsEmpty());

    TRegion x(TRect { 0, 0, 10, 10 });
    // The shared columns 5 to 10 cancel, leaving two 5 x 10 strips.
    x.Xor(TRegion(TRect { 5, 0, 15, 10 }));
    EXPECT_EQ(Area(x), 100);
    EXPECT_FALSE(x.Contains({ 7, 5 }));
}

TEST(RegionTest, EmptyRectanglesAddNothing)
{
    TRegion r;
    r.UnionRect({ 5, 5, 5, 10 });
    // Right lies before left here, a width of -3, whereas the call above has zero width.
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

namespace vel {
namespace {

// Random unions, subtractions, intersections and exclusive-ors checked pixel by pixel against a
// plain grid, with the banding kept: the rectangles never overlap and equal areas compare equal.
TEST(RegionTest, AgreesWithAPixelGridUnderRandomOperations)
{
    // A fixed seed and wrapping unsigned arithmetic repeat the same sequence on every run, so a
    // failing step can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 16) % uint32_t(n));
    };
    constexpr int32_t N = 48;
    bool grid[N][N] = {};
    TRegion region;
    for (int step = 0; step < 300; ++step) {
        const int32_t l = next(N), t = next(N);
        // Sides are 1 to 24 pixels before the cut to the grid; l = 40 with width 20 ends at 48,
        // not 60.
        const TRect r = TRect { l, t, l + 1 + next(N / 2), t + 1 + next(N / 2) }.Intersect({ 0, 0, N, N });
        const int op = step < 20 ? 0 : next(4);
        TRegion other(r);
        switch (op) {
        case 0:
            region.Union(other);
            break;
        case 1:
            region.Subtract(other);
            break;
        case 2:
            region.Xor(other);
            break;
        case 3:
            // Intersecting with r itself would leave at most 24 x 24 pixels for the following
            // steps.
            region.Intersect(TRegion(r.Inflate(10, 10)));
            break;
        }
        for (int32_t y = 0; y < N; ++y)
            for (int32_t x = 0; x < N; ++x) {
                const bool in = r.Contains({ x, y });
                const bool inBig = r.Inflate(10, 10).Contains({ x, y });
                switch (op) {
                case 0:
                    grid[y][x] = grid[y][x] || in;
                    break;
                case 1:
                    grid[y][x] = grid[y][x] && !in;
                    break;
                case 2:
                    grid[y][x] = grid[y][x] != in;
                    break;
                case 3:
                    grid[y][x] = grid[y][x] && inBig;
                    break;
                }
            }
        int64_t area = 0;
        for (const TRect& a : region.Rects()) {
            area += int64_t(a.Width()) * a.Height();
            for (const TRect& b : region.Rects())
                ASSERT_TRUE(&a == &b || !a.Intersects(b)) << step;
        }
        int64_t expected = 0;
        for (int32_t y = 0; y < N; ++y)
            for (int32_t x = 0; x < N; ++x) {
                expected += grid[y][x];
                ASSERT_EQ(region.Contains({ x, y }), grid[y][x])
                    << "step " << step << " at " << x << "," << y;
            }
        // Membership is tested only inside the grid, so the area also catches pixels outside it.
        ASSERT_EQ(area, expected) << step;
    }
    // The same pixels as a raw list of one-pixel rectangles give the same region.
    std::vector<TRect> pixels;
    for (int32_t y = 0; y < N; ++y)
        for (int32_t x = 0; x < N; ++x)
            if (grid[y][x])
                pixels.push_back({ x, y, x + 1, y + 1 });
    EXPECT_EQ(TRegion::FromRects(pixels), region);
}

} // namespace
} // namespace vel

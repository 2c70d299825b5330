#include "document/paint/pages/TableBorders.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TBorderSide Side(int32_t width, int32_t style = 1, int32_t colour = 0)
{
    return { width, style, colour, 0 };
}

TEST(TableBorderSegments, TheStrongerBorderTakesTheWholeSharedEdge)
{
    TBorderSegmentList list;
    // Cell A's right edge (thin) and cell B's left edge (thick) on x = 100, over rows 0-50.
    list.Add({ true, 100, 0, 50, Side(10) });
    list.Add({ true, 100, 0, 50, Side(40) });
    auto out = list.Finish();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Side.Width, 40);
    EXPECT_EQ(out[0].Start, 0);
    EXPECT_EQ(out[0].End, 50);
}

TEST(TableBorderSegments, PartialOverlapsSplitAndEqualNeighboursJoin)
{
    TBorderSegmentList list;
    list.Add({ false, 20, 0, 100, Side(10) });
    list.Add({ false, 20, 40, 60, Side(30) }); // wins in the middle only
    list.Add({ false, 20, 100, 150, Side(10) }); // continues the first: joined
    list.Add({ false, 20, 120, 130, Side(5) }); // weaker: loses its overlap entirely
    list.Add({ true, 20, 0, 10, Side(10) }); // another orientation is another line
    auto out = list.Finish();
    ASSERT_EQ(out.size(), 4u);
    // Drawn weakest first: the stronger middle piece comes last.
    EXPECT_EQ(out.back().Side.Width, 30);
    EXPECT_EQ(out.back().Start, 40);
    EXPECT_EQ(out.back().End, 60);
    int horizontalThin = 0;
    for (const auto& s : out)
        if (!s.Vertical && s.Side.Width == 10) {
            ++horizontalThin;
            EXPECT_TRUE((s.Start == 0 && s.End == 40) || (s.Start == 60 && s.End == 150))
                << s.Start << "-" << s.End;
        }
    EXPECT_EQ(horizontalThin, 2);
}

TEST(TableBorderSegments, AnyBorderBeatsAMissingOne)
{
    TBorderSegmentList list;
    list.Add({ true, 0, 0, 10, Side(10, kNoBorderStyle) });
    list.Add({ true, 0, 0, 10, Side(5) });
    auto out = list.Finish();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Side.Style, 1);
}

} // namespace
} // namespace vel

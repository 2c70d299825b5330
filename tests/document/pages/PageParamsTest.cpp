/*
 * Checks page setup records and the column layout derived from them, with lengths in twips, 1440
 * to the inch. Most tests start from DefaultPageSetup, change a few fields and then call the
 * function under test. Clamping brings a setup back into usable limits, GetColumnGeometry places
 * one column within the page's text width, and FitColumnWidths adjusts individually set widths to
 * fill it.
 */
#include "document/pages/PageParams.h"
#include "document/pages/ColumnGeometry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vel {
namespace {

TEST(PageParams, DefaultsAreALetterPageWithOneInchMargins)
{
    TPageParams page;
    // Filling the record with a non-zero pattern first makes a field that the defaults forget to
    // set visible.
    std::memset(&page, 0x5A, sizeof(page));
    DefaultPageSetup(page);
    EXPECT_EQ(page.PageWidth, 12240);
    EXPECT_EQ(page.PageHeight, 15840);
    EXPECT_EQ(page.LeftMargin, 1440);
    EXPECT_EQ(page.BottomMargin, 1440);
    EXPECT_EQ(page.HeaderDistance, 720);
    EXPECT_EQ(page.FooterDistance, 720);
    // The text width is stored, not just implied: 12240 - 2 * 1440 = 9360.
    EXPECT_EQ(page.TextWidth, 9360);
    EXPECT_EQ(page.LineNumberStart, 1);
    EXPECT_EQ(page.PageFlag, 0);
    EXPECT_EQ(page.Reserved0[0], 0) << "the block is zeroed before the defaults";
}

TEST(PageParams, ClearedRecordIsUnsetEverywhere)
{
    TPageParams page;
    DefaultPageSetup(page);
    ClearPageParams(page);
    EXPECT_EQ(page.PageWidth, kUnset32);
    EXPECT_EQ(page.FooterDistance, kUnset32);
    EXPECT_EQ(page.TextWidth, kUnset32);
    EXPECT_EQ(page.LineNumberStart, kUnset32);
    // Byte-sized fields use 0x80 as their unset mark, where the 32-bit fields use kUnset32.
    EXPECT_EQ(page.PageFlag, 0x80);
    EXPECT_EQ(page.MirrorMargins, 0x80);
    EXPECT_EQ(page.PageFlag3, 0x80);
    TPageParams other;
    ClearPageParams(other);
    // One record held defaults before clearing and the other did not, so equality shows that no
    // earlier value survives in the compared fields.
    EXPECT_TRUE(SamePageSetup(page, other));
}

// The first seven numbers go in and the next seven, in the same order, are expected back. The
// cases fill them by position, so both groups must keep matching.
struct TClampCase {
    const char* name;
    int32_t width, height, left, right, top, bottom, header;
    int32_t wantWidth, wantHeight, wantLeft, wantRight, wantTop, wantBottom, wantHeader;
};

class ClampPageSetupTest : public ::testing::TestWithParam<TClampCase> { };

TEST_P(ClampPageSetupTest, KeepsTheSetupUsable)
{
    const TClampCase& c = GetParam();
    TPageParams page;
    DefaultPageSetup(page);
    page.PageWidth = c.width;
    page.PageHeight = c.height;
    page.LeftMargin = c.left;
    page.RightMargin = c.right;
    page.TopMargin = c.top;
    page.BottomMargin = c.bottom;
    page.HeaderDistance = c.header;
    ClampPageSetup(page);
    EXPECT_EQ(page.PageWidth, c.wantWidth);
    EXPECT_EQ(page.PageHeight, c.wantHeight);
    EXPECT_EQ(page.LeftMargin, c.wantLeft);
    EXPECT_EQ(page.RightMargin, c.wantRight);
    EXPECT_EQ(page.TopMargin, c.wantTop);
    EXPECT_EQ(page.BottomMargin, c.wantBottom);
    EXPECT_EQ(page.HeaderDistance, c.wantHeader);
}

// Page sides are held within 1440 and 31680. Margins must leave 180 twips for text, and the left
// and top ones take precedence: a left margin of 12200 becomes 12240 - 180 = 12060 and pushes the
// right one to 0, while a top margin of 15000 leaves 15840 - 15000 - 180 = 660 for the bottom. The
// header distance stops at 40 percent of the height, 6336 of 15840. Negative values become 0.
INSTANTIATE_TEST_SUITE_P(Cases, ClampPageSetupTest,
    ::testing::Values(TClampCase { "Untouched", 12240, 15840, 1440, 1440, 1440, 1440, 720, 12240, 15840, 1440,
                          1440, 1440, 1440, 720 },
        TClampCase { "NarrowPage", 1000, 15840, 0, 0, 0, 0, 0, 1440, 15840, 0, 0, 0, 0, 0 },
        TClampCase { "HugePage", 40000, 40000, 0, 0, 0, 0, 0, 31680, 31680, 0, 0, 0, 0, 0 },
        TClampCase { "LeftMarginEatsThePage", 12240, 15840, 12200, 1440, 1440, 1440, 720, 12240, 15840, 12060,
            0, 1440, 1440, 720 },
        TClampCase { "NegativeMargins", 12240, 15840, -5, -5, -5, -5, -5, 12240, 15840, 0, 0, 0, 0, 0 },
        TClampCase { "TopAndBottomOverlap", 12240, 15840, 1440, 1440, 15000, 15000, 720, 12240, 15840, 1440,
            1440, 15000, 660, 720 },
        TClampCase { "HeaderBeyondFortyPercent", 12240, 15840, 1440, 1440, 1440, 1440, 9000, 12240, 15840,
            1440, 1440, 1440, 1440, 6336 }),
    [](const auto& info) { return std::string(info.param.name); });

// X and Width describe the text of a column. Left and Right also take in half the gap on a side
// that faces another column, so neighbouring columns meet without a hole.
struct TColumnCase {
    const char* name;
    int32_t count;
    int32_t spacing;
    int32_t index;
    int32_t wantX, wantWidth, wantGap, wantLeft, wantRight;
};

class EvenColumnGeometryTest : public ::testing::TestWithParam<TColumnCase> { };

TEST_P(EvenColumnGeometryTest, DividesTheTextWidth)
{
    const TColumnCase& c = GetParam();
    TPageParams page;
    DefaultPageSetup(page); // text width 9360
    TSectionFormat format;
    DefaultSectionFormat(format);
    format.ColumnCount = c.count;
    format.Spacing = c.spacing;
    TColumnGeometry g;
    GetColumnGeometry(format, page, c.index, g);
    EXPECT_EQ(g.X, c.wantX);
    EXPECT_EQ(g.Width, c.wantWidth);
    EXPECT_EQ(g.Gap, c.wantGap);
    EXPECT_EQ(g.Left, c.wantLeft);
    EXPECT_EQ(g.Right, c.wantRight);
}

// Three columns with gaps of 720 get (9360 - 2 * 720) / 3 = 2640 each. The middle one starts at
// 2640 + 720 = 3360, and its outer edges lie 360 further out, at 3000 and 6360. With two columns a
// gap of 8000 is cut to 6552, seven tenths of 9360, leaving 1404 for each. An index past the end
// means the last column. Division rounds down, so 64 columns are 146 wide.
INSTANTIATE_TEST_SUITE_P(Cases, EvenColumnGeometryTest,
    ::testing::Values(TColumnCase { "ThreeFirst", 3, 720, 0, 0, 2640, 720, 0, 3000 },
        TColumnCase { "ThreeMiddle", 3, 720, 1, 3360, 2640, 720, 3000, 6360 },
        TColumnCase { "ThreeLast", 3, 720, 2, 6720, 2640, 720, 6360, 9360 },
        TColumnCase { "GapLimitedToSevenTenths", 2, 8000, 0, 0, 1404, 6552, 0, 4680 },
        // Counts read from a file are brought into 1..64, so nothing divides by zero.
        TColumnCase { "ZeroColumnsIsOne", 0, 720, 0, 0, 9360, 0, 0, 9360 },
        TColumnCase { "NegativeColumnsIsOne", -7, 720, 3, 0, 9360, 0, 0, 9360 },
        TColumnCase { "IndexBeyondCountIsLastColumn", 2, 720, 9, 5040, 4320, 720, 4680, 9360 },
        TColumnCase { "TooManyColumnsIsSixtyFour", 1000, 0, 63, 63 * 146, 146, 0, 63 * 146, 63 * 146 + 146 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnGeometry, IndividualColumnsUseTheirOwnWidths)
{
    TPageParams page;
    DefaultPageSetup(page);
    TSectionFormat format;
    DefaultSectionFormat(format);
    format.ColumnCount = 2;
    format.EvenlySpaced = 0;
    // The second value is the width and the third the space after the column. The odd space of 361
    // makes the rounding of the half gap visible: column 1 starts at 3000 + 361 = 3361.
    format.Columns[0] = { 0, 3000, 361, 0, 0 };
    format.Columns[1] = { 0, 5999, 0, 0, 0 };
    TColumnGeometry g;
    GetColumnGeometry(format, page, 1, g);
    EXPECT_EQ(g.X, 3361);
    EXPECT_EQ(g.Width, 5999);
    EXPECT_EQ(g.Left, 3361 - 180) << "half the previous gap, halved by a shift";
    EXPECT_EQ(g.Right, 3361 + 5999) << "no half gap after the last column";
}

TEST(ColumnGeometry, FittingScalesOnlyWhenTheWidthsDoNotFill)
{
    TPageParams page;
    DefaultPageSetup(page);
    TSectionFormat format;
    DefaultSectionFormat(format);
    format.ColumnCount = 2;
    format.EvenlySpaced = 0;
    // 4000 + 360 + 5000 is exactly the text width of 9360, so nothing may change.
    format.Columns[0] = { 0, 4000, 360, 0, 0 };
    format.Columns[1] = { 0, 5000, 999, 0, 0 }; // the last column's space does not count
    FitColumnWidths(format, page);
    EXPECT_EQ(format.Columns[0].Width, 4000);
    EXPECT_EQ(format.Columns[1].Width, 5000);

    // The space of 360 is kept and the widths share the remaining 9000. Their sum is 4000, so both
    // grow by a factor of 2.25 and keep their proportion.
    format.Columns[0].Width = 1000;
    format.Columns[1].Width = 3000;
    FitColumnWidths(format, page);
    EXPECT_EQ(format.Columns[0].Width, 2250);
    EXPECT_EQ(format.Columns[1].Width, 6750);

    format.EvenlySpaced = 1;
    format.Columns[0].Width = 1;
    FitColumnWidths(format, page);
    EXPECT_EQ(format.Columns[0].Width, 1) << "evenly spaced columns are left alone";
}

TEST(ColumnGeometry, FittingColumnsWithoutWidthsSharesTheWidth)
{
    TPageParams page;
    DefaultPageSetup(page);
    TSectionFormat format;
    DefaultSectionFormat(format);
    format.ColumnCount = 3;
    format.EvenlySpaced = 0;
    format.Columns[0].SpaceAfter = 180;
    format.Columns[1].SpaceAfter = 180;
    // No widths have been set, so there is no proportion to scale by. The 9000 twips left after
    // two spaces of 180 are split equally instead.
    FitColumnWidths(format, page);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(format.Columns[i].Width, 3000);
}

} // namespace
} // namespace vel

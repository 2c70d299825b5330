// The Columns dialog's rules on a layout: the side patterns on the default page, counts raised and
// lowered with individual widths, equal widths where the first width decides the spacing, and the
// comparison that frames the pattern a layout is.
#include "editing/sections/ColumnLayout.h"

#include "document/pages/ColumnGeometry.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Drives the layout edit object from a one-column section on the default page and checks the
// section format it produces, widths and spacings included. A test applies a pattern or sets a
// count, width or spacing, then reads the result through Format(), Width() and IsPreset(). Steps
// within a test build on each other, so their order matters.
TPageParams DefaultPage()
{
    TPageParams page {};
    DefaultPageSetup(page);
    // The text width is worked out here from the page and its margins, since the expected widths
    // are derived from it.
    page.TextWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
    return page;
}

TSectionFormat OneColumn()
{
    TSectionFormat format {};
    DefaultSectionFormat(format);
    return format;
}

struct TSidePatternCase {
    int preset;
    int32_t first, second;
};

class SidePatternTest : public ::testing::TestWithParam<TSidePatternCase> { };

TEST_P(SidePatternTest, TheNarrowColumnIsAThirdOfTheTextLessTheGap)
{
    const TPageParams page = DefaultPage();
    // The literal widths in the cases hold for this text width alone: (9360 - 720) / 3 = 2880 for
    // the narrow column and 5760 for the other.
    ASSERT_EQ(page.TextWidth, 9360);
    TColumnLayoutEdit edit(OneColumn(), page);
    edit.SetLineBetween(1);
    edit.ApplyPreset(GetParam().preset);
    const TSectionFormat& f = edit.Format();
    EXPECT_EQ(f.ColumnCount, 2);
    EXPECT_EQ(f.EvenlySpaced, 0);
    EXPECT_EQ(f.Columns[0].Width, GetParam().first);
    EXPECT_EQ(f.Columns[0].SpaceAfter, 720);
    EXPECT_EQ(f.Columns[1].Width, GetParam().second);
    EXPECT_EQ(f.LineBetween, 1) << "a pattern keeps the line between";
    EXPECT_TRUE(edit.IsPreset(GetParam().preset));
    EXPECT_FALSE(edit.IsPreset(cpTwo));
    EXPECT_EQ(edit.Width(0) + edit.Spacing(0) + edit.Width(1), 9360);
}

INSTANTIATE_TEST_SUITE_P(Patterns, SidePatternTest,
    ::testing::Values(TSidePatternCase { cpLeft, 2880, 5760 }, TSidePatternCase { cpRight, 5760, 2880 }));

TEST(ColumnLayoutEditTest, RaisingTheCountSpreadsEvenlyLoweringKeepsTheWidths)
{
    const TPageParams page = DefaultPage();
    TColumnLayoutEdit edit(OneColumn(), page);
    edit.ApplyPreset(cpLeft);
    edit.SetCount(4);
    const TSectionFormat& f = edit.Format();
    EXPECT_EQ(f.EvenlySpaced, 0) << "the widths stay individual";
    // (9360 - 3 * 720) / 4
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.Columns[i].Width, 1800) << i;
    EXPECT_EQ(f.Columns[0].SpaceAfter, 720);
    // The third column and the second gap get odd values, so that lowering the count to 3 would
    // show if the widths were spread again.
    edit.SetWidth(2, 2000);
    edit.SetSpacing(1, 500);
    edit.SetCount(3);
    EXPECT_EQ(edit.Format().ColumnCount, 3);
    EXPECT_EQ(edit.Format().Columns[2].Width, 2000);
    EXPECT_EQ(edit.Format().Columns[1].SpaceAfter, 500);
    // One column is the one-column pattern, whatever came before.
    edit.SetCount(1);
    EXPECT_TRUE(edit.IsPreset(cpOne));
    // Without a gap the single column takes the whole text width.
    EXPECT_EQ(edit.Width(0), 9360);
}

TEST(ColumnLayoutEditTest, WithEqualWidthsTheFirstWidthSetsTheSpacing)
{
    const TPageParams page = DefaultPage();
    TColumnLayoutEdit edit(OneColumn(), page);
    edit.SetCount(3);
    ASSERT_TRUE(edit.EqualWidths());
    edit.SetWidth(0, 2800);
    // Three columns have two gaps: (9360 - 8400) / 2 = 480.
    EXPECT_EQ(edit.Format().Spacing, (9360 - 3 * 2800) / 2);
    // Never below 0.
    edit.SetWidth(0, 4000);
    // Three times 4000 is 12000, more than the text has, so the spacing stops at 0.
    EXPECT_EQ(edit.Format().Spacing, 0);
    edit.SetSpacing(0, 360);
    EXPECT_EQ(edit.Format().Spacing, 360);
    // Turning equal widths off keeps what the columns look like, now as individual widths.
    edit.SetEqualWidths(false);
    // (9360 - 720) / 3 = 2880.
    EXPECT_EQ(edit.Format().Columns[1].Width, (9360 - 2 * 360) / 3);
    EXPECT_EQ(edit.Format().Columns[1].SpaceAfter, 360);
    EXPECT_FALSE(edit.IsPreset(cpThree));
}

TEST(ColumnLayoutEditTest, ColumnsEqualComparesWhatTheColumnsLookLike)
{
    TSectionFormat a = ColumnPreset(cpLeft, 9360);
    TSectionFormat b = a;
    // The line between is not part of the comparison, while a width differing by 1 is.
    b.LineBetween = 1;
    EXPECT_TRUE(ColumnsEqual(a, b));
    b.Columns[1].Width += 1;
    EXPECT_FALSE(ColumnsEqual(a, b));
    // Equal columns match although the text widths differ, so their computed widths do not count.
    EXPECT_TRUE(ColumnsEqual(ColumnPreset(cpSix, 9360), ColumnPreset(cpSix, 5000)));
    EXPECT_FALSE(ColumnsEqual(ColumnPreset(cpTwo, 9360), ColumnPreset(cpThree, 9360)));
}

} // namespace
} // namespace vel

/*
 * Checks the line numbers that layout stores in the lines: where counting restarts, which lines
 * are left out and that draft view has none. Numbering is set per section through the page setup
 * before Layout runs, and the numbers are read back from the paragraphs' lines afterwards. A line
 * without a number holds 0. The default distance between numbers and text is checked on a bare
 * page setup, without layout.
 */
#include "document/layout/pages/PageFixture.h"

#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"

namespace vel::test {
namespace {

// The page holds ten lines. The document: three lines, a section break to a new page, then twelve
// lines, so the second section runs over two pages.
struct TNumberingCase {
    const char* name;
    uint8_t restart;
    int32_t start;
    // The numbers of: the first section's last line, the second section's first line, the last line
    // of the second section's first page, the first line of its second page.
    int32_t endOfFirst, secondFirst, secondPageEnd, thirdPageFirst;
};

class LineNumberingTest : public PageTest, public ::testing::WithParamInterface<TNumberingCase> {
protected:
    // Sets numbering for one section only. A section that never gets this call keeps its default
    // setup, and its lines stay at 0.
    void Number(TSection& s, uint8_t restart, int32_t start, int32_t countBy = 1)
    {
        s.PageSetup.LineNumberCountBy = countBy;
        s.PageSetup.LineNumberRestart = restart;
        s.PageSetup.LineNumberStart = start;
    }
    int32_t NumberOf(int32_t par, int32_t line) const
    {
        return doc->ParAt(par)->Lines[size_t(line)]->LineNumber;
    }
};

TEST_P(LineNumberingTest, CountingRestartsAsTheSectionSays)
{
    const TNumberingCase& c = GetParam();
    Number(FirstSection(), c.restart, c.start);
    build->Lines(3);
    TSection* second = build->SectionBreak(sbNewPage);
    Number(*second, c.restart, c.start);
    build->Lines(12);
    Layout();
    ASSERT_EQ(Pages(), 3) << DumpLayout(*doc);
    EXPECT_EQ(NumberOf(0, 0), c.start);
    EXPECT_EQ(NumberOf(0, 2), c.endOfFirst);
    EXPECT_EQ(NumberOf(1, 0), c.secondFirst);
    ASSERT_EQ(PageOfLine(1, 9), 1);
    EXPECT_EQ(NumberOf(1, 9), c.secondPageEnd);
    ASSERT_EQ(PageOfLine(1, 10), 2);
    EXPECT_EQ(NumberOf(1, 10), c.thirdPageFirst);
}

// In the last case the first section takes 5 to 7, the second goes on with 8, its ten lines on
// page two end at 17 and page three starts with 18. Restarting by section gives 1 to 10 and then
// 11, as the page break alone does not reset the count.
INSTANTIATE_TEST_SUITE_P(Restart, LineNumberingTest,
    ::testing::Values(TNumberingCase { "EachPage", lnrEachPage, 1, 3, 1, 10, 1 },
        TNumberingCase { "EachSection", lnrEachSection, 1, 3, 1, 10, 11 },
        TNumberingCase { "Continuous", lnrContinuous, 1, 3, 4, 13, 14 },
        TNumberingCase { "ContinuousFromFive", lnrContinuous, 5, 7, 8, 17, 18 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineNumberingTest, SuppressedParagraphsAreNeitherNumberedNorCounted)
{
    Number(FirstSection(), lnrContinuous, 1);
    build->Lines(2);
    TPar& quiet = build->Lines(2);
    quiet.Format.Set(ppNoLineNumbers, 1);
    build->Lines(1);
    Layout();
    EXPECT_EQ(NumberOf(0, 1), 2);
    EXPECT_EQ(NumberOf(1, 0), 0);
    EXPECT_EQ(NumberOf(1, 1), 0);
    // The two suppressed lines use up no numbers, so counting goes on from 2 to 3.
    EXPECT_EQ(NumberOf(2, 0), 3);
}

TEST_F(LineNumberingTest, SectionsWithoutNumberingLeaveLinesUnnumbered)
{
    build->Lines(2);
    // A continuous break keeps both sections on one page, so the 1 below comes from the section's
    // own restart and not from a new page.
    TSection* second = build->SectionBreak(sbContinuous);
    Number(*second, lnrEachSection, 1);
    build->Lines(2);
    Layout();
    EXPECT_EQ(NumberOf(0, 0), 0);
    EXPECT_EQ(NumberOf(0, 1), 0);
    EXPECT_EQ(NumberOf(1, 0), 1);
    EXPECT_EQ(NumberOf(1, 1), 2);
}

TEST_F(LineNumberingTest, DraftViewsNumberNothing)
{
    Number(FirstSection(), lnrContinuous, 1);
    build->Lines(3);
    doc->ViewMode = TViewMode::Draft;
    Layout();
    for (const TLine* l : doc->ParAt(0)->Lines)
        EXPECT_EQ(l->LineNumber, 0);
}

TEST_F(LineNumberingTest, DefaultDistanceIsNarrowerBesideColumns)
{
    TPageParams p;
    DefaultPageSetup(p);
    EXPECT_EQ(LineNumberDistanceOf(p, 1), 360);
    EXPECT_EQ(LineNumberDistanceOf(p, 2), 180);
    // A distance set explicitly is used as it is, also beside columns; the narrower 180 applies
    // only while none is set.
    p.LineNumberDistance = 500;
    EXPECT_EQ(LineNumberDistanceOf(p, 2), 500);
}

} // namespace
} // namespace vel::test

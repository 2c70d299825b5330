#include "document/paint/view/CollapsedHeadings.h"

#include "document/doc/Doc.h"
#include "services/settings/ConfigMan.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocBuilder;

//  0  H1 (collapsed)
//  1  body
//  2  H2 (collapsed, inside the block: no pair of its own)
//  3  cell | 4 row end        a table with a level-0 "heading" inside: the block takes the whole table
//  5  H2
//  6  H1
//  7  H1 (collapsed, followed by a heading of the same level: hides nothing)
//  8  H1
//  9  body
// 10  note (footnote story), whose reference lies in paragraph 1
class CollapsedHeadings : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithForm();
        TDocBuilder build(*doc);
        Heading(&build.Par(u"H1"), 0, true);
        build.Par(u"body");
        Heading(&build.Par(u"H2"), 1, true);
        Heading(&build.Cell(u"cell"), 0, false);
        build.RowEnd(1);
        Heading(&build.Par(u"H2"), 1, false);
        Heading(&build.Par(u"H1"), 0, false);
        Heading(&build.Par(u"H1"), 0, true);
        Heading(&build.Par(u"H1"), 0, false);
        build.Par(u"body");
        build.Par(u"note", { .story = stFootnotes });
        TField* ref = doc->AddMark(NewMark(mkNoteReference));
        ref->Range = { { 1, 2, 0, 0 }, { 1, 3, 0, 0 } };
        TField* text = doc->AddMark(NewMark(mkNoteText));
        text->Range = { { 10, 0, 0, 0 }, { 10, 4, 0, 0 } };
        ref->Partner = text;
        text->Partner = ref;
    }
    void TearDown() override
    {
        doc.reset();
        EngineTest::TearDown();
    }
    static void Heading(TPar* par, int level, bool collapsed)
    {
        par->Format.Set(ppOutlineLevel, level);
        par->Format.Set(ppCollapsed, collapsed ? 1 : 0);
    }
    std::unique_ptr<TDoc> doc;
};

TEST_F(CollapsedHeadings, BlocksRunToTheNextHeadingOfTheSameRankAndSwallowTables)
{
    EXPECT_EQ(UpdateCollapsedRanges(*doc), 1);
    EXPECT_EQ(DocCollapseState(*doc).CollapsedRanges, (std::vector<int32_t> { 1, 5 }));
    for (int32_t p : { 1, 2, 3, 4, 5 })
        EXPECT_TRUE(IsParHidden(*doc, p)) << p;
    for (int32_t p : { 0, 6, 7, 8, 9 })
        EXPECT_FALSE(IsParHidden(*doc, p)) << p;
    EXPECT_TRUE(IsParHidden(*doc, 10)); // its reference is hidden
    EXPECT_EQ(GetVisiblePar(*doc, 3), 0);
    EXPECT_EQ(GetVisiblePar(*doc, 7), 7);
    TTextPos moved = MoveToVisiblePar(*doc, { 4, 0, 0, 0 });
    EXPECT_EQ(moved.Par, 0);
    EXPECT_EQ(moved.Offset, doc->ParAt(0)->CharCount);
}

TEST_F(CollapsedHeadings, TheListIsRebuiltOnlyWhenMarkedStale)
{
    EXPECT_EQ(UpdateCollapsedRanges(*doc), 1);
    doc->ParAt(0)->Format.Set(ppCollapsed, 0);
    EXPECT_EQ(UpdateCollapsedRanges(*doc), 1); // not told yet
    doc->SetFlag(TModeFlag::CollapsedRangesStale, true);
    // Now the inner level-2 heading starts its own block: paragraphs 3 to 4 (the table).
    EXPECT_EQ(UpdateCollapsedRanges(*doc), 1);
    EXPECT_EQ(DocCollapseState(*doc).CollapsedRanges, (std::vector<int32_t> { 3, 4 }));
}

TEST_F(CollapsedHeadings, ExpandingANoteOpensTheHeadingThatHidesItsReference)
{
    TCompoundFragment ranges;
    ranges.SetRange(10, 0, 10, 2);
    EXPECT_TRUE(ExpandCollapsedInRanges(*doc, ranges));
    EXPECT_EQ(doc->ParAt(0)->Format.Get(ppCollapsed), 0);
    EXPECT_FALSE(IsParHidden(*doc, 10));
    EXPECT_FALSE(IsParHidden(*doc, 1));
    // The nested heading hidden until now stays collapsed and hides its table.
    EXPECT_TRUE(IsParHidden(*doc, 3));
    ranges.SetRange(8, 0, 9, 0);
    EXPECT_FALSE(ExpandCollapsedInRanges(*doc, ranges));
}

TEST_F(CollapsedHeadings, ToggleFlipsThePropertyAndMarksTheListStale)
{
    ToggleHeadingCollapsed(*doc, { 6, 0, 0, 0 });
    EXPECT_TRUE(doc->Flag(TModeFlag::CollapsedRangesStale));
    EXPECT_EQ(UpdateCollapsedRanges(*doc), 1); // 6 hides nothing: 7 is a heading of its rank
    ToggleHeadingCollapsed(*doc, { 0, 0, 0, 0 });
    EXPECT_EQ(UpdateCollapsedRanges(*doc), 1);
    EXPECT_EQ(DocCollapseState(*doc).CollapsedRanges, (std::vector<int32_t> { 3, 4 }));
}

TEST_F(CollapsedHeadings, CollapsibleHeadingsAndTheSettingThatTurnsCollapsingOff)
{
    EXPECT_TRUE(IsCollapsibleHeading(*doc, 0)); // level 0 before body text
    EXPECT_TRUE(IsCollapsibleHeading(*doc, 2)); // a heading right before a table
    EXPECT_FALSE(IsCollapsibleHeading(*doc, 6)); // a heading of the same level follows
    EXPECT_TRUE(IsCollapsibleHeading(*doc, 8)); // just before the end, body text after it
    EXPECT_FALSE(IsCollapsibleHeading(*doc, 9)); // the last main-text paragraph
    EXPECT_FALSE(IsCollapsibleHeading(*doc, 3)); // in a table
    GetConfigMan().Edit().colH = 2;
    for (int32_t p = 0; p < 10; ++p)
        EXPECT_FALSE(IsCollapsibleHeading(*doc, p));
    GetConfigMan().Edit().colH = 0;
}

TEST_F(CollapsedHeadings, WorkingDocumentsHideNothingByCollapsing)
{
    auto working = NewDocWithoutForm();
    TDocBuilder build(*working);
    Heading(&build.Par(u"H1"), 0, true);
    build.Par(u"body");
    build.Par(u"end");
    int32_t first, last;
    FindCollapsedRange(*working, 1, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_FALSE(IsParHidden(*working, 1));
}

} // namespace
} // namespace vel

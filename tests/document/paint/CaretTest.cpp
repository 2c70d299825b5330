/*
 * Drives the caret through a laid-out document: placing it, stepping by words, extending a
 * selection and scrolling it into view. Most tests build paragraphs, call Layout and then read the
 * result from the document's caret, selection or scroll position. Layout has to come after the
 * paragraphs are built, because the expected lines, pixels and pages come from it. Positions are
 * written as paragraph, offset and two further values that stay 0 here.
 */
#include "PaintFixture.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

class CaretTest : public PaintTest {
protected:
    // The settings come from GetConfigMan() and not from the document, so a changed caret
    // preference would carry over into later tests. It is put back even when a test stops at a
    // failed ASSERT.
    void TearDown() override
    {
        GetConfigMan().Edit().prefCurPos = 3;
        PaintTest::TearDown();
    }
    // 40 characters fill a line of the test page.
    TPar& Wrapped()
    {
        // 39 letters and the blank make exactly 40 characters, so the ten b's cannot fit and start
        // the second line at offset 40.
        TPar& par = build->Open(std::u16string(39, u'a') + u" " + std::u16string(10, u'b'));
        build->End(par);
        return par;
    }
};

TEST_F(CaretTest, SoftWrapHintChoosesTheUpperOrTheLowerLine)
{
    TPar& par = Wrapped();
    Layout();
    ASSERT_EQ(par.Lines.size(), 2u);
    // This offset is both the end of the upper line and the start of the lower one. Only the hint
    // passed to SetCaret tells the two apart.
    const int32_t wrap = par.Lines[1]->FirstChar;
    SetCaret(*doc, 0, wrap, 0, 0);
    EXPECT_EQ(doc->Caret.Line, 0);
    SetCaret(*doc, 0, wrap, 0, kLineStartHint);
    EXPECT_EQ(doc->Caret.Line, 1);
    EXPECT_EQ(doc->Caret.Offset, wrap);
}

TEST_F(CaretTest, ACaretBehindTheParagraphMarkGoesBeforeItUnlessKept)
{
    TPar& par = build->Open(u"abc");
    build->End(par);
    Layout();
    // Offset 999 is far past the end and gets clamped. "abc" has three letters and its paragraph
    // mark, so 3 is before the mark and 4 is behind it.
    SetCaret(*doc, 0, 999, 0, 0);
    EXPECT_EQ(doc->Caret.Offset, 3);
    SetCaret(*doc, 0, 999, mcKeepOnBreak, 0);
    EXPECT_EQ(doc->Caret.Offset, 4);
}

TEST_F(CaretTest, CaretPixelPositionFollowsTheLaidOutCharacters)
{
    TPar& par = build->Open(u"abcdef");
    build->End(par);
    Layout();
    SetCaret(*doc, 0, 3, 0, 0);
    const TRect page = GetPageViewRect(*doc, 0);
    const TCaretState& s = DocCaretState(*doc);
    // Three characters of 8 pixels give the 24. The shape's x offset is subtracted because the
    // caret image starts that far left of the text position.
    EXPECT_EQ(s.X, page.left + 40 + 24 - s.Shape.CaretXOffset);
    EXPECT_GT(s.Shape.CaretHeight, 0);
    EXPECT_GE(s.Y, page.top + 48 - 2);
}

TEST_F(CaretTest, WordStepsAcrossParagraphs)
{
    TPar& first = build->Open(u"one two, three");
    build->End(first);
    TPar& second = build->Open(u"next");
    build->End(second);
    Layout();
    EXPECT_EQ(NextWordStart(*doc, { 0, 0, 0, 0 }).Offset, 4);
    EXPECT_EQ(NextWordStart(*doc, { 0, 4, 0, 0 }).Offset, 7); // stops at the comma
    EXPECT_EQ(NextWordStart(*doc, { 0, 7, 0, 0 }).Offset, 9); // over the comma and the blank
    EXPECT_EQ(PrevWordStart(*doc, { 0, 7, 0, 0 }).Offset, 4);
    // Ctrl+Right at the paragraph end: the next paragraph's start.
    const TTextPos next = NextWordStart(*doc, { 0, 14, 0, 0 });
    EXPECT_EQ(next.Par, 1);
    EXPECT_EQ(next.Offset, 0);
    // Ctrl+Left at a paragraph start: before the previous paragraph's end mark.
    const TTextPos back = PrevWordStart(*doc, { 1, 0, 0, 0 });
    EXPECT_EQ(back.Par, 0);
    EXPECT_EQ(back.Offset, 14);
}

TEST_F(CaretTest, ExtendingToTheNextParagraphsStartSelectsToTheEndOfTheFirst)
{
    TPar& first = build->Open(u"first");
    build->End(first);
    TPar& second = build->Open(u"second");
    build->End(second);
    Layout();
    SetCaret(*doc, 0, 2, 0, 0);
    // The target is the start of paragraph 1, but the selection ends at offset 6 of paragraph 0:
    // five letters plus the mark. The second paragraph is therefore not touched by the range.
    NavigateCaret(*doc, { 1, 0, 0, 0 }, 0, 40);
    ASSERT_NE(doc->Selection, nullptr);
    const TTextRange& r = (*doc->Selection)[0];
    EXPECT_EQ(r.Start.Par, 0);
    EXPECT_EQ(r.Start.Offset, 2);
    EXPECT_EQ(r.End.Par, 0);
    EXPECT_EQ(r.End.Offset, 6);
    // Back to where it started: nothing selected, the caret at the anchor.
    NavigateCaret(*doc, { 0, 2, 0, 0 }, 0, 38);
    EXPECT_EQ(doc->Caret.Offset, 2);
    EXPECT_TRUE(IsFragmentEmpty(doc->Selection.get()));
}

TEST_F(CaretTest, CentredPreferredPositionKeepsTheCaretLineInTheMiddle)
{
    for (int i = 0; i < 120; ++i)
        build->End(build->Open(u"line"));
    Layout();
    // Paragraph 60 needs enough pages on both sides of it; near either end of the document the
    // scroll range could keep the caret from the middle.
    ASSERT_GT(PageCount(*doc), 5);
    GetConfigMan().Edit().prefCurPos = 1;
    SetCaret(*doc, 60, 0, 0, 0);
    const TCaretState& s = DocCaretState(*doc);
    const int32_t windowHeight = doc->Form->ClientHeight();
    // The caret's Y does not include scrolling, so the scroll position is taken off to get a place
    // in the window.
    const int32_t caretMiddle = s.Y + s.Shape.CaretHeight / 2 - doc->ScrollPos[1];
    EXPECT_NEAR(caretMiddle, windowHeight / 2, 20);
    // A mouse click does not scroll.
    const int32_t before = doc->ScrollPos[1];
    DocCaretState(*doc).MousePlacing = true;
    // Paragraph 63 differs from 60, so the caret really moves and only MousePlacing keeps the view
    // still.
    SetCaret(*doc, 63, 0, 0, 0);
    EXPECT_EQ(doc->ScrollPos[1], before);
    DocCaretState(*doc).MousePlacing = false;
}

TEST_F(CaretTest, LocatingAPositionInsideACollapsedHeadingOpensIt)
{
    TPar& heading = build->Open(u"Heading");
    build->End(heading);
    heading.Format.Set(ppOutlineLevel, 0);
    heading.Format.Set(ppCollapsed, 1);
    build->End(build->Open(u"hidden body"));
    build->End(build->Open(u"end"));
    // Setting the format directly does not mark the list of collapsed ranges stale. Without this
    // flag an older list could stay in use and paragraph 1 would not count as hidden.
    doc->SetFlag(TModeFlag::CollapsedRangesStale, true);
    Layout();
    ASSERT_TRUE(IsParHidden(*doc, 1));
    TTextPos pos { 1, 2, 0, 0 };
    LocatePos(*doc, pos);
    EXPECT_EQ(heading.Format.Get(ppCollapsed), 0);
    EXPECT_FALSE(IsParHidden(*doc, 1));
}

TEST_F(CaretTest, RangesAreVisibleOnlyWhenTheyMeetTheWindow)
{
    for (int i = 0; i < 120; ++i)
        build->End(build->Open(u"line"));
    Layout();
    ArrangePages(*doc);
    ScrollTo(*doc, 0, 0);
    EXPECT_TRUE(IsRangeVisible(*doc, { { 0, 0, 0, 0 }, { 0, 4, 0, 0 } }));
    // Paragraph 100 lies pages below the top, so it is out of the window until the selection is
    // scrolled to.
    EXPECT_FALSE(IsRangeVisible(*doc, { { 100, 0, 0, 0 }, { 100, 4, 0, 0 } }));
    doc->Selection = AcquireFragment();
    // The arguments are start paragraph, start offset, end paragraph, end offset: the word "line"
    // in paragraph 100.
    doc->Selection->SetRange(100, 0, 100, 4);
    ScrollSelectionIntoView(*doc);
    EXPECT_TRUE(IsRangeVisible(*doc, { { 100, 0, 0, 0 }, { 100, 4, 0, 0 } }));
}

} // namespace
} // namespace vel

/*
 * Paginates small documents and checks the page, column and height at which their lines land. A
 * page holds ten lines of 240 twips, so the tests place a break by counting lines: they fill a
 * page up to the point of interest, set the formatting under test and then call Layout. The later
 * tests rebuild part of a finished layout through Paginate, ReflowPar or RelayoutHeaderFooter, and
 * compare box and line pointers to see what was kept.
 */
#include "PageFixture.h"

#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/BoxFlow.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"

namespace vel::test {
namespace {

using PaginateTest = PageTest;

TEST_F(PaginateTest, GoldenDumpOfTwoPages)
{
    build->Par(u"Short.");
    build->Lines(11);
    Layout();
    EXPECT_EQ(DumpLayout(*doc),
        "page 0 [0,0,6000,3840] inset [0,720,0,720]\n"
        "  band [0,720,6000,3120]\n"
        "    column [0,0,6000,2400] inset [600,0,600,0]\n"
        "      body [0,0,6000,2400] inset [600,0,600,0]\n"
        "        lines [0,0,6000,2400] inset [600,0,600,0]\n"
        "          line 0.0 [0,7) top=0 h=240\n"
        "          line 1.0 [0,40) top=240 h=240\n"
        "          line 1.1 [40,80) top=480 h=240\n"
        "          line 1.2 [80,120) top=720 h=240\n"
        "          line 1.3 [120,160) top=960 h=240\n"
        "          line 1.4 [160,200) top=1200 h=240\n"
        "          line 1.5 [200,240) top=1440 h=240\n"
        "          line 1.6 [240,280) top=1680 h=240\n"
        "          line 1.7 [280,320) top=1920 h=240\n"
        "          line 1.8 [320,360) top=2160 h=240\n"
        "page 1 [0,0,6000,3840] inset [0,720,0,720]\n"
        "  band [0,720,6000,3120]\n"
        "    column [0,0,6000,2400] inset [600,0,600,0]\n"
        "      body [0,0,6000,520] inset [600,0,600,0]\n"
        "        lines [0,0,6000,520] inset [600,0,600,0]\n"
        "          line 1.9 [360,400) top=0 h=240\n"
        "          line 1.10 [400,440) top=240 h=240\n");
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

TEST_F(PaginateTest, TextEndingAtThePageBottomMakesNoExtraPage)
{
    // Ten lines of 240 twips are exactly the 2400 between the margins, 3840 - 2 * 720, so a full
    // page must not be taken for an overflowing one.
    build->Lines(10);
    Layout();
    EXPECT_EQ(Pages(), 1);
}

TEST_F(PaginateTest, PagesAreBuiltOnDemand)
{
    for (int i = 0; i < 5; ++i)
        build->Lines(10);
    // The last page index is inclusive: asking for pages 0 to 1 builds two of the five and leaves
    // the completion flag unset.
    Paginate(*doc, 0, 1);
    EXPECT_EQ(Pages(), 2);
    EXPECT_FALSE(doc->Flag(TModeFlag::PaginationComplete));
    PaginateToEnd(*doc);
    EXPECT_EQ(Pages(), 5);
    // Rebuilding from page 3 keeps the pages before it.
    TPage* second = Page(1);
    // Comparing the pointer shows that page 1 is still the same object, not an equal one built
    // again.
    Paginate(*doc, 3, 0x7FFFFFFF);
    EXPECT_EQ(Page(1), second);
    EXPECT_EQ(Pages(), 5);
    EXPECT_EQ(PageOfLine(4, 0), 4);
}

// Space before counts as part of the first line's height, so the cases differ in height alone: 240
// when the space is dropped, 240 + 300 = 540 when it is kept.
struct TSpaceCase {
    const char* name;
    bool manualBreak;
    int32_t expectedHeight; // of the second paragraph's first line
};

class SpaceAtPageTopTest : public PageTest, public ::testing::WithParamInterface<TSpaceCase> { };

TEST_P(SpaceAtPageTopTest, SpaceBeforeIsDroppedAtAPageTopUnlessAfterAManualBreak)
{
    if (GetParam().manualBreak)
        build->Par(u"page one{page}");
    else
        build->Lines(10);
    TPar& second = build->Par(u"second");
    second.Format.Set(ppSpaceBefore, 300);
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 1);
    // The line's top is the top margin in both cases, since a kept space lies inside the line and
    // not above it.
    EXPECT_EQ(PageTopOfLine(1, 0), 720);
    EXPECT_EQ(second.Lines.front()->Height, GetParam().expectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceAtPageTopTest,
    ::testing::Values(TSpaceCase { "PageFull", false, 240 }, TSpaceCase { "ManualBreak", true, 540 }),
    [](const auto& info) { return std::string(info.param.name); });

// The gap is what automatic spacing adds between the tops of the first two paragraphs beyond the
// 240-twip line. It vanishes for two paragraphs of list 7. List 0 stands for no list, so two zeros
// do not count as a shared list and keep the 280.
struct TAutoSpaceCase {
    const char* name;
    int32_t list1, list2;
    int32_t gap;
};

class AutoSpaceTest : public PageTest, public ::testing::WithParamInterface<TAutoSpaceCase> { };

TEST_P(AutoSpaceTest, AutomaticSpacingCollapsesWithinAList)
{
    TPar& a = build->Par(u"first");
    TPar& b = build->Par(u"second");
    build->Par(u"third");
    for (TPar* p : { &a, &b }) {
        p->Format.Set(ppSpaceBefore, kAutoSpace);
        p->Format.Set(ppSpaceAfter, kAutoSpace);
    }
    a.Format.Set(ppList, GetParam().list1);
    b.Format.Set(ppList, GetParam().list2);
    Layout();
    EXPECT_EQ(PageTopOfLine(1, 0) - PageTopOfLine(0, 0), 240 + GetParam().gap);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoSpaceTest,
    ::testing::Values(TAutoSpaceCase { "SameList", 7, 7, 0 }, TAutoSpaceCase { "NoList", 0, 0, 280 },
        TAutoSpaceCase { "OtherList", 7, 8, 280 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaginateTest, WidowControlTakesTwoLinesToTheNextPage)
{
    build->Lines(7);
    build->Lines(4).Format.Set(ppWidowControl, 1);
    Layout();
    EXPECT_EQ(PageOfLine(1, 1), 0);
    EXPECT_EQ(PageOfLine(1, 2), 1);
    EXPECT_EQ(PageOfLine(1, 3), 1);
}

TEST_F(PaginateTest, OrphanControlMovesALoneFirstLine)
{
    // One line is left, and a first line may not stand there alone. Moving it takes the whole
    // paragraph to the next page, where it starts at the top margin.
    build->Lines(9);
    build->Lines(3).Format.Set(ppWidowControl, 1);
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 1);
    EXPECT_EQ(PageTopOfLine(1, 0), 720);
}

TEST_F(PaginateTest, WithoutWidowControlLinesSplitWhereTheyFall)
{
    // The same nine and three lines as in the orphan test, with the control left off: the first
    // line now stays behind by itself.
    build->Lines(9);
    build->Lines(3);
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 0);
    EXPECT_EQ(PageOfLine(1, 1), 1);
}

TEST_F(PaginateTest, HeadingKeptWithNextMovesWithIt)
{
    // The heading would fit as the tenth line, but the three lines after it must stay together and
    // find no room. Keeping with the next paragraph pulls the heading along to page 1.
    build->Lines(9);
    build->Par(u"Heading").Format.Set(ppKeepWithNext, 1);
    build->Lines(3).Format.Set(ppKeepTogether, 1);
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 1);
    EXPECT_EQ(PageOfLine(2, 0), 1);
}

TEST_F(PaginateTest, KeepChainStartingAtThePageTopStays)
{
    // Twelve lines cannot be kept together on a page of ten. The heading is already at a page top,
    // so moving it would gain nothing and could repeat without end. It stays on page 0, and the
    // long paragraph starts on page 1 and spills its last two lines onto page 2.
    build->Par(u"Heading").Format.Set(ppKeepWithNext, 1);
    build->Lines(12).Format.Set(ppKeepTogether, 1);
    Layout();
    EXPECT_EQ(PageOfLine(0, 0), 0);
    EXPECT_EQ(PageOfLine(1, 0), 1);
    EXPECT_EQ(Pages(), 3);
}

TEST_F(PaginateTest, LastLineOverflowingOnlyByItsSpaceAfterStays)
{
    // The tenth line's text ends at 9 * 240 + 240 = 2400, exactly the page bottom. The space after
    // would take it to 2600, but that part does not count when deciding whether the line fits.
    build->Lines(9);
    build->Par(u"last").Format.Set(ppSpaceAfter, 200);
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 0);
    EXPECT_EQ(Pages(), 1);
}

TEST_F(PaginateTest, ALineTallerThanThePageIsPlacedAtItsTop)
{
    // No page can hold this line, so it has to be accepted at a page top; passing it on to the
    // next page each time would never finish. The completion flag checks that pagination got past
    // it.
    TPar& tall = build->Par(u"tall");
    tall.Format.Set(ppLineSpacing, -5000); // exactly 5000 twips, more than the page's 2400
    tall.Format.Set(ppLineRule, 0);
    build->Par(u"after");
    Layout();
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
    EXPECT_EQ(PageOfLine(0, 0), 0);
    EXPECT_EQ(PageOfLine(1, 0), 1);
}

TEST_F(PaginateTest, PageBreakBeforeStartsANewPage)
{
    build->Par(u"one");
    build->Par(u"two").Format.Set(ppPageBreakBefore, 1);
    Layout();
    EXPECT_EQ(PageOfLine(1, 0), 1);
    // In the draft view page breaks do not end pages.
    doc->ViewMode = TViewMode::Draft;
    // The view mode changed after the first pagination, so the layout has to be rebuilt from page
    // 0 before the pages are counted again.
    Layout();
    EXPECT_EQ(Pages(), 1);
}

// Wraps one whole paragraph, from its first character through its last, in a header/footer mark.
// The document takes over the mark, and the returned pointer is borrowed from it. The paragraph
// must exist, because its character count is read without a check.
TField* HeaderMark(TDoc& doc, int32_t par)
{
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    MakeRange(par, 0, par, doc.ParAt(par)->CharCount, mark->Range);
    return doc.AddMark(std::move(mark));
}

TEST_F(PaginateTest, HeaderSlotsFollowOddEvenAndTitlePages)
{
    for (int i = 0; i < 3; ++i)
        build->Lines(10);
    build->Par(u"odd", { .story = stHeadersFooters });
    build->Par(u"even", { .story = stHeadersFooters });
    build->Par(u"first", { .story = stHeadersFooters });
    // The three paragraphs were appended in the order odd, even, first, so they are found at h0,
    // h0 + 1 and h0 + 2.
    const int32_t h0 = doc->FirstParOfStory(stHeadersFooters);
    TSection& s = FirstSection();
    s.Header = HeaderMark(*doc, h0);
    s.EvenHeader = HeaderMark(*doc, h0 + 1);
    s.FirstHeader = HeaderMark(*doc, h0 + 2);
    // Facing pages bring the even header into use. Page indexes start at 0, so index 1 is the
    // second, even page. The first-page header is set as well but stays unused until the section
    // asks for a distinct first page.
    s.PageSetup.FacingPages = 1;
    Layout();
    ASSERT_EQ(Pages(), 3);
    EXPECT_EQ(Page(0)->HeaderMark, s.Header);
    EXPECT_EQ(Page(1)->HeaderMark, s.EvenHeader);
    EXPECT_EQ(Page(2)->HeaderMark, s.Header);
    ASSERT_NE(Page(0)->HeaderArea, nullptr);
    // The area starts at the header distance. Its one line would end at 360 + 240 = 600, but the
    // area reaches down to the top margin.
    EXPECT_EQ(Page(0)->HeaderArea->Rect.top, 360);
    EXPECT_EQ(Page(0)->HeaderArea->Rect.bottom, 720);
    s.PageSetup.PageFlag2 = 1; // a distinct first page
    Layout();
    EXPECT_EQ(Page(0)->HeaderMark, s.FirstHeader);
    EXPECT_EQ(Page(1)->HeaderMark, s.EvenHeader);
}

TEST_F(PaginateTest, TallFooterMovesUpByItsExcess)
{
    build->Lines(3);
    build->Par(u"f1", { .story = stHeadersFooters });
    build->Par(u"f2", { .story = stHeadersFooters });
    const int32_t f0 = doc->FirstParOfStory(stHeadersFooters);
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    // One mark spans both footer paragraphs, which makes the footer two lines high.
    MakeRange(f0, 0, f0 + 1, doc->ParAt(f0 + 1)->CharCount, mark->Range);
    FirstSection().Footer = doc->AddMark(std::move(mark));
    Layout();
    const TBox* footer = Page(0)->FooterArea;
    ASSERT_NE(footer, nullptr);
    // Two lines (480) from the bottom margin's top (3120) would reach 3600 > 3840 - 360.
    EXPECT_EQ(footer->Rect.bottom, 3840 - 360);
    // The top comes to 3000, 120 twips above the margin's edge at 3120, because the footer may not
    // go below the footer distance.
    EXPECT_EQ(footer->Rect.top, 3840 - 360 - 480);
    EXPECT_EQ(Page(0)->Inset.bottom, 360);
}

TEST_F(PaginateTest, OddPageSectionLeavesAnEmptyEvenPage)
{
    // The first section ends on page index 0, which is page one. The next odd page has index 2, so
    // index 1 is inserted without text.
    build->Par(u"one");
    build->SectionBreak(sbOddPage);
    build->Par(u"three");
    build->Par(u"header", { .story = stHeadersFooters });
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    MakeRange(h, 0, h, doc->ParAt(h)->CharCount, mark->Range);
    FirstSection().Header = doc->AddMark(std::move(mark));
    Layout();
    ASSERT_EQ(Pages(), 3);
    // The lookup is limited to the main story, so a null result means that no body text landed on
    // this page.
    EXPECT_EQ(Page(1)->FirstLine(StoryBit(stMain)), nullptr);
    EXPECT_EQ(PageOfLine(1, 0), 2);
    // The page without text shows no header either; the others inherit the first section's.
    EXPECT_EQ(Page(1)->HeaderArea, nullptr);
    EXPECT_NE(Page(0)->HeaderArea, nullptr);
    EXPECT_NE(Page(2)->HeaderArea, nullptr);
}

// The first column takes half of the lines, rounded up: 3 of 6, 3 of 5 and 1 of 2.
struct TBalanceCase {
    const char* name;
    int lines;
    int firstColumnLines;
};

class BalanceTest : public PageTest, public ::testing::WithParamInterface<TBalanceCase> { };

TEST_P(BalanceTest, ColumnsBeforeAContinuousBreakAreBalanced)
{
    // Column settings must be in place before Layout, since the column width decides where the
    // lines break.
    FirstSection().SectionFormat.ColumnCount = 2;
    FirstSection().SectionFormat.EvenlySpaced = 1;
    std::u16string text;
    for (int i = 0; i < GetParam().lines; ++i)
        text += u"aaaaaaaaaaaaaaa "; // one word a line in a 2040-twip column
    // A word of 15 characters takes 1800 twips, and a second one would not fit in 2040. The last
    // space is removed so that the paragraph ends with a word.
    text.pop_back();
    build->Par(text);
    build->SectionBreak(sbContinuous, 1);
    build->Par(u"after");
    Layout();
    const TPar& par = *doc->ParAt(0);
    ASSERT_EQ(int(par.Lines.size()), GetParam().lines);
    const int k = GetParam().firstColumnLines;
    // Line k - 1 is the last of the first column and line k the first of the second, so this pair
    // pins the split exactly.
    EXPECT_EQ(GetColumnBox(par.Lines[size_t(k - 1)]->Box)->Column, 0);
    EXPECT_EQ(GetColumnBox(par.Lines[size_t(k)]->Box)->Column, 1);
    // The next section's text follows on the same page below the balanced band.
    const TBox* band = GetColumnBox(par.Lines[0]->Box)->Parent;
    EXPECT_EQ(PageOfLine(1, 0), 0);
    EXPECT_EQ(PageTopOfLine(1, 0), band->Rect.bottom);
    // For six lines the limit is 3 * 240 + 40 = 760, while a band with all six in one column would
    // need 1440.
    EXPECT_LE(band->Height(), k * 240 + 40);
}

INSTANTIATE_TEST_SUITE_P(Cases, BalanceTest,
    ::testing::Values(
        TBalanceCase { "Even", 6, 3 }, TBalanceCase { "Odd", 5, 3 }, TBalanceCase { "Two", 2, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaginateTest, DraftViewPutsNotesAfterTheMainText)
{
    doc->ViewMode = TViewMode::Draft;
    build->Par(u"main");
    build->Par(u"footnote", { .story = stFootnotes });
    build->Par(u"endnote", { .story = stEndnotes });
    Layout();
    // With everything on one page, the line tops compared below share the same origin.
    ASSERT_EQ(Pages(), 1);
    const TLine* foot = Page(0)->FirstLine(StoryBit(stFootnotes));
    const TLine* end = Page(0)->FirstLine(StoryBit(stEndnotes));
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(foot->Par, doc->ParAt(doc->FirstParOfStory(stFootnotes)));
    EXPECT_LT(PageTopOfLine(0, 0), PageTopOfLine(doc->FirstParOfStory(stFootnotes), 0));
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

TEST_F(PaginateTest, ReflowKeepsPlacementsWhenHeightsStay)
{
    // Three full pages put the short paragraph, index 3, on page index 3.
    for (int i = 0; i < 3; ++i)
        build->Lines(10);
    TPar& par = build->Par(u"short text");
    Layout();
    TBox* box = par.Lines.front()->Box;
    // The paragraph mark is the last code entry. It is cut off, in bytes and in the character
    // count, so that text can be appended, and is then put back at the end.
    par.Content.SetSize(par.Content.Size() - kCodeEntrySize);
    par.CharCount -= 1;
    par.AppendText(u"s");
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    // Cleared first, so that a value found afterwards can only come from the reflow.
    doc->PostActions.RepaginateFrom = kUnset32;
    EXPECT_TRUE(ReflowPar(*doc, 3)) << par.Flags << " " << par.Lines.size();
    EXPECT_EQ(doc->PostActions.RepaginateFrom, kUnset32);
    ASSERT_EQ(par.Lines.size(), 1u);
    // The line may be a new object, but it must sit in the old box, and the box's slot must point
    // back to it. The 12 characters are the original ten, the added one and the mark.
    EXPECT_EQ(par.Lines.front()->Box, box);
    EXPECT_EQ(box->Lines[size_t(par.Lines.front()->BoxSlot)], par.Lines.front());
    EXPECT_EQ(par.Lines.front()->CharCount, 12);

    // A change that adds a line drops the lines and asks for pagination from the paragraph's page.
    par.Content.SetSize(par.Content.Size() - kCodeEntrySize);
    par.CharCount -= 1;
    // Together with the 11 characters already there this exceeds the 40 that fit on a line, so the
    // paragraph needs more than the one line it had.
    par.AppendText(std::u16string(60, u'x'));
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    EXPECT_FALSE(ReflowPar(*doc, 3));
    // The 3 passed to the reflow is a paragraph index, while this 3 is a page index.
    EXPECT_EQ(doc->PostActions.RepaginateFrom, 3);
    EXPECT_TRUE(par.Lines.empty());
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

TEST_F(PaginateTest, ColumnBreakMovesToTheNextColumn)
{
    FirstSection().SectionFormat.ColumnCount = 2;
    FirstSection().SectionFormat.EvenlySpaced = 1;
    build->Par(u"left{col}");
    build->Par(u"right");
    Layout();
    ASSERT_EQ(Pages(), 1);
    EXPECT_EQ(GetColumnBox(doc->ParAt(0)->Lines[0]->Box)->Column, 0);
    EXPECT_EQ(GetColumnBox(doc->ParAt(1)->Lines[0]->Box)->Column, 1);
    // The paragraph mark after the break starts the second column; the next paragraph follows it.
    EXPECT_EQ(PageTopOfLine(0, 1), 720);
    EXPECT_EQ(PageTopOfLine(1, 0), 720 + 240);
}

TEST_F(PaginateTest, EndnotesAtTheEndOfTheDocumentFollowTheText)
{
    build->Lines(7);
    build->Par(u"the end note", { .story = stEndnotes });
    // The position has to be set before Layout. The seven text lines leave 720 twips, enough for
    // the 270 of the separator and one line of 240, so no second page is needed.
    FirstSection().EndnoteOptions.Position = 3;
    Layout();
    const int32_t note = doc->FirstParOfStory(stEndnotes);
    ASSERT_EQ(Pages(), 1);
    EXPECT_EQ(PageOfLine(note, 0), 0);
    // The endnote area takes the separator's 270 twips before its line.
    EXPECT_EQ(PageTopOfLine(note, 0), 720 + 7 * 240 + 270);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

TEST_F(PaginateTest, HeaderContentIsLaidOutAgainOnDemand)
{
    build->Lines(2);
    build->Par(u"header", { .story = stHeadersFooters });
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    MakeRange(h, 0, h, doc->ParAt(h)->CharCount, mark->Range);
    FirstSection().Header = doc->AddMark(std::move(mark));
    Layout();
    TPage& page = *Page(0);
    ASSERT_NE(page.HeaderArea, nullptr);
    EXPECT_TRUE(page.HeaderArea->Children.empty()); // only the rectangle stays after pagination
    // Laying out the area again gives the header line a box, without which its page could not be
    // looked up.
    RelayoutHeaderFooter(page, page.HeaderMark);
    EXPECT_EQ(PageOfLine(h, 0), 0);
    EXPECT_EQ(PageTopOfLine(h, 0), 360);
    EXPECT_EQ(page.HeaderArea->Rect.bottom, 720);
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

TEST_F(PaginateTest, EditedHeaderKeepsItsOwnLinesThroughPagination)
{
    build->Lines(2);
    build->Par(u"header", { .story = stHeadersFooters });
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    MakeRange(h, 0, h, doc->ParAt(h)->CharCount, mark->Range);
    TField* header = doc->AddMark(std::move(mark));
    FirstSection().Header = header;
    Layout();
    // Gives the header real lines and boxes before it is marked as being edited; pagination alone
    // leaves just the empty area.
    RelayoutHeaderFooter(*Page(0), header);
    const TLine* editedLine = doc->ParAt(h)->Lines.front();
    doc->EditedHeaderFooter = header;
    // The two body lines fill page 0 only in part, so this starts after the last page. The edited
    // header must come through with the same line object, still placed in the area's first child,
    // and must still be the one being edited.
    Paginate(*doc, 1, 0x7FFFFFFF);
    EXPECT_EQ(doc->ParAt(h)->Lines.front(), editedLine);
    EXPECT_EQ(editedLine->Box, Page(0)->HeaderArea->Children.front());
    EXPECT_EQ(doc->EditedHeaderFooter, header);
}

} // namespace
} // namespace vel::test

/*
 * Checks how laid-out pages are arranged in a window of 800 x 600 pixels: their rows and centring,
 * the cut white space, the visible pages and the scroll limits. Layout arranges the pages as well
 * as building them, and ArrangePages repeats that step alone after the window or scroll position
 * changes. The headless window records what it is told, so the tests can compare its extents with
 * the layout state.
 */
#include "document/layout/pages/PageFixture.h"

#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/pages/Section.h"

namespace vel::test {
namespace {

class PageViewTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The pointer is borrowed from the document's form, so it is valid only as long as the
        // document.
        window = dynamic_cast<THeadlessDocWindow*>(doc->Form.get());
        ASSERT_NE(window, nullptr);
        window->width = 800;
        window->height = 600;
    }
    void TearDown() override
    {
        // The view options are shared between tests, so changes made by one are undone here.
        PageViewOptions() = TPageViewOptions {};
        PageTest::TearDown();
    }
    THeadlessDocWindow* window = nullptr;
};

TEST_F(PageViewTest, PagesStackInRowsAndVisiblePagesFollowTheScrollPosition)
{
    for (int i = 0; i < 5; ++i)
        build->Lines(10);
    Layout();
    ASSERT_EQ(Pages(), 5);
    const int32_t gap = PageViewOptions().PageGap;
    const TDocLayoutState& st = DocLayout(*doc);
    EXPECT_EQ(st.PagesPerRow, 1); // (800 - gap) / (400 + gap)
    // Widths scale at 15 twips a pixel, 6000 twips giving 400 pixels.
    const int32_t pageH = TwipsToPixels(*doc, 3840);
    EXPECT_EQ(Page(0)->PixelRect.top, gap);
    EXPECT_EQ(Page(1)->PixelRect.top, gap + pageH + gap);
    EXPECT_EQ(Page(0)->PixelRect.left, (800 - 400) / 2);
    // One gap lies above the first page and one below each of the five.
    EXPECT_EQ(st.ViewHeight, gap + 5 * (pageH + gap));
    EXPECT_EQ(GetFirstVisiblePage(*doc), 0);
    EXPECT_EQ(GetLastVisiblePage(*doc), 2);
    // Page 2 now ends a gap above the window's top edge and no longer counts as visible.
    doc->ScrollPos[1] = Page(3)->PixelRect.top;
    EXPECT_EQ(GetFirstVisiblePage(*doc), 3);
    EXPECT_EQ(GetLastVisiblePage(*doc), 4);
    EXPECT_EQ(GetMostVisiblePage(*doc), 3);
    EXPECT_EQ(GetPageViewRect(*doc, 2), Page(2)->PixelRect);
}

TEST_F(PageViewTest, BookLayoutShowsTheFirstPageAloneOnTheRight)
{
    for (int i = 0; i < 3; ++i)
        build->Lines(10);
    doc->ZoomMode = zmTwoPages;
    // The left place of the first row stays empty, so pages 1 and 2 share the second row. Counting
    // back from that row, the first one would begin at index -1.
    PageViewOptions().FirstPageOnRight = true;
    Layout();
    const int32_t gap = PageViewOptions().PageGap, w = doc->MaxPageMetrics[5];
    EXPECT_EQ(DocLayout(*doc).PagesPerRow, 2);
    // Two 400-pixel pages and their gaps are wider than the window: the row starts at the gap.
    EXPECT_EQ(DocLayout(*doc).ViewWidth, gap + 2 * (w + gap));
    EXPECT_EQ(Page(0)->PixelRect.left, gap + w + gap);
    EXPECT_EQ(Page(1)->PixelRect.left, gap);
    EXPECT_GT(Page(1)->PixelRect.top, Page(0)->PixelRect.top);
    EXPECT_EQ(Page(2)->PixelRect.top, Page(1)->PixelRect.top);
    // The first visible page of the first row is never negative.
    EXPECT_EQ(GetFirstVisiblePage(*doc), 0);
}

TEST_F(PageViewTest, NarrowPageIsCentredWhenOnePageFillsARow)
{
    build->Lines(3);
    TSection* narrow = build->SectionBreak(sbNewPage);
    // At 3000 twips the page is 200 pixels wide, half the other one, and is centred by its own
    // width: (800 - 200) / 2 = 300.
    SetPage(*narrow, 3000, 3840, 300, 720);
    build->Lines(1);
    Layout();
    ASSERT_EQ(Pages(), 2);
    const int32_t wide = TwipsToPixelsX(*doc, 6000), small = TwipsToPixelsX(*doc, 3000);
    EXPECT_EQ(Page(0)->PixelRect.Width(), wide);
    EXPECT_EQ(Page(1)->PixelRect.left, (800 - small) / 2);
}

TEST_F(PageViewTest, HiddenWhiteSpaceCutsPagesAroundTheirContent)
{
    // Ten lines fill the first page and three go to the second, which gives one page cut at both
    // ends and one cut at the top.
    build->Lines(13);
    build->Par(u"header", { .story = stHeadersFooters });
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    MakeRange(
        doc->FirstParOfStory(stHeadersFooters), 0, doc->FirstParOfStory(stHeadersFooters), 7, mark->Range);
    FirstSection().Header = doc->AddMark(std::move(mark));
    PageViewOptions().ShowWhiteSpace = false;
    Layout();
    ASSERT_EQ(Pages(), 2);
    EXPECT_EQ(Page(0)->HeaderArea, nullptr);
    // The band starts at the top margin (720): cut at 620. The full first page ends at 3120 + 100;
    // the document's last page keeps its height below the cut.
    EXPECT_EQ(Page(0)->ViewOffset, 620);
    EXPECT_EQ(Page(0)->PixelRect.Height(), TwipsToPixels(*doc, 3220 - 620));
    EXPECT_EQ(Page(1)->PixelRect.Height(), TwipsToPixels(*doc, 3840 - 620));
    // The content moves up with the cut: 720 - 620 = 100.
    EXPECT_EQ(Page(0)->Children.front()->Rect.top, 100);
}

TEST_F(PageViewTest, WithoutRowsTheFirstVisiblePageIsZero)
{
    // Without a Layout call there are no rows and no page 7, and the queries must still give
    // neutral answers.
    EXPECT_EQ(GetFirstVisiblePage(*doc), 0);
    EXPECT_EQ(GetPageViewRect(*doc, 7), TRect {});
}

TEST_F(PageViewTest, TheWindowsScrollBarsFollowTheArrangement)
{
    for (int i = 0; i < 5; ++i)
        build->Lines(10);
    Layout();
    const TDocLayoutState& st = DocLayout(*doc);
    EXPECT_GT(window->scrollBarUpdates, 0);
    EXPECT_EQ(window->extentX, st.ViewWidth);
    EXPECT_EQ(window->extentY, st.ViewHeight);
    // A page step is nine tenths of the window, 720 by 540 pixels, so that a strip of the old view
    // stays in sight.
    EXPECT_EQ(window->scrollPageX, 800 * 9 / 10);
    EXPECT_EQ(window->scrollPageY, 600 * 9 / 10);
    EXPECT_GT(window->caretUpdates, 0);
}

struct TScrollLimitCase {
    const char* name;
    bool suppressed; // mode flag 7
};

class ScrollLimitTest : public PageViewTest, public ::testing::WithParamInterface<TScrollLimitCase> { };

TEST_P(ScrollLimitTest, AScrollPositionPastTheViewIsBroughtBack)
{
    build->Lines(10);
    Layout();
    // A view shorter than the window makes this negative, which is why the expected position below
    // is never less than 0.
    const int32_t maxY = DocLayout(*doc).ViewHeight - 600;
    doc->ScrollPos[1] = maxY + 5000;
    // The document and the window each hold a scroll position, and both have to be brought back
    // together.
    window->scrollY = maxY + 5000;
    if (GetParam().suppressed)
        doc->PushFlagSet(TModeFlag::NoScrolling);
    ArrangePages(*doc);
    if (GetParam().suppressed) {
        // Pops the flag state pushed above, so the check at the end sees the document's own flags.
        doc->PopFlag();
        EXPECT_EQ(doc->ScrollPos[1], maxY + 5000);
        EXPECT_EQ(window->scrollY, maxY + 5000);
    } else {
        EXPECT_EQ(doc->ScrollPos[1], std::max(0, maxY));
        EXPECT_EQ(window->scrollY, std::max(0, maxY));
    }
    EXPECT_FALSE(doc->Flag(TModeFlag::HoldScreenUpdates)); // held only while the window scrolls
}

INSTANTIATE_TEST_SUITE_P(Flag7, ScrollLimitTest,
    ::testing::Values(TScrollLimitCase { "Scrolls", false }, TScrollLimitCase { "Suppressed", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageViewTest, AWiderViewIsReportedToTheWindow)
{
    build->Lines(3);
    Layout();
    const int before = window->viewWidthChanges;
    window->width = 3000; // two pages fit beside each other now
    ArrangePages(*doc);
    EXPECT_EQ(window->viewWidthChanges, before + 1);
    // Nothing has changed since the last arrangement, so the window must not be told a second
    // time.
    ArrangePages(*doc);
    EXPECT_EQ(window->viewWidthChanges, before + 1);
}

} // namespace
} // namespace vel::test

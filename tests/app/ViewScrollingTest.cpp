// The document window's view as a user moves it (offscreen): at 200 % a horizontal scroll bar
// reaches the page's right edge; the vertical bar of a one-page document scrolls the way its thumb
// goes; the status bar's page follows PgDn and scrolling; the Easy Hand and the Magnifying Glass
// are chosen by their commands and kept until chosen again.
#include "app/DocWindowFixture.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "editing/selection/SelectionQueries.h"
#include "services/settings/ConfigMan.h"
#include "shell/statusbar/StatusCells.h"

#include "commands/handlers/NavigationHandlers.h"
#include "services/CommandIds.h"
#include "ui/widgets/ScrollBarEx.h"

namespace vel {
namespace {

// Three pages of a few lines each.
constexpr const char* kPages = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
\pard\plain\f0\fs24 First page.\par
\pard\pagebb\plain\f0\fs24 Second page.\par
\pard\pagebb\plain\f0\fs24 Third page.\par
})";

constexpr const char* kOnePage = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
\pard\plain\f0\fs24 One short page.\par
})";

class ViewScrollingTest : public test::DocWindowTest {
protected:
    TScrollBarEx* Bar(Qt::Orientation orientation) const
    {
        for (TScrollBarEx* bar : form->findChildren<TScrollBarEx*>())
            if (bar->Orientation() == orientation)
                return bar;
        return nullptr;
    }
    int32_t StatusPage() const { return StatusStateOfDoc(*doc, false).page; }
};

TEST_F(ViewScrollingTest, At200PercentTheHorizontalBarReachesThePagesRightEdge)
{
    OpenText("pages.rtf", kPages);
    const int32_t width100 = GetPageViewRect(*doc, 0).Width();
    form->ApplyZoom(200);
    Settle();
    ASSERT_EQ(doc->Zoom, 200);
    EXPECT_NEAR(GetPageViewRect(*doc, 0).Width(), 2 * width100, 2);
    EXPECT_TRUE(form->Parts().horizontalBar);
    TScrollBarEx* bar = Bar(Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    bar->SetPosition(bar->LastPosition());
    Settle();
    // Scrolled fully right, the page's right edge is in the document area: no line is cut off.
    EXPECT_GE(doc->ScrollPos[0] + form->DocAreaWidth(), GetPageViewRect(*doc, 0).right);
}

// Back at a zoom whose pages fit the window, the view is not left scrolled sideways: the page is
// whole in the window again, whether the view was scrolled right by hand or by the caret.
TEST_F(ViewScrollingTest, BackFrom200PercentThePageIsNotLeftScrolledSideways)
{
    main->resize(1280, 900); // the page fits the window at 100 %
    OpenText("pages.rtf", kPages);
    ASSERT_EQ(doc->ScrollPos[0], 0);
    ASSERT_LE(DocLayout(*doc).ViewWidth, form->DocAreaWidth()) << "the page must fit the window at 100 %";
    Key(Qt::Key_End); // the caret at the right end of the first line anchors the zoom
    form->ApplyZoom(200);
    Settle();
    TScrollBarEx* bar = Bar(Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    bar->SetPosition(bar->LastPosition());
    Settle();
    ASSERT_GT(doc->ScrollPos[0], 0);
    form->ApplyZoom(100);
    Settle();
    EXPECT_EQ(doc->ScrollPos[0], 0) << "view " << DocLayout(*doc).ViewWidth << " area "
                                    << form->DocAreaWidth();
    EXPECT_FALSE(form->Parts().horizontalBar);
    EXPECT_GE(GetPageViewRect(*doc, 0).left, 0);
}

TEST_F(ViewScrollingTest, TheVerticalThumbOfAOnePageDocumentScrollsItsWay)
{
    OpenText("one.rtf", kOnePage);
    form->ApplyZoom(200);
    Settle();
    TScrollBarEx* bar = Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->LastPosition(), 0);
    const int32_t top = doc->ScrollPos[1];
    bar->SetPosition(bar->LastPosition() / 2);
    Settle();
    EXPECT_GT(doc->ScrollPos[1], top);
    EXPECT_EQ(doc->ScrollPos[1], bar->Position());
    bar->SetPosition(0);
    Settle();
    EXPECT_EQ(doc->ScrollPos[1], 0);
}

// The thumb dragged with the mouse scrolls the document; the browse buttons come and go with their
// option and run the browse commands.
TEST_F(ViewScrollingTest, TheThumbDragsTheViewAndTheBrowseButtonsFollowTheirOption)
{
    OpenText("pages.rtf", kPages);
    PaginateToEnd(*doc);
    Settle();
    TScrollBarEx* bar = Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->Layout().Shows(spExtraMiddle)) << "the navigation option is on by default";
    const QPoint grab = bar->PartRect(spThumb).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    QTest::mouseMove(bar, grab + QPoint(0, bar->height()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(0, bar->height()));
    Settle();
    EXPECT_EQ(bar->Position(), bar->LastPosition());
    EXPECT_EQ(doc->ScrollPos[1], bar->Position()) << "the view follows the thumb";
    EXPECT_GT(doc->ScrollPos[1], 0);

    int32_t& flags = GetConfigMan().General().flagsDOn;
    const int32_t saved = flags;
    flags &= ~(1 << 9);
    form->Relayout();
    EXPECT_FALSE(bar->Layout().Shows(spExtraMiddle));
    EXPECT_FALSE(bar->Layout().Shows(spExtraFirst));
    flags = saved;
    form->Relayout();
    EXPECT_TRUE(bar->Layout().Shows(spExtraFirst));
}

TEST_F(ViewScrollingTest, TheStatusBarsPageFollowsPageDownAndScrolling)
{
    OpenText("pages.rtf", kPages);
    PaginateToEnd(*doc);
    EXPECT_EQ(StatusPage(), 1);
    for (int i = 0; i < 8 && doc->Caret.Par == 0; ++i)
        Key(Qt::Key_PageDown);
    ASSERT_GT(doc->Caret.Par, 0);
    // Each paragraph stands on a page of its own.
    EXPECT_EQ(StatusPage(), doc->Caret.Par + 1);
    // Scrolled back to the first page with the caret left behind.
    ScrollTo(*doc, doc->ScrollPos[0], 0);
    Settle();
    EXPECT_EQ(StatusPage(), 1);
}

// 701 picks the Easy Hand (a drag scrolls the view), 703 the Magnifying Glass (a click zooms in by
// 25 %); running the tool's command again goes back to the normal tool.
TEST_F(ViewScrollingTest, TheMouseToolsComeFromTheirCommands)
{
    OpenText("pages.rtf", kPages);
    const auto tool = [] { return DocToolState(GetConfigMan(), false)[4] & 0x7F; };
    RunCommand(cmEasyHand);
    EXPECT_EQ(tool(), 1);
    const QPoint from(300, 400);
    const int32_t top = doc->ScrollPos[1];
    QTest::mousePress(&form->View(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&form->View(), from - QPoint(0, 100));
    QTest::mouseRelease(&form->View(), Qt::LeftButton, {}, from - QPoint(0, 100));
    // The page follows the hand up: the view scrolls down.
    EXPECT_EQ(doc->ScrollPos[1], top + 100);
    EXPECT_FALSE(HasSelection(*doc));
    RunCommand(cmEasyHand);
    EXPECT_EQ(tool(), 0);

    RunCommand(cmMagnifyingGlass);
    EXPECT_EQ(tool(), 3);
    const int32_t zoom = doc->Zoom;
    QTest::mouseClick(&form->View(), Qt::LeftButton, {}, from);
    EXPECT_EQ(doc->Zoom, zoom + 25);
    // The tool stays for the next click.
    EXPECT_EQ(tool(), 3);
    RunCommand(cmMagnifyingGlass);
    EXPECT_EQ(tool(), 0);
}

} // namespace
} // namespace vel

#include "document/layout/pages/PageFixture.h"

#include "document/layout/boxes/AnchorIcon.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"

namespace vel::test {
namespace {

class AnchorIconTest : public PageTest {
protected:
    // A floating shape anchored at the start of the paragraph, placed at `rect` (page twips).
    TShape* Anchor(TPar& par, const TRect& rect) { return &build->AnchorShape(par, rect, wkNone); }
    void TearDown() override
    {
        DocLayout(*doc).DragAnchorPar = -1;
        PageTest::TearDown();
    }
};

TEST_F(AnchorIconTest, TheIconStandsLeftOfTheAnchorParagraphsFirstLine)
{
    build->Lines(2);
    TPar& par = build->Par(u"anchor here");
    par.Format.Set(ppLeftIndent, 600);
    TShape* shape = Anchor(par, { 4000, 2400, 5000, 3000 });
    Layout();
    ASSERT_TRUE(Page(0)->HasShape(shape)) << DumpLayout(*doc);
    doc->SelectedShapes = { shape->Handle() };
    ASSERT_TRUE(PlaceShapeAnchorIcon(*Page(0)));
    const TRect icon = DocLayout(*doc).AnchorIconRect;
    const TRect page = Page(0)->PixelRect;
    EXPECT_EQ(icon.Width(), kAnchorIconWidth);
    EXPECT_EQ(icon.Height(), kAnchorIconHeight);
    // The text starts at the margin and indent of 600 twips each (80 pixels); the icon stands 8/3 of
    // its width before it.
    EXPECT_EQ(icon.left - page.left, 80 - kAnchorIconWidth * 8 / 3);
    EXPECT_EQ(icon.top - page.top, TwipsToPixels(*doc, PageTopOfLine(1, 0)));
}

TEST_F(AnchorIconTest, TheIconStaysOnThePageAndClearOfShapes)
{
    TPar& par = build->Par(u"anchor here");
    par.Format.Set(ppLeftIndent, -600); // the text starts at the page edge
    // A shape right where the icon would go.
    TShape* shape = Anchor(par, { 0, 600, 900, 1200 });
    Layout();
    doc->SelectedShapes = { shape->Handle() };
    ASSERT_TRUE(PlaceShapeAnchorIcon(*Page(0)));
    const TRect icon = DocLayout(*doc).AnchorIconRect;
    // Kept a third of its width inside the page's left edge, also after giving way to the shape.
    EXPECT_EQ(icon.left - Page(0)->PixelRect.left, kAnchorIconWidth / 3);
}

struct TNoIconCase {
    const char* name;
    int what; // 0 nothing selected, 1 shapes of two paragraphs, 2 header edited on another page
};

class NoAnchorIconTest : public AnchorIconTest, public ::testing::WithParamInterface<TNoIconCase> { };

TEST_P(NoAnchorIconTest, NoIconIsShown)
{
    TPar& a = build->Par(u"first");
    TPar& b = build->Par(u"second");
    TShape* one = Anchor(a, { 3000, 720, 4000, 1000 });
    TShape* two = Anchor(b, { 3000, 1200, 4000, 1500 });
    Layout();
    switch (GetParam().what) {
    case 1:
        doc->SelectedShapes = { one->Handle(), two->Handle() };
        break;
    case 2:
        doc->SelectedShapes = { one->Handle() };
        doc->EditedHeaderFooter = doc->AddMark(std::make_unique<TField>(uint8_t(mkHeaderFooter)));
        doc->EditedHeaderFooterPage = 3;
        break;
    default:
        break;
    }
    EXPECT_FALSE(PlaceShapeAnchorIcon(*Page(0)));
    doc->EditedHeaderFooter = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoAnchorIconTest,
    ::testing::Values(TNoIconCase { "NothingSelected", 0 }, TNoIconCase { "AnchorsDiffer", 1 },
        TNoIconCase { "HeaderEditedElsewhere", 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnchorIconTest, WhileDraggingTheIconFollowsTheParagraphUnderTheDrag)
{
    build->Par(u"first");
    build->Par(u"second");
    Layout();
    DocLayout(*doc).DragAnchorPar = 1;
    ASSERT_TRUE(PlaceShapeAnchorIcon(*Page(0)));
    EXPECT_EQ(DocLayout(*doc).AnchorIconRect.top - Page(0)->PixelRect.top,
        TwipsToPixels(*doc, PageTopOfLine(1, 0)));
}

} // namespace
} // namespace vel::test

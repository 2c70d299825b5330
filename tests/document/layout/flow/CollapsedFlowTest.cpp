/*
 * Checks how pagination treats paragraphs that the view reports as collapsed: they get no place on
 * a page, the text after them moves up, and pagination still completes. A fake view stands in as
 * the Paint service and answers from gBlocks, which the tests fill before calling Layout.
 * Paragraph indices count from 0 over the document, and both ends of a block are hidden.
 */
#include "document/layout/pages/PageFixture.h"

#include "document/interfaces/ViewServices.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "services/EngineServices.h"

#include <utility>
#include <vector>

namespace vel::test {
namespace {

// Collapsed blocks as the view would report them: pairs of first and last hidden paragraph.
std::vector<std::pair<int32_t, int32_t>> gBlocks;

class TFakeCollapsedView final : public IPaintService {
public:
    void Repaint(TDoc&) override { }
    int32_t CollapsedBlockCount(TDoc&) override { return int32_t(gBlocks.size()); }
    void FindCollapsedRange(TDoc&, int32_t par, int32_t& first, int32_t& last) override
    {
        // A result of -1 for both ends means that the paragraph is in no block.
        first = last = -1;
        for (const auto& [a, b] : gBlocks)
            if (par >= a && par <= b) {
                first = a;
                last = b;
            }
    }
    bool IsInCollapsedNote(TDoc&, int32_t) override { return false; }
    void DocumentFreed(const TDoc&) override { }
};

class CollapsedFlowTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Starts from a copy of the installed services and replaces only Paint, so layout keeps
        // the others it needs.
        TEngineServices services = InstalledEngineServices();
        services.Paint = &view_;
        scope_ = std::make_unique<TEngineServicesScope>(services);
    }
    void TearDown() override
    {
        // The scope ends before the base fixture is torn down and while view_, which it refers to,
        // still exists. gBlocks is global and would otherwise carry over into the next test.
        scope_.reset();
        gBlocks.clear();
        PageTest::TearDown();
    }
    // True if at least one line of the paragraph is in a box. A paragraph without lines counts as
    // not placed.
    bool Placed(int32_t par) const
    {
        for (const TLine* l : doc->ParAt(par)->Lines)
            if (l->Box)
                return true;
        return false;
    }
    TFakeCollapsedView view_;
    std::unique_ptr<TEngineServicesScope> scope_;
};

TEST_F(CollapsedFlowTest, TheTextAfterTheHiddenBlockFollowsTheHeading)
{
    build->Par(u"Heading");
    // Twelve hidden lines, more than the ten that fit on a page, so the single page expected below
    // shows that they take no room.
    build->Lines(6);
    build->Lines(6);
    build->Par(u"After");
    gBlocks = { { 1, 2 } };
    Layout();
    EXPECT_EQ(Pages(), 1) << DumpLayout(*doc);
    EXPECT_FALSE(Placed(1));
    EXPECT_FALSE(Placed(2));
    ASSERT_TRUE(Placed(3));
    // One line height of 240 below the heading, as if the paragraphs between did not exist.
    EXPECT_EQ(PageTopOfLine(3, 0), PageTopOfLine(0, 0) + 240);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

TEST_F(CollapsedFlowTest, AHiddenLastParagraphStillEndsPagination)
{
    build->Par(u"Heading");
    build->Lines(3);
    // The hidden block reaches the end of the document, so no visible paragraph follows that could
    // mark the main text as done.
    build->Lines(30);
    gBlocks = { { 1, 2 } };
    Layout();
    EXPECT_EQ(Pages(), 1) << DumpLayout(*doc);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
    EXPECT_TRUE(IsMainTextDone(*doc));
}

TEST_F(CollapsedFlowTest, APageBreakAfterAHiddenBlockIsNotTaken)
{
    build->Par(u"Heading");
    build->Lines(2);
    TPar& after = build->Par(u"After");
    after.Format.Set(ppPageBreakBefore, 1);
    build->Par(u"Shown");
    gBlocks = { { 1, 1 } };
    Layout();
    EXPECT_EQ(PageOfLine(2, 0), 0) << DumpLayout(*doc);
}

TEST_F(CollapsedFlowTest, AShapeAnchoredInAHiddenParagraphLetsPaginationFinish)
{
    build->Par(u"Heading");
    TPar& hidden = build->Par(u"hidden text");
    auto shape = std::make_unique<TShape>(doc.get());
    shape->AnchorPar = &hidden;
    shape->AnchorOffset = 0;
    shape->Props.WrapKind = wkSquare;
    shape->PageRect = { 600, 720, 3000, 1680 };
    doc->AddShape(std::move(shape));
    // The shape is attached by hand here, so the paragraph's anchor flag has to be set by hand
    // too.
    hidden.Flags |= pfHasShapeAnchors;
    build->Lines(25);
    gBlocks = { { 1, 1 } };
    Layout();
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
    // The heading and 25 lines make 26, which need three pages of ten. The hidden paragraph adds
    // nothing, and its shape appears on none of them.
    EXPECT_EQ(Pages(), 3) << DumpLayout(*doc);
    for (int32_t i = 0; i < Pages(); ++i)
        EXPECT_TRUE(Page(i)->Shapes.empty());
}

} // namespace
} // namespace vel::test

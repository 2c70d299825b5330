#include "document/layout/pages/PageFixture.h"

#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapeProps.h"

namespace vel::test {
namespace {

using ShapeWrapTest = PageTest;

TEST_F(ShapeWrapTest, TextFlowsBesideAFloatingShapeAfterTheRestart)
{
    std::u16string words;
    for (int i = 0; i < 60; ++i)
        words += u"abcd ";
    TPar& par = build->Par(words);
    TShape* raw = &build->AnchorShape(
        par, { 600, 720, 3000, 1680 }, wkSquare); // the left half of the first four lines
    Layout();
    ASSERT_EQ(Page(0)->Shapes.size(), 1u);
    EXPECT_EQ(Page(0)->Shapes.front().Shape, raw);
    EXPECT_EQ(raw->Rect, (TRect { 600, 720, 3000, 1680 }));
    // Beside the shape a line is at most (6000 - 600 - 3000) / 120 = 20 characters wide; below it
    // nine words of five fit.
    const TLine& first = *par.Lines.front();
    EXPECT_LE(first.CharCount, 20);
    EXPECT_EQ(first.Top, 0);
    int32_t belowShape = -1;
    for (const TLine* l : par.Lines)
        if (l->Top >= 960 && belowShape < 0)
            belowShape = l->CharCount;
    EXPECT_EQ(belowShape, 45);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

TEST_F(ShapeWrapTest, RestartOnALaterPageKeepsTheLinesOfEarlierPages)
{
    TPar& split = build->Lines(12); // ten lines on the first page, two on the second
    TPar& par = build->Par(u"anchor");
    build->AnchorShape(par, { 600, 2400, 3000, 3000 }, wkSquare);
    Layout();
    ASSERT_EQ(Pages(), 2);
    for (size_t i = 0; i < split.Lines.size(); ++i)
        EXPECT_NE(split.Lines[i]->Box, nullptr) << "line " << i;
    EXPECT_EQ(PageOfLine(0, 0), 0);
    EXPECT_EQ(PageOfLine(0, 11), 1);
    EXPECT_EQ(Page(1)->Shapes.size(), 1u);
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

TEST_F(ShapeWrapTest, ShapeAnchoredInAHeaderDoesNotHoldUpPagination)
{
    for (int i = 0; i < 3; ++i)
        build->Lines(10);
    TPar& header = build->Par(u"header", { .story = stHeadersFooters });
    TField* anchor = doc->AddMark(std::make_unique<TField>(uint8_t(mkShapeAnchor)));
    header.Content.Clear();
    header.CharCount = 0;
    header.AppendCode(pcMarkStart, anchor->Handle());
    header.AppendCode(pcMarkEnd, anchor->Handle());
    header.AppendText(u"header");
    header.AppendCode(pcSpecialChar, scParEnd);
    header.ContentChanged();
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    MakeRange(h, 0, h, header.CharCount, mark->Range);
    FirstSection().Header = doc->AddMark(std::move(mark));
    auto shape = std::make_unique<TShape>(doc.get());
    shape->AnchorPar = &header;
    shape->Props.WrapKind = wkSquare;
    shape->PageRect = { 600, 720, 3000, 1680 };
    doc->Shapes.push_back(std::move(shape));
    Layout();
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
    // The body's first lines on every page run beside the header's shape (it reaches below the top
    // margin), so the thirty lines take more than three pages.
    EXPECT_GT(Pages(), 3);
    for (int32_t i = 0; i < Pages(); ++i)
        EXPECT_EQ(Page(i)->ShapeRects.size(), 1u) << "page " << i;
}

} // namespace
} // namespace vel::test

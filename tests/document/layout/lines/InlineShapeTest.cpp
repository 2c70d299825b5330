#include "document/layout/lines/LayoutFixture.h"

#include "document/layout/lines/InlineObjects.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"

namespace vel::test {
namespace {

// A paragraph "ab", an inline shape, "cd", formatted 6000 twips wide with the fixed test face (a
// letter is 128 layout units, a line of text 240 twips high).
struct TInlineCase {
    const char* name;
    int32_t naturalWidth, naturalHeight, scaleX, scaleY;
    bool fitToPage;
    int32_t ruleWidthPermille; // 0: not a rule
    int32_t objectUnits; // the object's width in layout units
    int32_t minLineHeight; // twips
    int32_t fitScale; // FitScale afterwards, -1 to skip
    bool ownLine;
};

class InlineShapeTest : public LayoutTest, public ::testing::WithParamInterface<TInlineCase> {
protected:
    TPar& ParWithShape(THandle handle)
    {
        TPar& par = build->Replace(0, u"ab");
        par.Content.SetSize(par.Content.Size() - kCodeEntrySize); // the paragraph end
        par.CharCount -= 1;
        par.AppendCode(pcShape, handle);
        par.AppendText(u"cd");
        par.AppendCode(pcSpecialChar, scParEnd);
        par.ContentChanged();
        return par;
    }
};

TEST_P(InlineShapeTest, TheShapeIsMeasuredThroughItsHandle)
{
    const TInlineCase& c = GetParam();
    auto owned = std::make_unique<TShape>(doc.get());
    owned->Props.NaturalWidth = c.naturalWidth;
    owned->Props.NaturalHeight = c.naturalHeight;
    owned->Props.ScaleX = c.scaleX;
    owned->Props.ScaleY = c.scaleY;
    owned->Props.FitToPage = c.fitToPage ? 1 : 0;
    if (c.ruleWidthPermille)
        owned->Props.SetProp(spPctHR, c.ruleWidthPermille);
    TShape* shape = doc->AddShape(std::move(owned));
    TPar& par = ParWithShape(shape->Handle());
    FormatPar(par, 0, 6000);
    // An object sized to the page or a rule stands on a line of its own.
    ASSERT_EQ(par.Lines.size(), size_t(c.ownLine ? 3 : 1));
    const TLine& line = *par.Lines[c.ownLine ? 1 : 0];
    const int32_t k = 2 - line.FirstChar;
    EXPECT_EQ(line.Pos(k + 1) - line.Pos(k), c.objectUnits);
    EXPECT_EQ(par.Lines.front()->Pos(2) - par.Lines.front()->Pos(0), 256); // "ab"
    EXPECT_GE(line.Height, c.minLineHeight);
    if (c.fitScale >= 0) {
        EXPECT_EQ(shape->Props.FitScale, c.fitScale);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, InlineShapeTest,
    ::testing::Values(TInlineCase { "NaturalSize", 1440, 720, 100, 100, false, 0, 1536, 720, -1, false },
        TInlineCase { "ScaledDown", 1440, 1440, 50, 25, false, 0, 768, 360, -1, false },
        // One scale for both sides: the width limits it to 50 %.
        TInlineCase { "FittedToThePage", 12000, 12000, 100, 100, true, 0, 6400, 6000, 50, true },
        // Half the line's free width of 6000 twips, 130 twips high (30 + 100).
        TInlineCase { "HalfWidthRule", 0, 0, 100, 100, false, 500, 3200, 130, -1, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InlineShapeTest, AStaleHandleMeasuresNothing)
{
    auto owned = std::make_unique<TShape>(doc.get());
    owned->Props.NaturalWidth = 1440;
    owned->Props.NaturalHeight = 1440;
    const THandle handle = doc->AddShape(std::move(owned))->Handle();
    doc->Shapes.clear(); // the shape is gone; its handle stays in the text
    TPar& par = ParWithShape(handle);
    FormatPar(par, 0, 6000);
    const TLine& line = *par.Lines.front();
    EXPECT_EQ(line.Pos(3) - line.Pos(2), 0);
    EXPECT_EQ(line.Height, 240);
}

TEST_F(InlineShapeTest, PageSizedObjectsInHeadersTakeAtMostAThirdOfThePage)
{
    TPar* header = doc->AppendPar(stHeadersFooters, doc->NewPar());
    const TPageParams& p = doc->Sections.front()->PageSetup;
    EXPECT_EQ(PageSizedObjectHeight(*doc, 0), p.PageHeight - p.TopMargin - p.BottomMargin);
    EXPECT_EQ(PageSizedObjectHeight(*doc, header->GetIndex()),
        (p.PageHeight - p.HeaderDistance - p.FooterDistance) / 3);
}

} // namespace
} // namespace vel::test

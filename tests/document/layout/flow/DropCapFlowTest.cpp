#include "document/layout/pages/PageFixture.h"

#include "document/fields/DropCapSettings.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"

namespace vel::test {
namespace {

using DropCapFlowTest = PageTest;

TEST_F(DropCapFlowTest, TextWrapsBesideTheDropCapBox)
{
    std::u16string words;
    for (int i = 0; i < 40; ++i)
        words += u"abcd ";
    TPar& par = build->Par(u"D" + words);
    auto mark = std::make_unique<TField>(uint8_t(mkDropCap));
    auto settings = std::make_unique<TDropCapSettings>();
    settings->Values[1] = -720; // three lines high
    mark->OwnedData = std::move(settings);
    TField* cap = doc->AddMark(std::move(mark));
    MakeRange(0, 0, 0, 1, cap->Range);
    // The drop-cap marks go around the first letter.
    TMemory rest;
    const size_t head = kCodeEntrySize + 2; // the size entry and "D"
    rest.Append(par.Content.Data() + head, par.Content.Size() - head);
    par.Content.SetSize(kCodeEntrySize);
    par.AppendCode(pcMarkStart, cap->Handle());
    par.AppendText(u"D");
    par.AppendCode(pcMarkEnd, cap->Handle());
    par.Content.Append(rest.Data(), rest.Size());
    par.RecountChars();
    par.ContentChanged();
    build->Par(u"next");
    Layout();
    ASSERT_GE(par.Lines.size(), 2u);
    const TLine& capLine = *par.Lines.front();
    ASSERT_NE(capLine.Box, nullptr) << DumpLayout(*doc);
    EXPECT_TRUE(capLine.Box->Flags & bfDropCap);
    EXPECT_EQ(capLine.Box->Height(), 720);
    EXPECT_EQ(capLine.Box->Parent, par.Lines[1]->Box);
    // Beside the drop cap the lines are narrower than the nine words of a free line.
    EXPECT_LT(par.Lines[1]->CharCount, 45) << DumpLayout(*doc);
    int32_t below = -1;
    for (const TLine* l : par.Lines)
        if (l->Box && !(l->Flags & lfDropCap) && l->Top >= 720 && below < 0)
            below = l->CharCount;
    EXPECT_EQ(below, 45) << DumpLayout(*doc);
    EXPECT_GE(PageTopOfLine(1, 0), 720 + 720);
}

// A paragraph whose "D" is a three-line drop cap of the given type and distance from the text.
struct TDropCapCase {
    const char* name;
    int32_t type; // 1 in the text, 2 in the margin
    int32_t distance; // twips
    int32_t leftIndent;
};

class DropCapDistanceTest : public PageTest, public ::testing::WithParamInterface<TDropCapCase> {
protected:
    TPar& AddDropCap(int32_t type, int32_t distance)
    {
        std::u16string words;
        for (int i = 0; i < 40; ++i)
            words += u"abcd ";
        TPar& par = build->Par(u"D" + words);
        auto mark = std::make_unique<TField>(uint8_t(mkDropCap));
        auto settings = std::make_unique<TDropCapSettings>();
        settings->Values[0] = int32_t(uint32_t(type) | (3u << 8) | (uint32_t(uint16_t(distance)) << 16));
        settings->Values[1] = -720;
        mark->OwnedData = std::move(settings);
        TField* cap = doc->AddMark(std::move(mark));
        MakeRange(par.GetIndex(), 0, par.GetIndex(), 1, cap->Range);
        TMemory rest;
        const size_t head = kCodeEntrySize + 2;
        rest.Append(par.Content.Data() + head, par.Content.Size() - head);
        par.Content.SetSize(kCodeEntrySize);
        par.AppendCode(pcMarkStart, cap->Handle());
        par.AppendText(u"D");
        par.AppendCode(pcMarkEnd, cap->Handle());
        par.Content.Append(rest.Data(), rest.Size());
        par.RecountChars();
        par.ContentChanged();
        return par;
    }
};

TEST_P(DropCapDistanceTest, TheDropCapBoxKeepsItsDistanceFromTheText)
{
    const TDropCapCase& c = GetParam();
    TPar& par = AddDropCap(c.type, c.distance);
    par.Format.Set(ppLeftIndent, c.leftIndent);
    Layout();
    const TLine& capLine = *par.Lines.front();
    ASSERT_NE(capLine.Box, nullptr) << DumpLayout(*doc);
    const TBox& dc = *capLine.Box;
    const TBox& textBox = *dc.Parent;
    const int32_t letter = 120; // "D" at 12 points in the test face
    EXPECT_EQ(dc.Width(), letter + c.distance + 280);
    const int32_t textLeft = textBox.Inset.left + c.leftIndent;
    if (c.type == 2) {
        // In the margin: the letter ends the distance left of the text (the box's right edge is the
        // text's left edge), and the text keeps its full width.
        EXPECT_EQ(dc.Rect.right, textLeft) << DumpLayout(*doc);
        EXPECT_EQ(par.Lines[1]->CharCount, (textBox.InnerWidth() - c.leftIndent) / 120);
    } else {
        EXPECT_EQ(dc.Rect.left, textLeft - 280);
        // The first line beside it starts after the letter and the distance.
        const int32_t startTwips = LayoutUnitsToTwips(par.Lines[1]->Pos(0));
        EXPECT_GE(startTwips, c.leftIndent + letter + c.distance) << DumpLayout(*doc);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DropCapDistanceTest,
    ::testing::Values(TDropCapCase { "InTextNoDistance", 1, 0, 0 },
        TDropCapCase { "InTextWithDistance", 1, 360, 0 }, TDropCapCase { "InTextIndented", 1, 240, 600 },
        TDropCapCase { "InTheMargin", 2, 240, 1200 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test

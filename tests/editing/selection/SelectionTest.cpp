// The selection: kept normalised and adjusted to tables, cleared of what collapsed headings hide, the
// formats it has in common, the typing format at marks, and the repaint of exactly what changed.
#include "editing/EditTestSupport.h"

#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/SelectionLayers.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/EditState.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/graphics/ServiceBitmap.h"
#include "support/DocBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vel {
namespace {

using test::TDocBuilder;

std::vector<TTextRange> Ranges(const TCompoundFragment& f)
{
    std::vector<TTextRange> out;
    for (int32_t i = 0; i < f.Count(); ++i)
        out.push_back(f[i]);
    return out;
}

TTextRange R(int32_t sp, int32_t so, int32_t ep, int32_t eo)
{
    return { { sp, so, 0, 0 }, { ep, eo, 0, 0 } };
}

std::string Show(const std::vector<TTextRange>& ranges)
{
    std::string out;
    for (const TTextRange& r : ranges)
        out += "(" + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + "-"
            + std::to_string(r.End.Par) + "," + std::to_string(r.End.Offset) + ")";
    return out;
}

class SelectionTest : public test::EditTest {
protected:
    // "Intro", a table of two rows of four cells (a-d, e-h; paragraphs 1-4 and 6-9, row ends 5 and
    // 10), "Outro", "End".
    void BuildTable()
    {
        TDocBuilder build(*doc);
        build.Par(u"Intro");
        for (const char16_t* cell : { u"a", u"b", u"c", u"d" })
            build.Cell(cell);
        build.RowEnd(4);
        for (const char16_t* cell : { u"e", u"f", u"g", u"h" })
            build.Cell(cell);
        build.RowEnd(4);
        build.Par(u"Outro");
        build.Par(u"End");
    }
};

struct TSelectCase {
    const char* name;
    TTextRange range;
    const char* expected;
};

class SetSelectionTest : public SelectionTest, public ::testing::WithParamInterface<TSelectCase> { };

TEST_P(SetSelectionTest, RangeBecomesWhatTheSelectionKeeps)
{
    BuildTable();
    const TSelectCase& c = GetParam();
    SelectRange(*doc, c.range, 0);
    EXPECT_EQ(Show(Ranges(*doc->Selection)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SetSelectionTest,
    ::testing::Values(
        // After a paragraph mark up to the next paragraph's start: nothing is selected.
        TSelectCase { "EndOfParagraphToNextStart", R(11, 6, 12, 0), "(0,0-0,0)" },
        // From cell a to cell g (two columns right, next row): the six cells a-c and e-g, not the
        // cell d and the row end between them (the cells of one row that follow each other make one
        // range).
        TSelectCase { "CellBlock", R(1, 0, 8, 1), "(1,0-3,2)(6,0-8,2)" },
        TSelectCase { "CellColumn", R(2, 0, 7, 1), "(2,0-2,2)(7,0-7,2)" },
        // From inside the table into the text below: whole rows and the text.
        TSelectCase { "TableIntoText", R(2, 1, 11, 2), "(1,0-11,2)" },
        TSelectCase { "Backwards", R(11, 4, 11, 1), "(11,1-11,4)" },
        TSelectCase { "OutsideTheText", R(40, 0, 41, 3), "(0,0-0,0)" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, AddedRangesJoinTheBaseUntilAPlainSelection)
{
    BuildTable();
    SelectRange(*doc, R(11, 0, 11, 2), 0);
    SaveSelectionAsBase(*doc);
    SelectRange(*doc, R(12, 1, 12, 2), ssAddRange);
    EXPECT_EQ(Show(Ranges(*doc->Selection)), "(11,0-11,2)(12,1-12,2)");
    SelectRange(*doc, R(0, 1, 0, 2), 0);
    EXPECT_EQ(Show(Ranges(*doc->Selection)), "(0,1-0,2)");
}

TEST_F(SelectionTest, InvertingNothingSelectsTheWholeStory)
{
    test::BuildMarked(*doc, u"One\nTw[|]o\n");
    InvertSelection(*doc);
    EXPECT_EQ(Show(Ranges(*doc->Selection)), "(0,0-1,4)");
}

// A collapsed heading selected as a whole paragraph: the highlight stays on the heading, the text
// that commands copy or remove takes the hidden body in.
TEST_F(SelectionTest, CollapsedBodyIsLeftOutOfTheHighlightButNotOfTheCopy)
{
    TDocBuilder build(*doc);
    TPar* heading = &build.Par(u"Heading");
    heading->Format.Set(ppOutlineLevel, 0);
    heading->Format.Set(ppCollapsed, 1);
    build.Par(u"Body one");
    build.Par(u"Body two");
    build.Par(u"Next").Format.Set(ppOutlineLevel, 0);
    doc->SetFlag(TModeFlag::CollapsedRangesStale, true);
    SelectRange(*doc, R(0, 0, 0, 8), 0);
    EXPECT_EQ(Show(Ranges(*doc->Selection)), "(0,0-0,8)");
    EXPECT_EQ(Show(Ranges(*EditState(*doc).SelectionWithCollapsed)), "(0,0-2,9)");
}

TEST_F(SelectionTest, CommonFormatsUnsetWhatDiffers)
{
    TDocBuilder build(*doc);
    TPar* first = &build.Par(u"");
    first->Content.Clear();
    first->CharCount = 0;
    first->AppendText(u"plain ");
    first->AppendCode(csBold, 1);
    first->AppendText(u"bold");
    first->AppendCode(pcSpecialChar, scParEnd);
    build.Par(u"second").Format.Set(ppLeftIndent, 720);
    SelectRange(*doc, R(0, 6, 0, 10), 0);
    EXPECT_EQ(EditState(*doc).SelCharFormat[csBold], 1);
    SelectRange(*doc, R(0, 2, 0, 8), 0);
    EXPECT_EQ(EditState(*doc).SelCharFormat[csBold], kUnset32);
    EXPECT_EQ(EditState(*doc).SelParFormat.Get(ppLeftIndent), 0);
    SelectRange(*doc, R(0, 2, 1, 3), 0);
    EXPECT_EQ(EditState(*doc).SelParFormat.Get(ppLeftIndent), kUnset32);
    EXPECT_EQ(EditState(*doc).SelCharFormat[csItalic], 0);
}

// Typing at the end of a hyperlink does not continue its colour and underline.
TEST_F(SelectionTest, TypingFormatAfterAHyperlinkLosesItsLook)
{
    TDocBuilder build(*doc);
    TPar* par = &build.Par(u"");
    TField* link = doc->AddMark(NewField(ftHyperlink));
    par->Content.Clear();
    par->CharCount = 0;
    par->AppendText(u"see ");
    par->AppendCode(pcMarkStart, link->Handle());
    par->AppendCode(csColor, 0xFF0000);
    par->AppendCode(csUnderline, 1);
    par->AppendText(u"link");
    par->AppendCode(csColor, uint32_t(kAutoColor));
    par->AppendCode(csUnderline, 0);
    par->AppendCode(pcMarkEnd, link->Handle());
    par->AppendText(u".");
    par->AppendCode(pcSpecialChar, scParEnd);
    par->Analyze();
    SelectRange(*doc, R(0, 4, 0, 8), 0);
    EXPECT_EQ(EditState(*doc).SelCharFormat[csUnderline], 1);
    doc->Caret = { 0, 8, 0, 0 };
    Deselect(*doc, 0);
    UpdateTypingFormat(*doc, doc->Caret, 0);
    const TCharFormat& typing = EditState(*doc).TypingFormat;
    EXPECT_EQ(typing[csUnderline], 0);
    EXPECT_EQ(typing[csColor], DefaultCharFormat()[csColor]);
    // Read as stored, the character before keeps the link's look.
    doc->PushFlagSet(TModeFlag::FormatsAsStored);
    EXPECT_EQ(GetCharAttr(*doc, 0, 8, csUnderline), 1);
    doc->PopFlag();
}

class SelectionPaintTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ServiceBitmap()->RecreateDib();
        test::BuildMarked(*doc, u"The first line of text.\nA second line.\n");
        PaginateToEnd(*doc);
    }
};

// Extending a selection repaints the lines of the part that changed only.
TEST_F(SelectionPaintTest, ExtendingRepaintsOnlyWhatChanged)
{
    SelectRange(*doc, R(0, 0, 0, 3), 0);
    Window().partialPaints.clear();
    SelectRange(*doc, R(0, 0, 0, 9), 0);
    ASSERT_EQ(Window().partialPaints.size(), 1u);
    EXPECT_EQ(Show(Window().partialPaints[0]), "(0,3-0,9)");
    SelectRange(*doc, R(0, 4, 0, 9), 0);
    EXPECT_EQ(Show(Window().partialPaints.back()), "(0,0-0,4)");
}

// The secondary range list is highlighted as its own layer, swapped in and out around each line.
TEST_F(SelectionPaintTest, SecondaryRangesArePaintedAsTheirOwnLayer)
{
    TDocPaintState& state = DocPaintState(*doc);
    EXPECT_FALSE(BeginSelectionLayer(*doc, 1));
    state.SecondaryRanges.SetRange(R(1, 0, 1, 6));
    ASSERT_TRUE(BeginSelectionLayer(*doc, 1));
    SwapSelectionLayer(*doc, 1);
    EXPECT_EQ(Show(Ranges(*doc->Selection)), "(1,0-1,6)");
    EXPECT_EQ(state.ActiveLayer, 1);
    SwapSelectionLayer(*doc, 1);
    EXPECT_EQ(state.ActiveLayer, 0);
    EXPECT_TRUE(IsFragmentEmpty(doc->Selection.get()));

    auto pixels = [] {
        TBitmap& bitmap = ServiceBitmap()->Bitmap();
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            all.insert(all.end(), bitmap.Row(y), bitmap.Row(y) + bitmap.Width());
        return all;
    };
    PaintDoc(*doc);
    const std::vector<uint32_t> withLayer = pixels();
    state.SecondaryRanges.SetRange(TTextRange {});
    PaintDoc(*doc);
    EXPECT_NE(withLayer, pixels());
}

} // namespace
} // namespace vel

/*
 * Checks which neighbouring paragraphs join into one border or shading group. The parameterised
 * test varies only the indents of three bordered paragraphs and asks for the group around the
 * middle one; the other test leaves indents alone and varies shading, borders and table cells.
 * Both set formats directly on paragraphs from the builder, then compare the inclusive first and
 * last indices that the lookup writes back.
 */
#include "document/layout/pages/PageFixture.h"

#include "document/layout/flow/ParGroups.h"
#include "document/model/ParContent.h"

namespace vel::test {
namespace {

struct TIndents {
    int32_t left, right, first;
};

struct TGroupCase {
    const char* name;
    std::vector<TIndents> pars; // the paragraphs around the middle one (index 1)
    int32_t first, last; // the border group of paragraph 1
};

class BorderGroupTest : public PageTest, public ::testing::WithParamInterface<TGroupCase> { };

TEST_P(BorderGroupTest, GroupOfTheMiddleParagraph)
{
    for (const TIndents& in : GetParam().pars) {
        TPar& p = build->Par(u"text");
        p.Format.Set(ppBorders, 1);
        p.Format.Set(ppLeftIndent, in.left);
        p.Format.Set(ppRightIndent, in.right);
        p.Format.Set(ppFirstIndent, in.first);
    }
    // Neither start value is a valid index, so a lookup that writes nothing fails the test.
    int32_t first = -1, last = -1;
    GetBorderGroup(*doc, 1, first, last);
    EXPECT_EQ(first, GetParam().first);
    EXPECT_EQ(last, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Cases, BorderGroupTest,
    ::testing::Values(TGroupCase { "EqualIndents", { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } }, 0, 2 },
        TGroupCase { "OtherRightIndentInTheMiddle", { { 0, 0, 0 }, { 0, 500, 0 }, { 0, 0, 0 } }, 1, 1 },
        TGroupCase { "IndentsThreeApart", { { 0, 0, 0 }, { 3, 0, 0 }, { 0, 0, 0 } }, 0, 2 },
        TGroupCase { "FirstIndentsBothPositive", { { 0, 0, 0 }, { 0, 0, 360 }, { 0, 0, 0 } }, 0, 2 },
        TGroupCase { "HangingAgainstNone", { { 0, 0, -360 }, { 0, 0, 0 }, { 0, 0, 0 } }, 1, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

using ParGroupTest = PageTest;

TEST_F(ParGroupTest, GroupsStopAtBordersShadingAndCells)
{
    for (int i = 0; i < 3; ++i) {
        TPar& p = build->Par(u"text");
        p.Format.Set(ppBorders, 1);
        p.Format.Set(ppShading, i == 2 ? -1 : 0xFF);
    }
    build->Par(u"plain");
    int32_t first = -1, last = -1;
    GetShadingGroup(*doc, 0, first, last);
    EXPECT_EQ(last, 1); // the third paragraph has no shading although its border matches
    GetBorderGroup(*doc, 0, first, last);
    EXPECT_EQ(last, 2); // the fourth has no border
    // Bordered paragraphs of neighbouring cells do not join.
    for (int cell = 0; cell < 2; ++cell) {
        TPar& p = build->Par(u"cell");
        p.Format.Set(ppInTable, 1);
        p.Format.Set(ppBorders, 1);
        // Takes off the paragraph end code and its character, so that the cell end appended next
        // is the paragraph's terminator and the count stays right.
        p.Content.SetSize(p.Content.Size() - kCodeEntrySize);
        p.CharCount -= 1;
        p.AppendCode(pcCellEnd, 0);
    }
    doc->ResetTableCaches();
    // Index 4 is the first cell: three bordered paragraphs and the plain one come before it.
    GetBorderGroup(*doc, 4, first, last);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
}

} // namespace
} // namespace vel::test

// The sample documents the format dialogs paint: made by the editing engine from the dialog's record,
// so the preview shows the text as the document would have it.
#include "editing/formatting/PreviewDocs.h"
#include "document/borders/BorderSet.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "editing/EditTestSupport.h"
#include "editing/selection/SelectionFormats.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

using PreviewDocsTest = EditTest;

// The sample stands between its rules, centred, and only the sample takes the record; "(Any)"
// highlight is shown as none.
TEST_F(PreviewDocsTest, CharacterSampleTakesTheRecordBetweenItsRules)
{
    TCharFormat format = UnsetCharFormat();
    format[csBold] = 1;
    format[csHighlight] = kAnyColor;
    const auto sample = MakeCharFormatPreviewDoc(u"Ab c", format);
    ASSERT_EQ(sample->ParCount(), 1);
    // Non-breaking spaces, so the line never wraps (the text query reads them as spaces).
    const std::u16string line = u"_______   Ab c   _______";
    EXPECT_EQ(GetRangeTextInPar(*sample, { { 0, 0, 0, 0 }, { 0, int32_t(line.size()), 0, 0 } }, 0), line);
    EXPECT_EQ(sample->ParAt(0)->Format.Get(ppAlignment), 1);
    EXPECT_EQ(GetCharAttr(*sample, 0, kCharPreviewRuleLength + 1, csBold), 1);
    EXPECT_NE(GetCharAttr(*sample, 0, 1, csBold), 1);
    EXPECT_EQ(GetCharAttr(*sample, 0, kCharPreviewRuleLength + 1, csHighlight), kAutoColor);
}

// Both sample paragraphs carry the record's borders (unspecified sides without a line), its shading
// and the exact height that fills the box.
TEST_F(PreviewDocsTest, BorderSampleCarriesTheRecord)
{
    TBorderPreviewRecord record;
    InitBorderSet(record.Borders);
    record.Borders.Sides[0].Style = 1;
    record.Borders.Sides[0].Width = 15;
    record.Borders.Sides[1].Style = kUnset32;
    record.Shading = 0xC0C0C0;
    record.PageWidth = 3000;
    record.PageHeight = 2400;
    record.Margin = 300;
    record.RowHeight = 600;
    const auto sample = MakeBorderPreviewDoc(record);
    ASSERT_EQ(sample->ParCount(), 2);
    for (int32_t p = 0; p < 2; ++p) {
        const TParFormat& format = sample->ParAt(p)->Format;
        const TBorderSet& set = GetBorderSet(format.Get(ppBorders));
        EXPECT_EQ(set.Sides[0].Style, 1) << p;
        EXPECT_EQ(set.Sides[1].Style, kNoBorderStyle) << p;
        EXPECT_EQ(format.Get(ppShading), 0xC0C0C0) << p;
        EXPECT_EQ(format.Get(ppLineSpacing), -600) << p;
    }
}

} // namespace
} // namespace vel::test

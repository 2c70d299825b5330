#include "editing/formatting/PreviewDocs.h"

#include "editing/selection/DocRanges.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/tables/TableRow.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"

#include <algorithm>

namespace vel {

namespace {

// The character preview's page: as wide as a page may be and tall enough for the largest sizes the
// dialog offers at preview scale.
constexpr int32_t kCharPreviewPageWidth = kMaxPageSide;
constexpr int32_t kCharPreviewPageHeight = 4 * kMinPageSide;

} // namespace

std::unique_ptr<TDoc> MakeBlankPreviewDoc(int32_t width, int32_t height, int32_t margin)
{
    auto doc = NewDocWithForm();
    doc->InitNewDocument();
    TPageParams page;
    ClearPageParams(page);
    page.PageWidth = width;
    page.PageHeight = height;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = margin;
    ExecuteCommand<dcChangePageSettings>(*doc, { .Settings = &page });
    return doc;
}

void TypePreviewText(TDoc& doc, const std::u16string& text)
{
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
}

void ClearPreviewText(TDoc& doc)
{
    const int32_t last = doc.LastParOfStory(stMain);
    const TPar* par = doc.ParAt(last);
    if (!par)
        return;
    const TTextPos start { doc.FirstParOfStory(stMain), 0, 0, 0 };
    const TTextPos end { last, par->CharCount - 1, 0, 0 };
    if (ComparePositions(start, end) < 0)
        ExecuteCommand<dcDeleteText>(doc, { .Start = &start, .End = &end });
}

void FormatPreviewText(TDoc& doc, const TCharFormat& format)
{
    TTextRange range;
    GetMainTextRange(doc, range);
    ExecuteCommand<dcFormatCharacters>(doc, { .Range = &range, .Format = &format });
}

std::unique_ptr<TDoc> MakeCharFormatPreviewDoc(const std::u16string& sample, const TCharFormat& format)
{
    auto doc = MakeBlankPreviewDoc(kCharPreviewPageWidth, kCharPreviewPageHeight, 0);
    const std::u16string rule = u"_______   ";
    std::u16string line = rule + sample + u"   _______";
    std::replace(line.begin(), line.end(), u' ', char16_t(0xA0));
    TypePreviewText(*doc, line);

    TParFormat centred = UnsetParFormat();
    centred.Set(ppAlignment, 1);
    const TTextRange all { { 0, 0, 0, 0 }, { 0, int32_t(line.size()), 0, 0 } };
    ExecuteCommand<dcFormatParagraphs>(*doc, { .Range = &all, .Format = &centred });
    TCharFormat shown = format;
    // "(Any)" highlight is a search criterion, not a colour.
    if (shown[csHighlight] == kAnyColor)
        shown[csHighlight] = kAutoColor;
    const TTextRange text { { 0, kCharPreviewRuleLength, 0, 0 },
        { 0, int32_t(line.size()) - kCharPreviewRuleLength, 0, 0 } };
    ExecuteCommand<dcFormatCharacters>(*doc, { .Range = &text, .Format = &shown });
    return doc;
}

std::unique_ptr<TDoc> MakeBorderPreviewDoc(const TBorderPreviewRecord& record)
{
    // The rows fill the picture's height; the page itself is taller, so that the rows' borders and
    // the paragraph after the table never push the second row onto a page the picture does not show.
    auto doc = MakeBlankPreviewDoc(std::max(kMinPageSide, record.PageWidth),
        std::clamp(2 * record.PageHeight, kMinPageSide, kMaxPageSide), record.Margin);
    TypePreviewText(*doc, u"    \u00B6\r    \u00B6");
    TBorderSet shown = record.Borders;
    for (TBorderSide& side : shown.Sides)
        if (side.Style == kUnset32) {
            side.Style = kNoBorderStyle;
            side.Width = 0;
            side.Colour = kAutoColor;
        }
    TParFormat format = UnsetParFormat();
    format.Set(ppBorders, InternBorderSet(shown));
    format.Set(ppShading, record.Shading);
    format.Set(ppLineSpacing, -std::max(20, record.RowHeight));
    format.Set(ppLineRule, 0);
    format.Set(ppSpaceBefore, 0);
    format.Set(ppSpaceAfter, 0);
    const TTextRange all { { 0, 0, 0, 0 }, { 1, 5, 0, 0 } };
    ExecuteCommand<dcFormatParagraphs>(*doc, { .Range = &all, .Format = &format });
    return doc;
}

std::unique_ptr<TDoc> MakeTableBorderPreviewDoc(const TTableBorderPreviewRecord& record)
{
    // The rows fill the picture's height; the page itself is taller, so that the rows' borders and
    // the paragraph after the table never push the second row onto a page the picture does not show.
    auto doc = MakeBlankPreviewDoc(std::max(kMinPageSide, record.PageWidth),
        std::clamp(2 * record.PageHeight, kMinPageSide, kMaxPageSide), record.Margin);
    const int32_t rows = std::clamp(record.Rows, 1, 2);
    const int32_t columns = std::clamp(record.Columns, 1, 2);
    const auto shown = [&record](int part) {
        TBorderSide side = record.Parts[size_t(part)];
        if (side.Style < 0 || side.Style >= kNoBorderStyle)
            side = { 0, kNoBorderStyle, kAutoColor, 0 };
        return side;
    };
    const int32_t height = std::max(record.PageHeight - 2 * record.Margin, 2 * 20) / rows;
    std::vector<TRowFormat> formats(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        TRowFormat& row = formats[size_t(r)];
        InitNewRowFormat(row, columns);
        row.Left = 0;
        row.WidthPct = kFullWidthPct;
        row.Height = -height;
        row.BackColor = kAutoColor;
        for (int32_t c = 0; c < columns; ++c) {
            TCellFormat& cell = row.Cells[c];
            cell.Right = kUnset32;
            cell.BackColor = kAutoColor;
            // The edges of the picture are the outer parts, the shared ones the inside parts.
            cell.Borders[bsLeft] = shown(c == 0 ? 0 : 5);
            cell.Borders[bsTop] = shown(r == 0 ? 1 : 4);
            cell.Borders[bsRight] = shown(c == columns - 1 ? 2 : 5);
            cell.Borders[bsBottom] = shown(r == rows - 1 ? 3 : 4);
        }
    }
    ExecuteCommand<dcInsertTable>(*doc, { .Rows = rows, .Columns = columns, .Formats = &formats });
    return doc;
}

} // namespace vel

/*
 * Copies formatting through one shared record: picking up empties and refills it from the
 * selection, applying lays it onto the current selection. A record with a style name applies that
 * style and nothing else. Otherwise character, paragraph and cell formats follow in turn. Cell
 * formats travel as row formats whose slots are packed with the picked-up cells, and are matched
 * to the target by position.
 */
#include "editing/formatting/FormatBrush.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/styles/StyleList.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/undo/PostEdit.h"

#include <algorithm>

namespace vel {

namespace {

// The first paragraphs of the cells the ranges cover, grouped by row in range order.
std::vector<std::pair<TTableRow*, std::vector<int32_t>>> CellsByRow(
    TDoc& doc, const TCompoundFragment& ranges)
{
    std::vector<std::pair<TTableRow*, std::vector<int32_t>>> rows;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        for (int32_t p = std::max(0, r.Start.Par); p <= r.End.Par && p < doc.ParCount(); ++p) {
            // Only a cell's first paragraph stands for it, so a cell entered by the range at a
            // later paragraph is left out. Callers that want such cells expand the ranges to whole
            // cells first.
            if (!doc.IsParInTable(p) || doc.IsRowEndPar(p) || doc.FirstParOfCell(p) != p)
                continue;
            TTableRow* row = doc.GetRowOfPar(p);
            if (!row)
                continue;
            // Only the latest group is compared, which suffices because paragraphs are visited in
            // order and the cells of a row follow one another.
            if (rows.empty() || rows.back().first != row)
                rows.push_back({ row, {} });
            rows.back().second.push_back(p);
        }
    }
    return rows;
}

// True as soon as one cell lies wholly inside a single range; two ranges that cover a cell between
// them do not count.
bool CoversWholeCell(TDoc& doc, const TCompoundFragment& ranges)
{
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        for (int32_t p = std::max(0, r.Start.Par); p <= r.End.Par && p < doc.ParCount(); ++p) {
            if (!doc.IsParInTable(p) || doc.IsRowEndPar(p) || doc.FirstParOfCell(p) != p)
                continue;
            const int32_t last = doc.LastParOfCell(p);
            const bool fromStart = p > r.Start.Par || r.Start.Offset == 0;
            // A range that ends in the cell's last paragraph must reach its CharCount: with 5
            // characters, an end offset of 5 or more covers the cell and 4 does not.
            const bool toEnd
                = last < r.End.Par || (last == r.End.Par && r.End.Offset >= doc.ParAt(last)->CharCount);
            if (fromStart && toEnd)
                return true;
        }
    }
    return false;
}

bool OnlyRowEnds(TDoc& doc, const TCompoundFragment& ranges)
{
    for (int32_t i = 0; i < ranges.Count(); ++i)
        for (int32_t p = ranges[i].Start.Par; p <= ranges[i].End.Par && p < doc.ParCount(); ++p)
            if (!doc.IsRowEndPar(p))
                return false;
    return true;
}

// Does nothing unless the record holds rows and the selection lies in one table. Rows and cells
// are paired by position, and the last picked-up one repeats when the target is larger.
void ApplyCellFormats(TDoc& doc, const TFormatBrushRecord& brush)
{
    if (brush.Rows.empty() || !doc.IsSelectionInOneTable())
        return;
    TFragmentPtr targets = GetSelectionOrParFragment(doc);
    const bool wholeRows = brush.TableSelectionType == 2 || brush.TableSelectionType == 3;
    // A selection of nothing but row ends takes formats only from a brush of whole rows or a
    // table. This must be tested before the expansion below, which changes the ranges.
    if (!wholeRows && OnlyRowEnds(doc, *targets))
        return;
    doc.ExpandFragmentToCells(*targets);
    TFormatRows_Request request;
    const auto rows = CellsByRow(doc, *targets);
    for (size_t i = 0; i < rows.size(); ++i) {
        // With 2 rows picked up and 4 selected, the targets take source rows 0, 1, 1, 1.
        const TRowFormat& source = brush.Rows[std::min(i, brush.Rows.size() - 1)];
        // Starts from the target's own format, so whatever is not copied below stays as it was.
        TRowFormat format = rows[i].first->Format;
        if (wholeRows) {
            format.Align = source.Align;
            format.Left = source.Left;
            format.CantSplit = source.CantSplit;
            format.HeaderRow = source.HeaderRow;
            std::copy(std::begin(source.Margins), std::end(source.Margins), std::begin(format.Margins));
        }
        int32_t j = 0;
        for (const int32_t par : rows[i].second) {
            const int32_t cell = doc.CellIndexOfPar(par);
            if (cell < 0 || cell >= kCellSlots)
                continue;
            TCellFormat& target = format.Cells[cell];
            // The inner max keeps the upper bound from falling below zero when CellCount is 0;
            // slot 0 is then used.
            const TCellFormat& from = source.Cells[std::clamp(j, 0, std::max(0, source.CellCount - 1))];
            // Advanced before the merged test, so a merged cell uses up its source cell and the
            // cells after it stay aligned.
            ++j;
            if (target.Merged)
                continue;
            std::copy(std::begin(from.Padding), std::end(from.Padding), std::begin(target.Padding));
            target.VAlign = from.VAlign;
            CopyCellBorders(from, target);
            target.BackColor = from.BackColor;
            target.PatternColor = from.PatternColor;
            target.ShadingPct = from.ShadingPct;
        }
        // Rows and Formats run in parallel: entry i of one belongs to entry i of the other.
        request.Rows.push_back(rows[i].first);
        request.Formats.push_back(format);
    }
    if (request.Rows.empty())
        return;
    request.TablePar = doc.FirstParOfTable(request.Rows.front()->Range.Start.Par);
    FormatRows(doc, request);
}

} // namespace

TFormatBrushRecord& FormatBrush()
{
    // Built on first use with both formats explicitly unset, so applying a brush before anything
    // was picked up carries no formatting.
    static TFormatBrushRecord record = [] {
        TFormatBrushRecord r;
        ClearCharFormat(r.CharFormat);
        r.ParFormat = UnsetParFormat();
        return r;
    }();
    return record;
}

void ClearFormatBrush()
{
    TFormatBrushRecord& brush = FormatBrush();
    ClearCharFormat(brush.CharFormat);
    brush.ParFormat = UnsetParFormat();
    brush.StyleName.clear();
    brush.TableSelectionType = 0;
    brush.Rows.clear();
}

void PickUpFormatBrush(TDoc& doc)
{
    ClearFormatBrush();
    TFormatBrushRecord& brush = FormatBrush();
    const TTextPos start = SelStartOrCaret(doc);
    const TPar& par = *doc.ParAt(start.Par);
    // The offset is held to the last character: in a paragraph of 5, a caret at offset 5 reads
    // character 4. An empty paragraph reads index 0.
    brush.CharFormat = par.CharFormatAt(std::min(start.Offset, std::max(0, par.CharCount - 1)));
    brush.ParFormat = par.Format;
    // Whether a paragraph lies in a table or hides a collapsed block is not formatting to carry.
    brush.ParFormat.Set(ppInTable, kUnset32);
    brush.ParFormat.Set(ppCollapsed, kUnset32);
    if (!HasSelection(doc) || !doc.IsSelectionInOneTable())
        return;
    // Cells are picked up when at least one is selected whole; text inside one cell carries only its
    // character and paragraph formats.
    if (!CoversWholeCell(doc, *doc.Selection))
        return;
    const int type = doc.TableSelectionType();
    // Types 2 and 3 are kept, as ApplyCellFormats then copies row settings too; any other type is
    // stored as 1, cells only.
    brush.TableSelectionType = uint8_t(type >= 2 && type <= 3 ? type : 1);
    for (const auto& [row, cells] : CellsByRow(doc, *doc.Selection)) {
        TRowFormat format = row->Format;
        int32_t k = 0;
        for (const int32_t p : cells) {
            const int32_t cell = doc.CellIndexOfPar(p);
            // Packs the selected cells to the front: cells 2 and 3 of a row land in slots 0 and 1,
            // and CellCount becomes 2. Later slots still hold the row's own cells, which is why
            // applying clamps its index to CellCount.
            if (cell >= 0 && cell < kCellSlots)
                format.Cells[k++] = row->Format.Cells[cell];
        }
        format.CellCount = k;
        brush.Rows.push_back(format);
    }
}

void ApplyFormatBrush(TDoc& doc)
{
    const TFormatBrushRecord& brush = FormatBrush();
    if (!brush.StyleName.empty()) {
        const int32_t style = doc.Styles ? doc.Styles->FindByDisplayName(brush.StyleName) : -1;
        if (style >= 0)
            ApplyStyle(doc, nullptr, nullptr, style, true, nullptr, nullptr);
        // Returns even when the document has no style of that name, so the two formats are not
        // used as a fallback.
        return;
    }
    FormatCharacters(doc, nullptr, nullptr, brush.CharFormat);
    if (!IsParFormatEmpty(brush.ParFormat)) {
        const TFragmentPtr targets = GetSelectionOrParFragment(doc);
        FormatParagraphs(doc, targets.get(), nullptr, brush.ParFormat);
    }
    ApplyCellFormats(doc, brush);
    KeepSelectionAfterEdit(doc);
}

void RegisterFormatBrushCommands()
{
    // The worker answers true whatever the record held, even when nothing was applied.
    RegisterCommandWorker<dcApplyFormatBrush>([](TDoc& doc) {
        ApplyFormatBrush(doc);
        return true;
    });
}

} // namespace vel

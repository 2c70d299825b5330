// Table rows of RTF: the row and cell definition words, "cell" and "row". A row's cells are runs of
// in-table paragraphs ended by a cell-end code; "row" closes the row with a paragraph that holds the
// row-end code and the row's TTableRow.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfScanner.h"
#include "formats/import/rtf/RtfStructure.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vel {

namespace {

// A cell added for a "cell" that has no definition stands this far right of the cell before it.
constexpr int32_t kMissingCellWidth = 720;
constexpr int32_t kFullShading = 10000;
// Nested tables deeper than this keep no cell shading; nor do nested cells beyond a row's 63 or
// paragraphs beyond this many in one nested cell.
constexpr int32_t kMaxNestedLevel = 32;
constexpr size_t kMaxNestedCellPars = 4096;

int32_t Clamp(int32_t n, int32_t low, int32_t high)
{
    return std::clamp(n, low, high);
}

} // namespace

void ClearRowRecord(TRowFormat& row)
{
    static_cast<TRowFields&>(row) = TRowFields {};
    row.Cells.Clear();
}

void TRtfStructure::ResetRow()
{
    TRowFormat& row = row_.Row;
    ClearRowRecord(row);
    row_.CellsWritten = 0;
    row.BackColor = kAutoColor;
    row.PatternColor = kUnset32;
    row.ShadingPct = kUnset32;
    row_.WidthUnit = 0;
    for (TBorderSide& side : props_.RowBorders) {
        side = TBorderSide {};
        side.Colour = kAutoColor;
    }
}

bool TRtfStructure::ApplyTableWord(int keyword, const TRtfToken& token)
{
    TRowFormat& row = row_.Row;
    TCellFormat& cell = row_.Cell;
    const int32_t n = ParseControlWordParam(token);
    switch (keyword) {
    case rk_trowd:
        ResetRow();
        return true;
    case rk_trql:
        row.Align = 0;
        return true;
    case rk_trqc:
        row.Align = 1;
        return true;
    case rk_trqr:
        row.Align = 2;
        return true;
    case rk_trleft:
        row.Left = Clamp(n, -kRowLengthLimit, kRowLengthLimit);
        return true;
    case rk_trrh:
        row.Height = Clamp(n, -kRowLengthLimit, kRowLengthLimit);
        return true;
    case rk_trgaph:
        row.Margins[0] = row.Margins[2] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_trpaddl:
        row.Margins[0] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_trpaddt:
        row.Margins[1] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_trpaddr:
        row.Margins[2] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_trpaddb:
        row.Margins[3] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_trftswidth:
        row_.WidthUnit = n;
        return true;
    // Unit 2 is fiftieths of a percent, the unit the row keeps its preferred width in.
    case rk_trwwidth:
        row.WidthPct = row_.WidthUnit == 2 ? std::max(n, 0) : 0;
        return true;
    case rk_trhdr:
        row.HeaderRow = 1;
        return true;
    case rk_trkeep:
        row.CantSplit = 1;
        return true;
    case rk_trshdng:
        if (n >= 0 && n <= kFullShading)
            row.ShadingPct = n;
        return true;
    case rk_trcbpat:
        row.BackColor = RtfColor(props_, n);
        return true;
    case rk_trcfpat:
        row.PatternColor = RtfColor(props_, n);
        return true;
    // Cell paddings keep the swap word processors have always written: "clpadl" is the top padding
    // and "clpadt" the left one (a left padding of 108 comes as \clpadt108).
    case rk_clpadl:
        cell.Padding[1] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_clpadt:
        cell.Padding[0] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_clpadr:
        cell.Padding[2] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_clpadb:
        cell.Padding[3] = Clamp(n, 0, kRowLengthLimit);
        return true;
    case rk_clrltvwdth:
        cell.RelWidth = 1;
        return true;
    case rk_clvertalt:
        cell.VAlign = 0;
        return true;
    case rk_clvertalc:
        cell.VAlign = 1;
        return true;
    case rk_clvertalb:
        cell.VAlign = 2;
        return true;
    case rk_clvmgf:
        cell.MergeFirst = 1;
        cell.Merged = 1;
        return true;
    case rk_clvmrg:
        cell.Merged = 1;
        return true;
    case rk_clshdng:
        if (n >= 0 && n <= kFullShading)
            cell.ShadingPct = int16_t(n);
        return true;
    case rk_clcbpat:
        cell.BackColor = RtfColor(props_, n);
        return true;
    case rk_clcfpat:
        cell.PatternColor = RtfColor(props_, n);
        return true;
    case rk_cellx:
        if (!props_.Limits.NoTables && row.CellCount < kMaxCellsPerRow) {
            cell.Right = std::min(n, kRowLengthLimit);
            row.Cells[row.CellCount++] = cell;
            row_.CellsWritten = std::max(row_.CellsWritten, row.CellCount);
            InitCellDefaults(cell);
        }
        RtfClearBorderTargets(props_);
        return true;
    default:
        return false;
    }
}

void TRtfStructure::Cell()
{
    if (core_.SkipText())
        return;
    // The nested rows of the cell that ends are done, defined or not.
    nestedRows_.clear();
    // A row holds at most 63 cells: a further cell mark ends a plain paragraph.
    if (props_.Limits.NoTables || row_.CellsSeen >= kMaxCellsPerRow) {
        core_.EndParagraph(pcSpecialChar, scParEnd);
        return;
    }
    core_.EndParagraph(pcCellEnd, 0);
    ++row_.CellsSeen;
}

// Cells the text holds beyond the definition get definitions of their own.
void TRtfStructure::AddMissingCells()
{
    TRowFormat& row = row_.Row;
    const int32_t wanted = std::min(row_.CellsSeen, kMaxCellsPerRow);
    if (row.CellCount > 0 && wanted > row.CellCount) {
        // A row that defines one wide cell for several (as some converters write their tables):
        // cells stacked 720 twips apart past its right edge would stand beside the page, so the
        // last defined cell's width is shared among it and the cells without a definition, as long
        // as each keeps at least the width of an added cell.
        const int32_t last = row.CellCount - 1;
        const int32_t start = last > 0 ? row.Cells[last - 1].Right : row.Left;
        const int32_t right = row.Cells[last].Right;
        const int32_t share = (right - start) / (wanted - last);
        if (share >= kMissingCellWidth) {
            const TCellFormat model = row.Cells[last];
            for (int32_t i = last; i < wanted; ++i) {
                row.Cells[i] = model;
                row.Cells[i].Right = i + 1 == wanted ? right : start + share * (i - last + 1);
            }
            row.CellCount = wanted;
        }
    }
    while (row.CellCount < row_.CellsSeen && row.CellCount < kMaxCellsPerRow) {
        const int32_t before = row.CellCount > 0 ? row.Cells[row.CellCount - 1].Right : row.Left;
        TCellFormat& added = row.Cells[row.CellCount++];
        InitCellDefaults(added);
        added.Right = before + kMissingCellWidth;
    }
    row_.CellsWritten = std::max(row_.CellsWritten, row.CellCount);
}

void TRtfStructure::Row()
{
    if (props_.Limits.NoTables || core_.SkipText())
        return;
    core_.FlushText();
    // Text after the last cell mark is a cell of its own rather than lost with the row-end paragraph.
    if (state_.CurPar->CharCount > 0) {
        if (row_.CellsSeen < kMaxCellsPerRow) {
            core_.EndParagraph(pcCellEnd, 0);
            ++row_.CellsSeen;
        } else {
            core_.EndParagraph(pcSpecialChar, scParEnd);
        }
    }
    // A row with neither cells nor definitions has nothing to close.
    if (row_.CellsSeen == 0 && row_.Row.CellCount == 0)
        return;
    while (row_.CellsSeen < row_.Row.CellCount) {
        core_.EndParagraph(pcCellEnd, 0);
        ++row_.CellsSeen;
    }
    AddMissingCells();

    auto owned = std::make_unique<TTableRow>();
    owned->Format = row_.Row;
    owned->Format.Cells.Compact(UsableCellCount(owned->Format));
    TTableRow* row = state_.Doc.AddRow(std::move(owned));
    // The row-end paragraph holds the row-end code alone; marks that stand in it stay.
    TPar& par = *state_.CurPar;
    TMemory kept;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && IsMarkerCode(item.Entry.Code))
            AppendContentCode(kept, item.Entry.Code, item.Entry.Value);
    par.Content = std::move(kept);
    par.RecountChars();
    par.ContentChanged();
    core_.EndParagraph(pcRowEnd, uint32_t(row->Handle()));
    // The next row starts as a copy of this one until "trowd".
    row_.CellsSeen = 0;
}

TRtfStructure::TNestedRow* TRtfStructure::NestedRowAt(int32_t level)
{
    if (level < 2 || level > kMaxNestedLevel)
        return nullptr;
    if (nestedRows_.size() < size_t(level - 1))
        nestedRows_.resize(size_t(level - 1));
    return &nestedRows_[size_t(level - 2)];
}

void TRtfStructure::NestedParagraphEnded(TPar& par, int32_t level)
{
    if (TNestedRow* row = NestedRowAt(level); row && row->Open.size() < kMaxNestedCellPars)
        row->Open.push_back(&par);
}

void TRtfStructure::NestedCellEnded(int32_t level)
{
    TNestedRow* row = NestedRowAt(level);
    if (!row)
        return;
    if (row->Cells.size() < size_t(kMaxCellsPerRow))
        row->Cells.push_back(std::move(row->Open));
    row->Open.clear();
}

void TRtfStructure::NestedRowEnded(int32_t level)
{
    if (TNestedRow* row = NestedRowAt(level))
        *row = {};
}

void TRtfStructure::NestedRowProperties(int32_t level)
{
    // The cell shadings in the order of their "cellx" words; the other definition words do not
    // reach the document, whose tables hold one level.
    std::vector<int32_t> shadings;
    TCellFormat cell;
    InitCellDefaults(cell);
    TRtfGroupWalker walker(core_.Input());
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < 0))
            break;
        if (event == TRtfGroupWalker::Open) {
            walker.SkipGroup();
            continue;
        }
        if (event != TRtfGroupWalker::Word)
            continue;
        const int32_t n = ParseControlWordParam(walker.token);
        switch (walker.keyword) {
        case rk_clcbpat:
            cell.BackColor = RtfColor(props_, n);
            break;
        case rk_clcfpat:
            cell.PatternColor = RtfColor(props_, n);
            break;
        case rk_clshdng:
            if (n >= 0 && n <= kFullShading)
                cell.ShadingPct = int16_t(n);
            break;
        case rk_cellx: {
            int32_t colour = cell.BackColor;
            if (cell.ShadingPct == kFullShading && cell.PatternColor != kAutoColor
                && cell.PatternColor != kUnset32)
                colour = cell.PatternColor;
            if (shadings.size() < size_t(kMaxCellsPerRow))
                shadings.push_back(colour);
            InitCellDefaults(cell);
            break;
        }
        default:
            break;
        }
    }
    TNestedRow* row = NestedRowAt(level);
    if (!row)
        return;
    for (size_t c = 0; c < row->Cells.size() && c < shadings.size(); ++c) {
        if (shadings[c] < 0)
            continue; // automatic: no shading
        for (TPar* par : row->Cells[c])
            if (par->Format.Get(ppShading) < 0)
                par->Format.Set(ppShading, shadings[c]);
    }
    *row = {};
}

} // namespace vel

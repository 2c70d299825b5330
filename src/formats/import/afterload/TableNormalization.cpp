// Tables after loading: every table ends with a row end (else it becomes plain paragraphs), no row
// end is the last paragraph of its story, and rows agree on their margins, edges, shading and
// borders.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/afterload/AfterLoadText.h"

#include <algorithm>

namespace vel {

namespace {

// Works through the document's tables once loading is over, repairing their structure first and
// then evening out the rows. The pass starts in NormalizeTables, which runs the structural repair
// for complete documents only. After that it collects the rows and column edges of each table and
// hands them to NormalizeTable, which rewrites the row formats in place. Repair has to precede
// evening, because it changes which paragraphs count as in a table and may insert new ones.
// NormalizeCellBorder is the one border rule open to other callers, who may pass a default border.
constexpr int32_t kFullShading = 10000;
constexpr int32_t kMergedRowHeight = 180;

bool HoldsRowEnd(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcRowEnd)
            return true;
    return false;
}

bool InTable(const TPar& par)
{
    return par.Format.Get(ppInTable) == 1;
}

// Gives a row end that ends its story, or carries the end of a note text or header, a paragraph of
// its own after it; a row end with more than its row object is cut back to the object.
void SplitRowEndPar(TDoc& doc, int32_t index)
{
    // This refers to the paragraph object, not to its slot in Pars, so it stays usable after the
    // insertion below.
    TPar& par = *doc.Pars[size_t(index)];
    const int story = doc.StoryOfPar(index);
    size_t rowAt = std::string::npos, cut = std::string::npos;
    uint32_t rowValue = 0;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            continue;
        // Only the first row end counts, and a mark end can set the cut only once that row end has
        // been seen.
        if (item.Entry.Code == pcRowEnd && rowAt == std::string::npos) {
            rowAt = item.Offset;
            rowValue = item.Entry.Value;
        } else if (rowAt != std::string::npos && cut == std::string::npos && item.Entry.Code == pcMarkEnd) {
            const TField* mark = MarkOfHandle(item.Entry.Value);
            if (mark && (mark->Kind == mkNoteText || mark->Kind == mkHeaderFooter))
                cut = item.Offset;
        }
    }
    if (rowAt == std::string::npos)
        return;
    const bool lastOfStory = index == doc.LastParOfStory(std::min(story, kStoryCount - 1));
    if (lastOfStory || cut != std::string::npos) {
        auto next = doc.NewPar();
        // The new paragraph looks like the old one but stands outside the table, so the row end is
        // no longer the last of its story.
        next->Format = par.Format;
        next->Format.Set(ppInTable, 0);
        const TCharFormat atStart = par.CharFormatAt(0);
        AppendCharFormatCodes(next->Content, atStart, &DefaultCharFormat());
        AppendContentCode(next->Content, pcSpecialChar, scParEnd);
        // The tail from the mark end on moves over, so the note or header closes after the row. It
        // must be copied before SetSize drops it: with a size of 40 and a cut at 30, 10 units move
        // and 30 stay.
        if (cut != std::string::npos) {
            next->Content.Append(par.Content.Data() + cut, par.Content.Size() - cut);
            par.Content.SetSize(cut);
        }
        next->RecountChars();
        InsertParagraphAfter(doc, index, std::move(next));
    }
    par.RecountChars();
    // A count of 2 or more means there is something beside the row object. The content is rebuilt
    // from rowValue, which was read in the scan because Clear loses it.
    if (par.CharCount >= 2) {
        par.Content.Clear();
        AppendContentCode(par.Content, pcRowEnd, rowValue);
        par.RecountChars();
    }
    par.ContentChanged();
}

// Every run of in-table paragraphs must close with a row end; runs without one become plain
// paragraphs.
void CloseTables(TDoc& doc)
{
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        if (!InTable(*doc.Pars[size_t(i)]))
            continue;
        const int story = doc.StoryOfPar(i);
        // The run stops at a row end, at a paragraph outside the table or at another story,
        // whichever comes first.
        int32_t j = i;
        while (j < doc.ParCount() && doc.StoryOfPar(j) == story && InTable(*doc.Pars[size_t(j)])
            && !HoldsRowEnd(*doc.Pars[size_t(j)]))
            ++j;
        // Stopping on an in-table paragraph of the same story can only mean a row end. A paragraph
        // the split inserts after it is out of the table, so the outer loop passes over it.
        if (j < doc.ParCount() && doc.StoryOfPar(j) == story && InTable(*doc.Pars[size_t(j)])) {
            SplitRowEndPar(doc, j);
            i = j;
            continue;
        }
        for (int32_t k = i; k < j; ++k)
            doc.Pars[size_t(k)]->Format.Set(ppInTable, 0);
        // The loop's increment then lands on j itself, which may open a table in the next story.
        i = j - 1;
    }
    doc.ResetTableCaches();
}

bool ContinuesMerge(const TCellFormat& cell)
{
    return cell.Merged && !cell.MergeFirst;
}

// Full shading covers the background with the pattern colour, so that colour becomes the
// background. At 10000 a set pattern colour is taken over; at 5000 the background stays.
void TakePatternAsBackground(int32_t shading, int32_t pattern, int32_t& background)
{
    if (shading == kFullShading && pattern != kAutoColor && pattern != kUnset32)
        background = pattern;
}

void NormalizeTable(std::vector<TTableRow*>& rows, const std::vector<int32_t>& edges)
{
    if (rows.empty())
        return;
    const TRowFormat& first = rows.front()->Format;
    const int32_t firstCells = UsableCellCount(first);
    const int32_t firstSpan = firstCells > 0 ? first.Cells[firstCells - 1].Right - first.Left : 0;
    const int32_t firstWidthPct = first.WidthPct;
    // The first row is rewritten in the loop too, so its margins are copied out beforehand.
    const auto firstMargins = std::to_array(first.Margins);
    for (TTableRow* row : rows) {
        TRowFormat& f = row->Format;
        const int32_t cells = UsableCellCount(f);
        std::copy(firstMargins.begin(), firstMargins.end(), f.Margins);
        f.Left = SnapToNearValue(f.Left, edges);
        // A row made up only of continued merged cells has no height of its own to show, so a zero
        // height becomes 180.
        if (f.Height == 0 && cells > 0
            && AllCells(f, cells, [](const TCellFormat& c) { return ContinuesMerge(c); }))
            f.Height = kMergedRowHeight;
        TakePatternAsBackground(f.ShadingPct, f.PatternColor, f.BackColor);
        for (int32_t c = 0; c < cells; ++c) {
            TCellFormat& cell = f.Cells[c];
            if (cell.Right != kUnset32)
                cell.Right = SnapToNearValue(cell.Right, edges);
            TakePatternAsBackground(cell.ShadingPct, cell.PatternColor, cell.BackColor);
            for (TBorderSide& side : cell.Borders)
                NormalizeCellBorder(side, nullptr);
        }
        if (cells > 0 && f.Cells[cells - 1].Right - f.Left == firstSpan)
            f.WidthPct = firstWidthPct;
    }
    // A merged group's first cell takes the bottom border of the group's last cell; the cells between
    // hand the first cell's borders on.
    for (size_t r = 0; r < rows.size(); ++r) {
        TRowFormat& f = rows[r]->Format;
        for (int32_t c = 0; c < UsableCellCount(f); ++c) {
            TCellFormat& top = f.Cells[c];
            if (!top.MergeFirst)
                continue;
            std::vector<TCellFormat*> below;
            // Cells are matched by right edge, not by index, since rows may differ in cell count.
            // The group ends at the first row without a match.
            for (size_t k = r + 1; k < rows.size(); ++k) {
                TRowFormat& g = rows[k]->Format;
                TCellFormat* match = nullptr;
                for (int32_t d = 0; d < UsableCellCount(g); ++d)
                    if (LengthsNearlyEqual(g.Cells[d].Right, top.Right) && ContinuesMerge(g.Cells[d]))
                        match = &g.Cells[d];
                if (!match)
                    break;
                below.push_back(match);
            }
            if (below.empty())
                continue;
            // This comes before the copying, which reads top. With continued cells in rows 1, 2
            // and 3, row 3 gives its bottom border and stays as it is, while rows 1 and 2 are
            // overwritten.
            top.Borders[bsBottom] = below.back()->Borders[bsBottom];
            for (size_t k = 0; k + 1 < below.size(); ++k)
                CopyCellBorders(top, *below[k]);
        }
    }
}

} // namespace

void NormalizeCellBorder(TBorderSide& border, const TBorderSide* defaultBorder)
{
    if (border.Style == 0 && defaultBorder)
        border = *defaultBorder;
    // Leaving here keeps a border of no style from being given a width below.
    if (border.Style == kNoBorderStyle)
        return;
    if (border.Style == 0) {
        border.Style = kNoBorderStyle;
        border.Width = 0;
        return;
    }
    // Table borders are drawn single, except double ones, which are drawn as two lines.
    if (border.Style > 1 && border.Style != kDoubleBorderStyle)
        border.Style = 1;
    // Widths under 5 become 10, not 5; those from 5 to 120 stay, and 200 becomes 120.
    if (border.Width < 5)
        border.Width = 10;
    else if (border.Width > 120)
        border.Width = 120;
}

void NormalizeTables(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    doc.PushTwoFlagsSet(TModeFlag::BulkDeletion, TModeFlag::KeepCellEndMarks);
    if (ctx.CompleteDocument)
        CloseTables(doc);
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        if (!InTable(*doc.Pars[size_t(i)]))
            continue;
        std::vector<TTableRow*> rows;
        TTextRange range;
        doc.GetTableRows(i, rows, range);
        // The edges are gathered from the rows before any of them is snapped.
        const std::vector<int32_t> edges = doc.GetTableColumnEdges(rows, false);
        NormalizeTable(rows, edges);
        // Continues behind the table, and never steps back: if the range ends at paragraph 25, the
        // next one looked at is 26.
        i = std::max(i, range.End.Par);
    }
    doc.ResetTableCaches();
    ctx.MarksChanged = true;
    doc.PopFlags(2);
}

} // namespace vel

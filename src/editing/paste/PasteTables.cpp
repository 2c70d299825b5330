// The paste modes that put content into tables (new rows, new columns, cells over cells, into one
// cell, a whole table or paragraphs over selected cells, over each range of a selection) and the
// block paste of a column copy.
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/lines/ZoomWidths.h"
#include "document/model/ParContent.h"
#include "document/tables/TableRow.h"
#include "editing/EditState.h"
#include "editing/content/InsDelOperation.h"
#include "editing/content/InsertContent.h"
#include "editing/paste/PasteCore.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/typing/TypeText.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <map>

namespace vel {

namespace {

// Puts the loaded clipboard document into table rows and cells, over the ranges of a selection, or
// down a column of text lines. The modes that change cell formats move the text first and gather
// changed copies of the row formats in a map, which goes to the document in one step at the end.
// Loops over several targets run from the last to the first, so an insertion never shifts a
// paragraph number still to be used. The over-cells and over-ranges modes work from
// savedSelection_, the others from the caret or current selection. LoadSource replaces clip_, so
// references into the clipboard document must be taken after it.
constexpr int kTextTooManyCells = 2334;

// A row of a table: its first paragraph, its row-end paragraph and its record.
struct TRowSpan {
    // These paragraph numbers are a snapshot. Inserting or deleting paragraphs above the row makes
    // them stale, so callers work upwards or list the rows again.
    int32_t First = 0;
    int32_t End = 0;
    TTableRow* Row = nullptr;
};

// The rows of the table holding `par`, in order.
std::vector<TRowSpan> TableRows(TDoc& doc, int32_t par)
{
    std::vector<TRowSpan> rows;
    if (!doc.IsParInTable(par))
        return rows;
    const int32_t last = doc.LastParOfTable(par);
    for (int32_t p = doc.FirstParOfTable(par); p <= last;) {
        TRowSpan span;
        span.First = p;
        span.End = doc.LastParOfRow(p);
        span.Row = doc.GetRowOfPar(p);
        // Stops at a row that has no record or whose end lies before its start. Without this the
        // walk could fail to move forward, or a caller would read a null Row.
        if (span.End < p || !span.Row)
            break;
        rows.push_back(span);
        p = span.End + 1;
    }
    return rows;
}

int32_t CellCount(const TRowSpan& row)
{
    return UsableCellCount(row.Row->Format);
}

// The first paragraph of cell k of a row (the row-end paragraph for k at or past the cell count).
int32_t CellStartPar(TDoc& doc, const TRowSpan& row, int32_t k)
{
    // Returning the row-end paragraph past the last cell lets a caller write "start of cell k,
    // minus one" for the last paragraph of cell k - 1, even when that is the row's last cell.
    if (k <= 0)
        return row.First;
    if (k >= CellCount(row))
        return row.End;
    TTextRange cell;
    doc.GetNthCellRange(row.First, k, cell);
    return cell.Start.Par;
}

// The index of the first cell whose right edge lies right of x; the cell count when none does.
int32_t FirstCellRightOf(const TRowFormat& format, int32_t x)
{
    const int32_t count = UsableCellCount(format);
    // The comparison is strict, so a cell that ends exactly at x is passed over. With right edges
    // 1000, 2000 and 3000, x = 1000 gives cell 1, the one starting there, and x = 3000 gives 3,
    // the cell count.
    for (int32_t k = 0; k < count; ++k)
        if (format.Cells[k].Right > x)
            return k;
    return count;
}

// Deletes whole paragraphs [first, last] as one step (cell and row marks included).
void DeleteParagraphs(TDoc& doc, int32_t first, int32_t last)
{
    if (last < first)
        return;
    // The range ends at the start of the paragraph after `last`, which takes in the end mark of
    // `last` itself. NormalizeDeletionRange may adjust the range or refuse it, and then nothing is
    // deleted.
    TTextRange range { { first, 0, 0, 0 }, { last + 1, 0, 0, 0 } };
    if (!NormalizeDeletionRange(doc, range))
        return;
    auto step = TInsDelOperation::ForDeletion(doc, range);
    // The step carries out the deletion through its own Redo and is handed to AddStep afterwards,
    // so the first run and a later redo share the same code.
    step->Redo();
    AddStep(doc, std::move(step));
}

// Gives rows their new formats as one step.
void ApplyRowFormats(TDoc& doc, const std::map<TTableRow*, TRowFormat>& formats, int32_t tablePar)
{
    if (formats.empty())
        return;
    TFormatRows_Request request;
    request.TablePar = tablePar;
    // Rows and Formats run in parallel: entry i of one belongs to entry i of the other. The map is
    // ordered by pointer, so the rows do not come in document order.
    for (const auto& [row, format] : formats) {
        request.Rows.push_back(row);
        request.Formats.push_back(format);
    }
    FormatRows(doc, request);
}

// Gives the working copy of a row's format, made from the record on first use. The record itself
// stays unchanged until ApplyRowFormats, so CellCount and CellStartPar go on matching the row's
// old cells while the copy is edited. References into the map stay valid when other rows are
// added.
TRowFormat& RowCopy(std::map<TTableRow*, TRowFormat>& formats, TTableRow* row)
{
    auto found = formats.find(row);
    if (found == formats.end())
        found = formats.emplace(row, row->Format).first;
    return found->second;
}

// Sets the flags for the cell loops and takes them back.
class TCellLoopFlags {
public:
    explicit TCellLoopFlags(TDoc& doc)
        : doc_(doc)
    {
        doc_.PushTwoFlagsSet(TModeFlag::BulkDeletion, TModeFlag::KeepCellEndMarks);
    }
    // The count must match the two flags pushed in the constructor. The destructor takes them back
    // on early returns as well, and copying is ruled out because a second object would pop them
    // twice.
    ~TCellLoopFlags() { doc_.PopFlags(2); }
    TCellLoopFlags(const TCellLoopFlags&) = delete;
    TCellLoopFlags& operator=(const TCellLoopFlags&) = delete;

private:
    TDoc& doc_;
};

} // namespace

// ---------------------------------------------------------------------------------------------------

void TPaste::PasteAsNewRows()
{
    // Inserting at the first paragraph of the caret's row puts the new rows above that row,
    // wherever in it the caret stands.
    const int32_t rowStart = doc_.FirstParOfRow(doc_.Caret.Par);
    const TTextPos at { rowStart, 0, 0, 0 };
    UpdateTypingFormat(doc_, at, 0);
    int32_t parEnds = 0;
    TMemory block = ClipContent(parEnds);
    if (block.Empty())
        return;
    InsertContent(doc_, std::move(block), at, 0,
        uint8_t(std::clamp(doc_.StoryOfPar(rowStart), 0, kStoryCount - 1)), parEnds);
}

// Adds `count` empty rows below the table that holds the caret, modelled on its last row. Row
// spans taken before the call do not include them, so callers list the rows again afterwards.
void TPaste::PasteAppendRows(int32_t count)
{
    const std::vector<TRowSpan> rows = TableRows(doc_, doc_.Caret.Par);
    if (rows.empty() || count <= 0)
        return;
    const TRowSpan& last = rows.back();
    const int32_t cells = CellCount(last);
    TMemory block;
    for (int32_t n = 0; n < count; ++n) {
        auto row = std::make_unique<TTableRow>();
        row->Format = last.Row->Format;
        for (int32_t k = 0; k < cells; ++k) {
            // The new rows start out unmerged, even where the row they copy takes part in a merge.
            row->Format.Cells[k].Merged = 0;
            row->Format.Cells[k].MergeFirst = 0;
        }
        for (int32_t k = 0; k < cells; ++k) {
            const int32_t par = CellStartPar(doc_, last, k);
            // Each new cell is one empty paragraph with the character and paragraph format of the
            // first paragraph of the cell above it.
            AppendCharFormatCodes(block, doc_.ParAt(par)->CharFormatAt(0), nullptr);
            AppendContentCode(block, pcCellEnd, 0);
            AppendParagraphEnd(block, doc_.ParAt(par)->Format);
        }
        const TPar& endPar = *doc_.ParAt(last.End);
        AppendCharFormatCodes(block, endPar.CharFormatAt(0), nullptr);
        // The row-end code refers to its row record by handle, so the record has to be added to
        // the document before the code can be written.
        AppendContentCode(block, pcRowEnd, doc_.AddRow(std::move(row))->Handle());
        AppendParagraphEnd(block, endPar.Format);
    }
    const TTextPos at { last.End + 1, 0, 0, 0 };
    const int story = std::clamp(doc_.StoryOfPar(last.End), 0, kStoryCount - 1);
    // The last argument must equal the paragraph ends written above: one for each cell and one for
    // the row end. Two rows of three cells make 2 * (3 + 1) = 8.
    InsertContent(doc_, std::move(block), at, 0, uint8_t(story), count * (cells + 1));
    CurrentPostActions(doc_).NewCaret = doc_.Caret;
}

// The clipboard document's rows and their ranges (without the row-end paragraph).
static std::vector<TRowSpan> ClipRows(TDoc& clip)
{
    // Looks only at the table holding paragraph 0, so the result is empty when the clipboard
    // document does not begin with a table.
    return TableRows(clip, 0);
}

void TPaste::PasteAsNewColumns()
{
    std::vector<TRowSpan> target = TableRows(doc_, doc_.Caret.Par);
    const std::vector<TRowSpan> clipRows = ClipRows(*clip_);
    if (target.empty() || clipRows.empty())
        return;
    // The cell limit is checked before the first change, so a refusal with the message leaves the
    // document as it was.
    const size_t both = std::min(target.size(), clipRows.size());
    for (size_t i = 0; i < both; ++i)
        if (CellCount(target[i]) + CellCount(clipRows[i]) > kMaxCellsPerRow) {
            ShowInfoBox(UiText(kTextTooManyCells));
            return;
        }
    int32_t left = 0, right = 0;
    doc_.GetCellBounds(doc_.Caret.Par, left, right);
    // The left edge of the caret's cell decides the place in the other rows too, since their cells
    // may be divided differently and the same index could lie elsewhere.
    const int32_t x = left;
    if (clipRows.size() > target.size()) {
        const int32_t tablePar = target.front().First;
        PasteAppendRows(int32_t(clipRows.size() - target.size()));
        target = TableRows(doc_, tablePar);
    }
    std::map<TTableRow*, TRowFormat> formats;
    for (size_t i = std::min(clipRows.size(), target.size()); i-- > 0;) {
        const TRowSpan& row = target[i];
        TRowFormat& format = RowCopy(formats, row.Row);
        const int32_t count = UsableCellCount(format);
        int32_t k = 0;
        if (x > format.Left) {
            k = 0;
            // The new cells go after the first cell that reaches x. With right edges 1000, 2000
            // and 3000 and the caret in the second cell, x is 1000, cell 0 reaches it and k
            // becomes 1, directly before the caret's cell. When x is not beyond the row's left
            // edge, k stays 0.
            for (int32_t c = 0; c < count; ++c)
                if (format.Cells[c].Right >= x) {
                    k = c + 1;
                    break;
                }
        }
        k = std::min(k, count);
        const TRowFormat& clipFormat = clipRows[i].Row->Format;
        const int32_t added = UsableCellCount(clipFormat);
        int32_t widths = 0;
        for (int32_t c = 0; c < added; ++c)
            widths += clipFormat.Cells[c].Right - CellLeftEdge(clipFormat, c);
        // Read before the shift below, which changes the entries this edge depends on.
        const int32_t cellLeft = CellLeftEdge(format, k);
        // Moves from the right end so that no entry is overwritten before it is copied. With edges
        // 1000, 2000, 3000, k = 1 and two new cells 500 wide, the old cells 1 and 2 become cells 3
        // and 4 with edges 3000 and 4000, and the new ones get 1500 and 2000.
        for (int32_t c = count - 1; c >= k; --c) {
            format.Cells[c + added] = format.Cells[c];
            format.Cells[c + added].Right += widths;
        }
        int32_t edge = cellLeft;
        for (int32_t c = 0; c < added; ++c) {
            format.Cells[k + c] = clipFormat.Cells[c];
            edge += clipFormat.Cells[c].Right - CellLeftEdge(clipFormat, c);
            format.Cells[k + c].Right = edge;
        }
        format.CellCount = count + added;
        // Ends before the clipboard row's row-end paragraph: the target row keeps its own, and a
        // second one would split it.
        const TTextRange range { { clipRows[i].First, 0, 0, 0 }, { clipRows[i].End, 0, 0, 0 } };
        TransferRange(range, { CellStartPar(doc_, row, k), 0, 0, 0 });
    }
    ApplyRowFormats(doc_, formats, target.front().First);
}

void TPaste::PasteCells()
{
    std::vector<TRowSpan> target = TableRows(doc_, doc_.Caret.Par);
    const std::vector<TRowSpan> clipRows = ClipRows(*clip_);
    if (target.empty() || clipRows.empty())
        return;
    int32_t r = 0;
    // Finds the caret's row: the first whose row-end paragraph is not before the caret.
    while (r + 1 < int32_t(target.size()) && target[size_t(r)].End < doc_.Caret.Par)
        ++r;
    int32_t left = 0, right = 0;
    doc_.GetCellBounds(doc_.Caret.Par, left, right);
    // On a row-end paragraph the last cell's right edge is used. FirstCellRightOf then finds no
    // cell beyond it in that row and returns the cell count, so the pasted cells are added at the
    // row's end.
    const int32_t x = doc_.IsRowEndPar(doc_.Caret.Par)
        ? target[size_t(r)].Row->Format.Cells[std::max(CellCount(target[size_t(r)]) - 1, 0)].Right
        : left;
    const int32_t clipCount = int32_t(clipRows.size());
    // A dry run over the existing rows the paste will touch, so that a row that would get too many
    // cells stops it before text or formats change.
    for (int32_t j = std::min(int32_t(target.size()), r + clipCount) - 1; j >= r; --j) {
        const int32_t d = FirstCellRightOf(target[size_t(j)].Row->Format, x);
        if (d + CellCount(clipRows[size_t(j - r)]) > kMaxCellsPerRow) {
            ShowInfoBox(UiText(kTextTooManyCells));
            return;
        }
    }
    if (int32_t(target.size()) - r < clipCount) {
        const int32_t tablePar = target.front().First;
        // Adds only the rows the table lacks below the caret. With four rows, the caret in row
        // index 2 and three clipboard rows, 3 - (4 - 2) = 1 row is added.
        PasteAppendRows(clipCount - (int32_t(target.size()) - r));
        target = TableRows(doc_, tablePar);
    }
    std::map<TTableRow*, TRowFormat> formats;
    {
        TCellLoopFlags flags(doc_);
        for (int32_t j = std::min(r + clipCount, int32_t(target.size())) - 1; j >= r; --j) {
            const TRowSpan& row = target[size_t(j)];
            const TRowFormat& clipFormat = clipRows[size_t(j - r)].Row->Format;
            const int32_t clipCells = UsableCellCount(clipFormat);
            TRowFormat& format = RowCopy(formats, row.Row);
            const int32_t d = FirstCellRightOf(format, x);
            const int32_t e = UsableCellCount(format);
            for (int32_t l = 0; l < clipCells; ++l) {
                const int32_t k = d + l;
                const int32_t width = clipFormat.Cells[l].Right - CellLeftEdge(clipFormat, l);
                // A covered cell keeps its right edge, so the columns stay in line; a cell past
                // the row's end gets its clipboard width. With edges 1000, 2000, 3000, d = 2 and
                // two cells 800 wide, cell 2 keeps 3000 and cell 3 gets 3800. Going left to right
                // matters, as each added cell builds on the edge before it.
                const int32_t keptRight = k < e ? format.Cells[k].Right : CellLeftEdge(format, k) + width;
                format.Cells[k] = clipFormat.Cells[l];
                format.Cells[k].Right = keptRight;
            }
            format.CellCount = std::max(e, d + clipCells);
            // The covered cells' text goes; the clipboard row's cells come in their place.
            const int32_t from = CellStartPar(doc_, row, d);
            const int32_t coveredEnd = std::min(e, d + clipCells);
            // Worked out before the insertion, while the numbers still fit the old text.
            const int32_t to = CellStartPar(doc_, row, coveredEnd) - 1;
            const TTextRange range { { clipRows[size_t(j - r)].First, 0, 0, 0 },
                { clipRows[size_t(j - r)].End, 0, 0, 0 } };
            const int32_t before = doc_.ParCount();
            TransferRange(range, { from, 0, 0, 0 });
            const int32_t inserted = doc_.ParCount() - before;
            // The new cells went in front of the old ones, which moved down by `inserted`. If
            // paragraphs 10 to 11 were covered and three came in, 13 to 14 are deleted. When d
            // equals e the cells were only added and there is nothing to remove.
            if (d < e)
                DeleteParagraphs(doc_, from + inserted, to + inserted);
        }
    }
    ApplyRowFormats(doc_, formats, target.front().First);
}

void TPaste::PasteAsCellContents()
{
    // Table rows cannot go inside a cell here, so the source is loaded again with its tables
    // flattened.
    if (load_.HasTableRows)
        LoadSource(doc_.Caret.Par, false);
    if (load_.Failed)
        return;
    // A row-end paragraph belongs to no cell and cannot take the content, so the caret moves on to
    // the next paragraph that is not in a merged cell.
    if (doc_.IsRowEndPar(doc_.Caret.Par) && doc_.Caret.Par + 1 < doc_.ParCount()) {
        int32_t par = doc_.Caret.Par + 1;
        while (par + 1 < doc_.ParCount() && doc_.IsInMergedCell(par))
            ++par;
        doc_.Caret = { par, 0, 0, 0 };
    }
    if (doc_.IsParInTable(doc_.Caret.Par))
        for (int32_t p = 0; p < clip_->StoryCounts[stMain]; ++p)
            clip_->ParAt(p)->Format.Set(ppInTable, 1);
    int32_t parEnds = 0;
    TMemory block = ClipContent(parEnds);
    if (block.Empty())
        return;
    const TTextPos start = SelStartOrCaret(doc_);
    UpdateTypingFormat(doc_, start, 0);
    // Both formats are copied before TypeContent, because the insertion may change the paragraph
    // they are read from. Afterwards the span from `start` to the new caret is the inserted
    // content, which FitFormatting adapts to them.
    const TParFormat parFormat = doc_.ParAt(start.Par)->Format;
    const TCharFormat charFormat = NotedCharFormat(doc_, start);
    TypeContent(doc_, block, parEnds, PasteState().SelectInserted ? uint32_t(ifSelectInserted) : 0u);
    FitFormatting({ start, doc_.Caret }, parFormat, charFormat);
}

void TPaste::PasteTableOverCells()
{
    if (!savedSelection_)
        return;
    TFragmentPtr split = doc_.SplitFragmentAtRows(*savedSelection_);
    if (!split || split->Count() == 0)
        return;
    doc_.ExpandFragmentToCells(*split);
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < split->Count(); ++i) {
        const int32_t first = doc_.FirstParOfCell(split->GetRange(i).Start.Par);
        // Several ranges can lie in one cell. Comparing with the last entry is enough to drop
        // repeats that follow one another.
        if (cells.empty() || cells.back() != first)
            cells.push_back(first);
    }
    Deselect(doc_, 0);
    // The clipboard table's cells in reading order, repeated as often as the selection needs.
    struct TClipCell {
        TTextRange Range;
        const TCellFormat* Format;
    };
    std::vector<TClipCell> clipCells;
    for (const TRowSpan& row : ClipRows(*clip_))
        for (int32_t k = 0; k < CellCount(row); ++k) {
            TTextRange range;
            clip_->GetNthCellRange(row.First, k, range);
            // Reaches to the start of the next paragraph, so the cell's end mark comes along and
            // the transferred text forms a complete cell.
            range.End = { range.End.Par + 1, 0, 0, 0 };
            clipCells.push_back({ range, &row.Row->Format.Cells[k] });
        }
    if (clipCells.empty())
        return;
    std::map<TTableRow*, TRowFormat> formats;
    const int32_t tablePar = cells.front();
    {
        TCellLoopFlags flags(doc_);
        for (size_t i = cells.size(); i-- > 0;) {
            // Cells are matched by their place in the two lists, not by row and column. Two
            // clipboard cells A and B over five selected cells give A, B, A, B, A.
            const TClipCell& source = clipCells[i % clipCells.size()];
            const int32_t first = cells[i];
            TTableRow* row = doc_.GetRowOfPar(first);
            if (!row)
                continue;
            TRowFormat& format = RowCopy(formats, row);
            const int32_t k = doc_.CellIndexOfPar(first);
            if (k < kMaxCellsPerRow) {
                // The cell takes over the clipboard cell's format except for its right edge, so
                // the table's column widths do not change.
                const int32_t kept = format.Cells[k].Right;
                format.Cells[k] = *source.Format;
                format.Cells[k].Right = kept;
            }
            const int32_t last = doc_.LastParOfCell(first);
            const int32_t before = doc_.ParCount();
            TransferRange(source.Range, { first, 0, 0, 0 });
            const int32_t inserted = doc_.ParCount() - before;
            DeleteParagraphs(doc_, first + inserted, last + inserted);
        }
    }
    ApplyRowFormats(doc_, formats, tablePar);
}

void TPaste::PasteTextOverCells()
{
    TPasteState& state = PasteState();
    const bool fitting = state.ClipFitting;
    // Fitting to the destination is off while this mode runs, and `restore` puts the caller's
    // value back on every return.
    state.ClipFitting = false;
    struct TRestore {
        bool& flag;
        bool value;
        ~TRestore() { flag = value; }
    } restore { state.ClipFitting, fitting };
    if (!savedSelection_)
        return;
    TFragmentPtr split = doc_.SplitFragmentAtRows(*savedSelection_);
    if (!split || split->Count() == 0)
        return;
    LoadSource(split->GetRange(0).Start.Par, false);
    if (load_.Failed)
        return;
    TDoc& clip = *clip_;
    // Tab-separated values fill one cell each.
    bool allTabs = clip.StoryCounts[stMain] > 0;
    // One paragraph without a tab is enough to turn the splitting off. Two paragraphs "a, tab, b"
    // and "c, tab, d" give four values; if the second has no tab, there are two values and the
    // first keeps its tab.
    for (int32_t p = 0; p < clip.StoryCounts[stMain] && allTabs; ++p) {
        const TPar& par = *clip.ParAt(p);
        bool tab = false;
        for (int32_t k = 0; k < par.CharCount && !tab; ++k)
            tab = par.GetChar(k) == u'\t' || par.GetChar(k) == 9;
        allTabs = tab;
    }
    std::vector<std::pair<TMemory, TParFormat>> values;
    for (int32_t p = 0; p < clip.StoryCounts[stMain]; ++p) {
        const TPar& par = *clip.ParAt(p);
        TMemory piece;
        AppendCharFormatCodes(piece, par.CharFormatAt(0), nullptr);
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item)) {
            const bool parEnd
                = item.IsCode && item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scParEnd;
            const bool tab
                = item.IsCode && item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == 9;
            // The end marks are left out of the value because the cell loop below writes a new
            // cell end and paragraph end. The IsCode test keeps text runs from being dropped along
            // with them.
            if (parEnd || item.Entry.Code == pcCellEnd || item.Entry.Code == pcRowEnd) {
                if (item.IsCode)
                    continue;
            }
            if (allTabs && tab) {
                values.emplace_back(std::move(piece), par.Format);
                piece = TMemory {};
                // The value after a tab starts a new block, which needs format codes of its own;
                // it begins with the format at the paragraph's start.
                AppendCharFormatCodes(piece, par.CharFormatAt(0), nullptr);
                continue;
            }
            piece.Append(par.Content.Data() + item.Offset, item.Size());
        }
        values.emplace_back(std::move(piece), par.Format);
    }
    if (values.empty())
        return;
    doc_.ExpandFragmentToCells(*split);
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < split->Count(); ++i) {
        const int32_t start = split->GetRange(i).Start.Par;
        if (doc_.IsInMergedCell(start))
            continue;
        const int32_t first = doc_.FirstParOfCell(start);
        if (cells.empty() || cells.back() != first)
            cells.push_back(first);
    }
    Deselect(doc_, 0);
    TCellLoopFlags flags(doc_);
    for (size_t i = cells.size(); i-- > 0;) {
        const int32_t first = cells[i];
        const int32_t last = doc_.LastParOfCell(first);
        TParFormat format = doc_.ParAt(first)->Format;
        TMemory block;
        const auto& [content, clipFormat] = values[i % values.size()];
        // The bytes are copied, not moved, since a value is used again when there are more cells
        // than values.
        block.Append(content.Data(), content.Size());
        AppendContentCode(block, pcCellEnd, 0);
        AppendParagraphEnd(block, format);
        const int story = std::clamp(doc_.StoryOfPar(first), 0, kStoryCount - 1);
        InsertContent(doc_, std::move(block), { first, 0, 0, 0 }, 0, uint8_t(story), 1);
        // Exactly one paragraph was inserted at `first`, so the cell's old paragraphs now run from
        // first + 1 to last + 1.
        DeleteParagraphs(doc_, first + 1, last + 1);
    }
}

void TPaste::PasteOverRanges()
{
    if (!savedSelection_)
        return;
    TFragmentPtr ranges = CloneFragment(*savedSelection_);
    for (int32_t i = ranges->Count(); i-- > 0;) {
        const TTextRange range = ranges->GetRange(i);
        const bool inTable
            = doc_.IsParInTable(range.Start.Par) && doc_.InSameTable(range.Start.Par, range.End.Par);
        // The source is loaded anew for each range, because the load depends on the target
        // paragraph and tables are flattened only for ranges within one table. If a load fails,
        // the ranges further down have already been pasted over and those above stay as they are.
        LoadSource(range.Start.Par, !inTable);
        if (load_.Failed)
            return;
        if (inTable)
            for (int32_t p = 0; p < clip_->StoryCounts[stMain]; ++p)
                clip_->ParAt(p)->Format.Set(ppInTable, 1);
        SelectRange(doc_, range, 0);
        PasteAtCaret();
        Deselect(doc_, 0);
    }
}

void TPaste::PasteBlock()
{
    const TTextPos start = SelStartOrCaret(doc_);
    // The selection is only lifted, not deleted: a block goes in beside the existing text.
    if (HasSelection(doc_))
        Deselect(doc_, 0);
    const int32_t n = clip_->StoryCounts[stMain];
    const int story = std::clamp(doc_.StoryOfPar(start.Par), 0, kStoryCount - 1);
    const bool inTable = doc_.IsParInTable(start.Par);
    // Bounds the search for lines, so a block begun in a cell does not run on into the next cell.
    const int32_t lastPar = inTable ? doc_.LastParOfCell(start.Par) : doc_.LastParOfStory(story);
    // The column of the copy continues straight down: in each line from the start's line on, the
    // character at the start's horizontal position (paragraphs not laid out keep its offset).
    const TPar& startPar = *doc_.ParAt(start.Par);
    const int32_t startLine
        = startPar.Lines.empty() ? 0 : LineOfOffset(startPar, start.Offset, kNoLinePreference, false);
    int32_t x = -1;
    if (startLine >= 0 && size_t(startLine) < startPar.Lines.size()) {
        TLine& line = *startPar.Lines[size_t(startLine)];
        x = LineCharX(line, start.Offset - line.FirstChar);
    }
    std::vector<TTextPos> positions;
    // Finds one position for each clipboard paragraph before anything is inserted, as the lines
    // and offsets read here hold only for the unchanged text. If the start is in the second of
    // three lines, that paragraph gives two positions and the next paragraph goes on from its
    // first line.
    for (int32_t p = start.Par; p <= lastPar && int32_t(positions.size()) < n; ++p) {
        if (doc_.IsRowEndPar(p) || doc_.IsInMergedCell(p))
            continue;
        const TPar& par = *doc_.ParAt(p);
        const int32_t length = std::max(par.CharCount - 1, 0);
        if (x < 0 || par.Lines.empty()) {
            positions.push_back({ p, std::min(start.Offset, length), 0, 0 });
            continue;
        }
        for (size_t l = p == start.Par ? size_t(std::max(startLine, 0)) : 0;
             l < par.Lines.size() && int32_t(positions.size()) < n; ++l) {
            TLine& line = *par.Lines[l];
            // The limit keeps the position in front of the paragraph's end mark, so text never
            // lands behind it.
            positions.push_back(
                { p, std::min(line.FirstChar + LineCharAtX(line, x), length), 0, int32_t(l) });
        }
    }
    if (int32_t(positions.size()) < n) {
        // The paragraphs the block needs are added at the end of the story (or of the cell).
        const int32_t missing = n - int32_t(positions.size());
        const TPar& last = *doc_.ParAt(lastPar);
        const TTextPos end { lastPar, std::max(last.CharCount - 1, 0), 0, 0 };
        UpdateTypingFormat(doc_, end, 0);
        // Each break adds one empty paragraph after lastPar. With five paragraphs to place and
        // three positions found, two are added, and lastPar + 1 and lastPar + 2 take the rest. The
        // positions already found do not move, as none lies beyond this end.
        InsertPlainText(doc_, std::u16string(size_t(missing), u'\r'), end, ifBreaksInTables);
        for (int32_t k = 1; k <= missing; ++k)
            positions.push_back({ lastPar + k, 0, 0, 0 });
    }
    for (int32_t j = n; j-- > 0;) {
        const TPar& par = *clip_->ParAt(j);
        // The paragraph end stays behind, because carrying it over would break the target line. An
        // empty clipboard paragraph inserts nothing but still uses up its position, which keeps
        // the following ones on their lines.
        const int32_t end = par.GetLastChar() == scParEnd ? par.CharCount - 1 : par.CharCount;
        if (end > 0)
            TransferRange({ { j, 0, 0, 0 }, { j, end, 0, 0 } }, positions[size_t(j)]);
    }
}

} // namespace vel

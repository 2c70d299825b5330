/*
 * Gives table rows new formats as one undoable step and connects the table commands to their
 * workers. FormatRows snaps the requested edges, aligns paragraphs if asked, and runs a
 * TFormatRowsOperation only when some word of a row differs. The operation's constructor stores
 * the differing words in Record as a stack; Undo reads them from the end and swaps each with the
 * row's present word, so the next call reverses the last. Relative widths of the whole table are
 * remembered beside Record, because they are computed during the first application and not
 * requested.
 */
#include "editing/tables/FormatRowsStep.h"

#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableCommands.h"
#include "editing/tables/TableConvert.h"
#include "editing/tables/TableEditing.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Rounding.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// A row's words are numbered as if its cells followed its fields in one block: the fields' words,
// then each of the 64 slots' words in turn.
constexpr size_t kFieldBytes = sizeof(TRowFields);
constexpr size_t kRowBytes = kFieldBytes + size_t(kCellSlots) * sizeof(TCellFormat);
static_assert(kFieldBytes % sizeof(uint32_t) == 0 && sizeof(TCellFormat) % sizeof(uint32_t) == 0);

// The words worth looking at in two rows: the fields and the slots either row holds.
size_t WordsToCompare(const TRowFormat& a, const TRowFormat& b)
{
    // The larger of the two counts is needed: a slot held by only one row is a difference too.
    const size_t held = size_t(std::max(a.Cells.Held(), b.Cells.Held()));
    return (kFieldBytes + held * sizeof(TCellFormat)) / 4;
}

// Takes an index in words, not bytes. If the fields took 100 bytes and a slot 80, word 50 would be
// byte 200, which is 100 past the fields and so byte 20 of slot 1.
uint32_t WordAt(const TRowFormat& format, size_t index)
{
    const size_t offset = index * 4;
    const uint8_t* bytes;
    if (offset < kFieldBytes) {
        bytes = reinterpret_cast<const uint8_t*>(static_cast<const TRowFields*>(&format)) + offset;
    } else {
        const size_t at = offset - kFieldBytes;
        bytes = reinterpret_cast<const uint8_t*>(&format.Cells[int32_t(at / sizeof(TCellFormat))])
            + at % sizeof(TCellFormat);
    }
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Takes a byte offset, unlike WordAt, which takes a word index; Record stores byte offsets, so
// Undo divides by 4 for the one and not for the other.
void SetWordAt(TRowFormat& format, size_t offset, uint32_t word)
{
    uint8_t* bytes;
    if (offset < kFieldBytes) {
        bytes = reinterpret_cast<uint8_t*>(static_cast<TRowFields*>(&format)) + offset;
    } else {
        const size_t at = offset - kFieldBytes;
        bytes = reinterpret_cast<uint8_t*>(&format.Cells[int32_t(at / sizeof(TCellFormat))])
            + at % sizeof(TCellFormat);
    }
    std::memcpy(bytes, &word, 4);
}

// A row without usable cells gives its left edge, so it counts as having no width of its own when
// Undo looks for the widest row.
int32_t RightEdgeOfLastCell(const TRowFormat& format)
{
    const int32_t count = UsableCellCount(format);
    return count > 0 ? format.Cells[count - 1].Right : format.Left;
}

// The paragraphs of the selection, or of the caret's cell, take the alignment; row-end paragraphs keep
// theirs.
void AlignTableParagraphs(TDoc& doc, uint8_t alignment)
{
    // A last below first means that no run of paragraphs is open.
    int32_t first = 0;
    int32_t last = -1;
    std::vector<std::pair<int32_t, int32_t>> spans;
    if (HasSelection(doc)) {
        for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
            const TTextRange& range = (*doc.Selection)[i];
            // A range that ends at offset 0 of a later paragraph takes nothing of that paragraph:
            // from paragraph 3 to the start of 6 gives 3 to 5.
            spans.emplace_back(range.Start.Par,
                range.End.Offset == 0 && range.End.Par > range.Start.Par ? range.End.Par - 1 : range.End.Par);
        }
    } else if (doc.IsParInTable(doc.Caret.Par)) {
        spans.emplace_back(doc.FirstParOfCell(doc.Caret.Par), doc.LastParOfCell(doc.Caret.Par));
    }
    // Only the alignment is set; the other properties stay unset in the format that is applied.
    TParFormat format = UnsetParFormat();
    format.Set(ppAlignment, alignment);
    // Neighbouring paragraphs are gathered into runs so that each run is formatted by one call.
    // The loop goes one past the end to close the last run: for 10 to 13 with a row end at 12, it
    // formats 10 to 11 when it reaches 12, and 13 when it reaches 14.
    for (const auto& [from, to] : spans)
        for (int32_t p = from; p <= to + 1; ++p) {
            const bool take = p <= to && !doc.IsRowEndPar(p);
            if (take && last < first) {
                first = p;
                last = p;
            } else if (take) {
                last = p;
            } else if (last >= first) {
                FormatParRange(doc, first, last, format);
                last = first - 1;
            }
        }
}

// The separator a conversion was given, or the one last chosen; a stored value below 32 other than
// paragraph ends stands for tabs.
char16_t SeparatorOrSetting(char16_t given)
{
    // A zero means that the command named no separator. The test below applies to a given
    // separator as well as to the stored one.
    int32_t value = given != 0 ? int32_t(given) : GetConfigMan().General().tableToTextCellSep;
    if (value < 32 && value != kSeparatorParagraphs)
        value = kSeparatorTabs;
    return char16_t(value);
}

} // namespace

TFormatRowsOperation::TFormatRowsOperation(TDoc& doc, const TFormatRows_Request& request)
    : TSubOperation(doc)
    , Rows(request.Rows)
    , TablePar(
          doc.IsInMergedCell(request.TablePar) ? doc.MergedCellStartPar(request.TablePar) : request.TablePar)
    , UndoScrollPoint(request.UndoScrollPoint)
    , RedoScrollPoint(request.RedoScrollPoint)
    , ScrollPos(request.ScrollPos)
{
    // The shorter list decides, so a row without a format, or a format without a row, is left out.
    const size_t count = std::min(request.Rows.size(), request.Formats.size());
    // Rows and words are pushed from last to first because Undo pops them from the end and so
    // meets them in ascending order. If words 2 and 5 of row 1 change, the entries are value of 5,
    // 20, value of 2, 8, then the pair count 2 and the row 1.
    for (size_t r = count; r-- > 0;) {
        const TRowFormat& now = request.Rows[r]->Format;
        const TRowFormat& wanted = request.Formats[r];
        uint32_t pairs = 0;
        for (size_t w = WordsToCompare(now, wanted); w-- > 0;) {
            const uint32_t next = WordAt(wanted, w);
            if (next == WordAt(now, w))
                continue;
            Record.push_back(next);
            Record.push_back(uint32_t(w * 4));
            ++pairs;
        }
        // An unchanged row leaves no entry; if no row leaves one, Changes() is false and
        // FormatRows drops the step.
        if (pairs > 0) {
            Record.push_back(pairs);
            Record.push_back(uint32_t(r));
        }
    }
}

// Covers the rows of the whole table, not just those in Rows, since the width computation in Undo
// touches them all. Empty when TablePar is not in a table.
TFormatRowsOperation::TWidths TFormatRowsOperation::TableWidths() const
{
    TWidths widths;
    std::vector<TTableRow*> rows;
    TTextRange table;
    if (Doc.IsParInTable(TablePar))
        Doc.GetTableRows(TablePar, rows, table);
    for (TTableRow* row : rows)
        widths.emplace_back(row, row->Format.WidthPct);
    return widths;
}

void TFormatRowsOperation::SetWidths(const TWidths& widths)
{
    for (const auto& [row, pct] : widths)
        row->Format.WidthPct = pct;
}

// Serves for doing, undoing and redoing alike: the first call applies the request, the second
// restores the old state, the third applies it again. applications_ counts the calls and tells
// these cases apart.
void TFormatRowsOperation::Undo()
{
    MarkRelayoutFrom(Doc, TablePar);
    // Must come before the exchange below, which may itself change WidthPct in the rows.
    if (applications_ == 0)
        widthsBefore_ = TableWidths();
    size_t at = Record.size();
    while (at >= 2) {
        const uint32_t row = Record[at - 1];
        const uint32_t pairs = Record[at - 2];
        at -= 2;
        // With a row index out of range the pairs are still popped, only not applied; otherwise
        // the reading position would lose its place in Record.
        TRowFormat* format = row < Rows.size() ? &Rows[row]->Format : nullptr;
        for (uint32_t k = 0; k < pairs && at >= 2; ++k) {
            const uint32_t offset = Record[at - 1];
            uint32_t& value = Record[at - 2];
            at -= 2;
            // Skips an offset that is not on a word boundary or would reach past the last slot.
            if (!format || offset % 4 != 0 || offset + 4 > kRowBytes)
                continue;
            // The row's old word takes the place of the stored one, so Record keeps its size and
            // layout and is ready for the opposite direction.
            const uint32_t old = WordAt(*format, offset / 4);
            SetWordAt(*format, offset, value);
            value = old;
        }
    }
    if (applications_ == 0) {
        // The relative widths follow the new edges: the widest row's span over the width that 100 %
        // stood for at the last layout.
        const TWidths rows = TableWidths();
        if (!rows.empty()) {
            // The span runs from the leftmost row start to the rightmost cell edge, as rows may
            // start at different places.
            int32_t minLeft = rows.front().first->Format.Left;
            for (const auto& [row, pct] : rows)
                minLeft = std::min(minLeft, row->Format.Left);
            int32_t width = 0;
            for (const auto& [row, pct] : rows)
                width = std::max(width, RightEdgeOfLastCell(row->Format) - minLeft);
            const int32_t layoutWidth = rows.front().first->Format.LayoutWidth;
            // With a LayoutWidth of 9000 and a new span of 4500, rows with a relative width get
            // half of kFullWidthPct. Rows with a width of 0 keep it, and without a layout width
            // there is nothing to divide by.
            if (layoutWidth != 0)
                for (const auto& [row, pct] : rows)
                    if (row->Format.WidthPct != 0)
                        row->Format.WidthPct = MulDiv(width, kFullWidthPct, layoutWidth);
        }
        // Kept so that a redo restores these widths instead of computing them from a layout width
        // that may have changed since.
        widthsAfter_ = TableWidths();
    } else {
        // The count is 1 at the first undo, which restores the widths from before, and 2 at the
        // first redo, which restores those from after.
        SetWidths(applications_ % 2 == 1 ? widthsBefore_ : widthsAfter_);
    }
    ++applications_;
    for (TTableRow* row : Rows)
        row->Format.GeometryDirty = 1;
    TPostActions& actions = CurrentPostActions(Doc);
    // The point depends on the direction of the call, while the anchor is the same for both.
    const TPoint& point = Doc.Flag(TModeFlag::UndoRunning) ? UndoScrollPoint : RedoScrollPoint;
    actions.CaretX = point.x;
    actions.CaretY = point.y;
    actions.CaretAnchor = ScrollPos;
    Doc.ResetTableCaches();
    Doc.SetFlag(TModeFlag::ListsStale, true);
}

void FormatRows(TDoc& doc, const TFormatRows_Request& request)
{
    // New edges within a few twips of an edge the table already has take that edge, so that dragged
    // or computed edges line up with the columns around them.
    TFormatRows_Request snapped = request;
    if (doc.IsParInTable(request.TablePar)) {
        const std::vector<int32_t> edges = doc.GetTableColumnEdges(request.TablePar, true);
        for (TRowFormat& format : snapped.Formats) {
            format.Left = SnapToNearValue(format.Left, edges);
            // An unset edge must stay unset, so it is not compared with the existing edges.
            for (int32_t c = 0; c < UsableCellCount(format); ++c)
                if (format.Cells[c].Right != kUnset32)
                    format.Cells[c].Right = SnapToNearValue(format.Cells[c].Right, edges);
        }
    }
    // The alignment is applied ahead of the row step and does not depend on it: it takes effect
    // even when no row format changes. The default of 255 skips it.
    if (request.ParAlign <= 3)
        AlignTableParagraphs(doc, request.ParAlign);
    auto step = std::make_unique<TFormatRowsOperation>(doc, snapped);
    if (step->Changes())
        ExecuteStep(std::move(step));
}

// Each worker unpacks its command's arguments and calls the function that does the work. Most
// report true whatever that function did; the column insertions pass on its own result.
void RegisterTableCommands()
{
    // Formatting rows and cells moves no text: the caret and the selection stay where they are (the
    // steps set no place of their own, and what the last edit left in the record is not this one's).
    RegisterCommandWorker<dcFormatRows>([](TDoc& doc, const TFormatRowsArgs& args) {
        KeepSelectionAfterEdit(doc);
        // A missing request changes no format, yet the command still counts as handled.
        if (args.Request)
            FormatRows(doc, *args.Request);
        return true;
    });
    RegisterCommandWorker<dcInsertTable>([](TDoc& doc, const TNewTableArgs& args) {
        InsertTable(doc, args.Rows, args.Columns, args.Formats, args.Join);
        return true;
    });
    RegisterCommandWorker<dcGoToNextCell>([](TDoc& doc) {
        GoToNextCell(doc, doc.Caret.Par);
        return true;
    });
    RegisterCommandWorker<dcMergeCells>([](TDoc& doc) {
        MergeCells(doc);
        return true;
    });
    RegisterCommandWorker<dcSplitCells>([](TDoc& doc, const TSplitCellsArgs& args) {
        SplitCells(doc, args.Columns, args.Rows);
        return true;
    });
    RegisterCommandWorker<dcSplitTable>([](TDoc& doc) {
        SplitTable(doc);
        return true;
    });
    RegisterCommandWorker<dcDeleteCells>([](TDoc& doc, const TDeleteCellsArgs& args) {
        DeleteCells(doc, args.Mode);
        return true;
    });
    RegisterCommandWorker<dcDistributeRows>([](TDoc& doc) {
        KeepSelectionAfterEdit(doc);
        DistributeRows(doc);
        return true;
    });
    RegisterCommandWorker<dcDistributeColumns>([](TDoc& doc) {
        KeepSelectionAfterEdit(doc);
        DistributeColumns(doc);
        return true;
    });
    // An insertion passed by the caller goes in wherever the caret is; without one, the insertion
    // made by RowEndEnterInsert is used, and only with the caret in a table.
    RegisterCommandWorker<dcInsertAtTableMarker>([](TDoc& doc, const TInsertAtTableMarkerArgs& args) {
        if (args.Insert)
            InsertAtTableMarker(doc, *args.Insert);
        else if (doc.IsParInTable(doc.Caret.Par))
            InsertAtTableMarker(doc, RowEndEnterInsert(doc));
        return true;
    });
    RegisterCommandWorker<dcInsertRowsAbove>([](TDoc& doc) {
        InsertRows(doc, true);
        return true;
    });
    RegisterCommandWorker<dcInsertRowsBelow>([](TDoc& doc) {
        InsertRows(doc, false);
        return true;
    });
    RegisterCommandWorker<dcInsertColumnsLeft>(
        [](TDoc& doc) { return InsertColumns(doc, true, nullptr, false); });
    RegisterCommandWorker<dcInsertColumnsRight>(
        [](TDoc& doc) { return InsertColumns(doc, false, nullptr, false); });
    RegisterCommandWorker<dcInsertCells>([](TDoc& doc, const TInsertCellsArgs& args) {
        InsertCells(doc, args.ShiftDown);
        return true;
    });
    RegisterCommandWorker<dcMatchTableAbove>([](TDoc& doc, const TMatchTableAboveArgs& args) {
        // A FirstPar of 0 or less stands for the caret's paragraph.
        MatchTableAbove(doc, args.FirstPar > 0 ? args.FirstPar : doc.Caret.Par);
        return true;
    });
    RegisterCommandWorker<dcTableToText>([](TDoc& doc, const TTableToTextArgs& args) {
        TableToText(doc, SeparatorOrSetting(args.Separator));
        return true;
    });
    RegisterCommandWorker<dcTextToTable>([](TDoc& doc, const TTextToTableArgs& args) {
        TextToTable(doc, args.Columns, args.Rows, SeparatorOrSetting(args.Separator));
        return true;
    });
    RegisterCommandWorker<dcSortTableRows>([](TDoc& doc, const TSortTableRowsArgs& args) {
        // Without settings, default-constructed ones are passed on, and SortTableRows decides from
        // their keys whether there is anything to sort by.
        SortTableRows(doc, args.Settings ? *args.Settings : TSortRowsSettings {});
        return true;
    });
}

} // namespace vel

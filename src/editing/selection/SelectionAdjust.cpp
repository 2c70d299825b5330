/*
 * Reshapes ranges so that they fit paragraphs, table cells and collapsed headings. ClampRangeEnds
 * is the base step that orders and tidies two ends; the table adjustment and the removal of
 * collapsed text run it on their ranges. The functions that produce several ranges gather them in
 * an acquired fragment, or take a ready one, before changing the caller's. Those that change a
 * fragment normalise it at the end, and the loops that replace or drop entries run from the last
 * to the first so that indexes still to be visited stay valid.
 */
#include "editing/selection/SelectionAdjust.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/paint/view/CollapsedHeadings.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

int32_t ParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

void AppendOrSet(TCompoundFragment& fragment, bool& any, const TTextRange& range)
{
    // The first range replaces whatever the fragment holds and later ones join it. Callers also
    // read `any` afterwards to learn whether anything was added.
    if (any)
        fragment.AppendRange(range);
    else
        fragment.SetRange(range);
    any = true;
}

// The two corner cells of a range within one table, and the band from the leftmost to the rightmost
// of their edges.
void CornerBand(TDoc& doc, const TTextRange& range, int32_t& left, int32_t& right)
{
    int32_t l1 = 0, r1 = 0, l2 = 0, r2 = 0;
    doc.GetCellBounds(range.Start.Par, l1, r1);
    doc.GetCellBounds(range.End.Par, l2, r2);
    // The end cell may lie left of the start cell, so both edges are compared: a start cell at 300
    // to 400 and an end cell at 100 to 200 give the band 100 to 400.
    left = std::min(l1, l2);
    right = std::max(r1, r2);
}

} // namespace

void ClampRangeEnds(const TDoc& doc, int32_t& startPar, int32_t& startOffset, int32_t& endPar,
    int32_t& endOffset, bool tableAware)
{
    const int32_t count = doc.ParCount();
    // One bad paragraph number makes the whole range empty at (0, 0). An empty document ends here
    // too, because each number is then >= count.
    if (startPar < 0 || endPar < 0 || startPar >= count || endPar >= count) {
        startPar = startOffset = endPar = endOffset = 0;
        return;
    }
    startOffset = std::clamp(startOffset, 0, ParLength(doc, startPar));
    endOffset = std::clamp(endOffset, 0, ParLength(doc, endPar));
    if (endPar < startPar || (endPar == startPar && endOffset < startOffset)) {
        std::swap(startPar, endPar);
        std::swap(startOffset, endOffset);
    }
    // Selecting from after one paragraph mark means starting with the next paragraph. With
    // paragraph 3 of length 12, (3, 12) to (5, 0) becomes (4, 0) to the end of paragraph 4, once
    // the end is moved below.
    if (startOffset == ParLength(doc, startPar) && startPar + 1 < count) {
        if (!doc.IsCellEndPar(startPar)) {
            ++startPar;
            startOffset = 0;
        }
    }
    if (endOffset == 0 && endPar > 0 && !(tableAware && doc.IsParInTable(endPar))) {
        --endPar;
        endOffset = ParLength(doc, endPar);
    }
    // The two moves can pass each other on an empty range: with length 12 in paragraph 3, (3, 12)
    // to (3, 12) has its start moved to (4, 0) while its end stays behind. The end then joins the
    // start, and the range is empty again.
    if (endPar < startPar || (endPar == startPar && endOffset < startOffset)) {
        endPar = startPar;
        endOffset = startOffset;
    }
}

void ClampRange(const TDoc& doc, TTextRange& range, bool tableAware)
{
    ClampRangeEnds(doc, range.Start.Par, range.Start.Offset, range.End.Par, range.End.Offset, tableAware);
}

void AdjustSelectionToTables(TDoc& doc, TCompoundFragment& ranges)
{
    if (IsFragmentEmpty(&ranges))
        return;
    // A single range that is exactly one table stays one range; the steps below would break it up
    // into its cells.
    if (ranges.Count() == 1 && doc.IsParInTable(ranges[0].Start.Par)) {
        TTextRange table;
        doc.GetTableRange(ranges[0].Start.Par, table);
        if (RangesEqual(table, ranges[0]))
            return;
    }
    for (int32_t i = ranges.Count() - 1; i >= 0; --i) {
        TTextRange range = ranges[i];
        ClampRange(doc, range, true);
        const bool startIn = doc.IsParInTable(range.Start.Par);
        const bool endIn = doc.IsParInTable(range.End.Par);
        // A range inside one cell that reaches the cell's end takes the whole cell, wherever in
        // the cell it began.
        if (endIn && doc.InSameCell(range.Start.Par, range.End.Par)) {
            TTextRange cell;
            doc.GetCellRange(range.End.Par, cell);
            if (PositionsEqual(range.End, cell.End))
                range.Start = cell.Start;
        }
        // When neither end is in a table the range stays as it is, even if it runs across whole
        // tables in between.
        if (range.Start.Par == range.End.Par || (!startIn && !endIn)) {
            ranges[i] = range;
            continue;
        }
        // Between two cells of one table the range turns into the cells within the column band.
        // With NoTableAdjust set, such a range goes on to the row widening below instead.
        if (startIn && endIn && doc.InSameTable(range.Start.Par, range.End.Par)
            && !doc.Flag(TModeFlag::NoTableAdjust)) {
            if (doc.InSameCell(range.Start.Par, range.End.Par)) {
                ranges[i] = range;
                continue;
            }
            int32_t left = 0, right = 0;
            CornerBand(doc, range, left, right);
            TFragmentPtr cells = doc.CellsInColumnBand(range, kUnset32, kUnset32, left, right);
            if (ranges.Count() == 1) {
                ranges.Assign(*cells);
                continue;
            }
            // The cells take the place of range i. Inserting them from last to first at the same
            // index keeps their order and leaves the ranges before i where they are.
            ranges.DeleteRange(i);
            for (int32_t k = cells->Count() - 1; k >= 0; --k)
                ranges.InsertRange(i, (*cells)[k]);
            continue;
        }
        // The other end outside the table (or in another one): ends in tables take whole rows.
        if (startIn) {
            TTextRange row;
            doc.GetRowRange(range.Start.Par, row);
            range.Start = row.Start;
        }
        if (endIn) {
            TTextRange row;
            doc.GetRowRange(range.End.Par, row);
            range.End = row.End;
        }
        ranges[i] = range;
    }
    doc.NormalizeFragment(ranges);
}

void AdjustSelectionToTables(TDoc& doc)
{
    if (doc.Selection)
        AdjustSelectionToTables(doc, *doc.Selection);
}

// Walks each range from piece to piece, where a piece ends at the cell's end, before the next
// table paragraph or at the range's end. If paragraphs 0 and 1 are plain and 2 and 3 are cells of
// one paragraph, (0, 4) to (3, 2) gives (0, 4) to the end of 1, all of 2, and (3, 0) to (3, 2).
void SplitRangesAtCells(TDoc& doc, TCompoundFragment& ranges)
{
    TFragmentPtr result = AcquireFragment();
    bool any = false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange range = ranges[i];
        if (IsRangeEmpty(range)) {
            AppendOrSet(*result, any, range);
            continue;
        }
        TTextPos from = range.Start;
        while (ComparePositions(from, range.End) < 0) {
            TTextRange piece;
            if (doc.IsParInTable(from.Par)) {
                TTextRange cell;
                doc.GetCellRange(from.Par, cell);
                piece.Start = from;
                piece.End = ComparePositions(cell.End, range.End) < 0 ? cell.End : range.End;
            } else {
                // Up to the next table paragraph or the range's end.
                int32_t p = from.Par;
                while (p < range.End.Par && !doc.IsParInTable(p + 1))
                    ++p;
                piece.Start = from;
                if (p >= range.End.Par)
                    piece.End = range.End;
                else
                    MakePos(p, ParLength(doc, p), piece.End);
            }
            AppendOrSet(*result, any, piece);
            // Stops here at the end of the document, where the step below would lead to a
            // paragraph that doesn't exist.
            if (piece.End.Par >= doc.ParCount() - 1 && PositionsEqual(piece.End, range.End))
                break;
            MakePos(piece.End.Par + 1, 0, from);
            if (ComparePositions(piece.End, range.End) >= 0)
                break;
        }
    }
    if (!any)
        ResetFragment(*result);
    ranges.Assign(*result);
    doc.NormalizeFragment(ranges);
}

void ComplementRanges(TDoc& doc, TCompoundFragment& ranges, const TTextRange& outer)
{
    TFragmentPtr gaps = AcquireFragment();
    bool any = false;
    TTextPos from = outer.Start;
    auto addGap = [&](TTextPos start, TTextPos end) {
        // Gap ends are moved off paragraph boundaries. If paragraph 2 is selected, the gap before
        // it ends at the end of paragraph 1 and the gap after it starts at (3, 0). Between
        // selected paragraphs 2 and 3 the moved ends cross, and the gap becomes empty.
        if (start.Offset >= ParLength(doc, start.Par) && start.Par < outer.End.Par)
            MakePos(start.Par + 1, 0, start);
        if (end.Offset == 0 && end.Par > outer.Start.Par)
            MakePos(end.Par - 1, ParLength(doc, end.Par - 1), end);
        if (ComparePositions(end, start) < 0)
            end = start;
        TTextRange gap { start, end };
        // An empty gap is accepted only as the first one, so the result has a range even when the
        // ranges cover everything.
        if (!IsRangeEmpty(gap) || !any)
            AppendOrSet(*gaps, any, gap);
    };
    // An empty selection counts as no range at all, so the whole outer range becomes the single
    // gap and isn't cut in two at the caret's place. The loop expects the ranges in document
    // order, since each gap starts where the range before it ended.
    const bool empty = IsFragmentEmpty(&ranges);
    for (int32_t i = 0; !empty && i < ranges.Count(); ++i) {
        addGap(from, ranges[i].Start);
        from = ranges[i].End;
    }
    addGap(from, outer.End);
    // An empty gap stays only while it is the only one.
    for (int32_t i = gaps->Count() - 1; i >= 0 && gaps->Count() > 1; --i)
        if (IsRangeEmpty((*gaps)[i]))
            gaps->DeleteRange(i);
    ranges.Assign(*gaps);
    SplitRangesAtCells(doc, ranges);
}

void ExcludeCollapsedText(TDoc& doc, TCompoundFragment& ranges)
{
    if (UpdateCollapsedRanges(doc) == 0)
        return;
    const std::vector<int32_t>& blocks = DocCollapseState(doc).CollapsedRanges;
    TFragmentPtr hidden = AcquireFragment();
    bool any = false;
    // The list holds pairs of first and last paragraph, both included: 4, 6, 10, 12 hides
    // paragraphs 4 to 6 and 10 to 12.
    for (size_t i = 0; i + 1 < blocks.size(); i += 2) {
        TTextRange block;
        MakeRange(blocks[i], 0, blocks[i + 1], ParLength(doc, blocks[i + 1]), block);
        AppendOrSet(*hidden, any, block);
    }
    // Notes whose references are hidden are hidden with them.
    for (int32_t i = ranges.Count() - 1; i >= 0; --i) {
        const TTextRange& r = ranges[i];
        // Goes backwards and stops at the first range that touches no note, which relies on note
        // paragraphs coming after the other text.
        if (!doc.IsNotePar(r.End.Par) && !doc.IsNotePar(r.Start.Par))
            break;
        for (int32_t p = std::max(r.Start.Par, 0); p <= r.End.Par && p < doc.ParCount(); ++p)
            if (doc.IsNotePar(p) && IsInCollapsedNote(doc, p)) {
                TTextRange par;
                MakeRange(p, 0, p, ParLength(doc, p), par);
                AppendOrSet(*hidden, any, par);
            }
    }
    if (!any)
        return;
    ranges.Subtract(*hidden);
    // Taking text out can leave a piece that starts after a paragraph mark or ends at offset 0, so
    // each piece is clamped again.
    for (int32_t i = 0; i < ranges.Count(); ++i)
        ClampRange(doc, ranges[i], false);
    doc.NormalizeFragment(ranges);
}

bool ExtendRangesOverCollapsed(TDoc& doc, TCompoundFragment& ranges)
{
    bool changed = false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        TTextRange& r = ranges[i];
        // Only ranges that start at offset 0 and end after a paragraph mark qualify; part of a
        // heading doesn't take in what is hidden below it.
        if (r.Start.Offset != 0 || r.End.Offset != ParLength(doc, r.End.Par)
            || r.End.Par + 1 >= doc.ParCount())
            continue;
        int32_t first = -1, last = -1;
        FindCollapsedRange(doc, r.End.Par + 1, first, last);
        // The block has to begin right after the range. If paragraph 4 is selected and 5 to 9 are
        // collapsed, the range now ends at the end of 9.
        if (first != r.End.Par + 1)
            continue;
        MakePos(last, ParLength(doc, last), r.End);
        changed = true;
    }
    if (changed)
        doc.NormalizeFragment(ranges);
    return changed;
}

} // namespace vel

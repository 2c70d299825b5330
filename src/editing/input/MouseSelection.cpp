#include "editing/input/MouseSelection.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/lines/Line.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/text/TextExtraction.h"
#include "editing/input/KeyNavigation.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

// Edit Flags bit 4: a mouse selection takes whole words.
constexpr int32_t kSelectWholeWords = 1 << 4;
// Edit Flags bit 15: a link is followed by Ctrl+click only (else by a plain click).
constexpr int32_t kCtrlClickFollowsLinks = 1 << 15;

TTextRange Caret(const TTextPos& pos)
{
    return { pos, pos };
}

TTextRange WordRange(TDoc& doc, const THitRecord& hit)
{
    const TTextPos at = hit.Character.Par != kNoHitPar ? hit.Character : hit.Position;
    const TWordSpan word = GetWordAt(doc, at);
    if (word.Length > 0)
        return { { word.Par, word.Start, 0, 0 }, { word.Par, word.Start + word.Length, 0, 0 } };
    // Beyond a word the single character is selected.
    const TPar* par = doc.ParAt(at.Par);
    if (par && at.Offset < par->CharCount - 1)
        return { { at.Par, at.Offset, 0, 0 }, { at.Par, at.Offset + 1, 0, 0 } };
    return Caret(hit.Position);
}

// The cell's text, or its whole row, from the layout's cell box.
TTextRange CellRange(const THitRecord& hit, bool row)
{
    const TTextRange& r = row ? hit.CellBox->RowRange : hit.CellBox->CellRange;
    return { { r.Start.Par, r.Start.Offset, 0, 0 }, { r.End.Par, r.End.Offset, 0, 0 } };
}

TTextRange SentenceRange(TDoc& doc, const TTextPos& pos)
{
    TTextRange range {};
    GetSentenceAt(doc, pos, range);
    return range;
}

TTextRange ParagraphRange(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return { { par, 0, 0, 0 }, { par, p ? p->CharCount : 0, 0, 0 } };
}

TTextRange LineRange(const THitRecord& hit)
{
    if (!hit.Line)
        return Caret(hit.Position);
    const int32_t par = hit.Position.Par;
    return { { par, hit.Line->FirstChar, 0, hit.Line->Index },
        { par, hit.Line->EndChar(), 0, hit.Line->Index } };
}

// The unit's range around a position (for lines the hit's line).
TTextRange UnitRange(TDoc& doc, const THitRecord& hit, TSelectionUnit unit)
{
    switch (unit) {
    case suWord:
        return WordRange(doc, hit);
    case suSentence:
        return SentenceRange(doc, hit.Position);
    case suLine:
        return LineRange(hit);
    case suParagraph:
        return ParagraphRange(doc, hit.Position.Par);
    default:
        return Caret(hit.Position);
    }
}

void Select(TDoc& doc, const TTextRange& range, bool add, const TTextPos& caret)
{
    SetSelection(doc, range.Start.Par, range.Start.Offset, range.End.Par, range.End.Offset,
        add ? ssAddRange : ssReplace);
    MoveCaret(doc, caret, mcKeepOnBreak);
    UpdateTypingFormat(doc, doc.Caret, 0);
}

void SelectUnit(TDoc& doc, const TTextRange& range, TSelectionUnit unit, bool add, TMouseSelection& state)
{
    state.Unit = unit;
    state.AnchorRange = range;
    state.Selecting = true;
    state.AddRanges = add;
    DocCaretState(doc).Anchor = range.Start;
    Select(doc, range, add, range.End);
}

// The document-pixel x of a hit.
int32_t HitDocX(TDoc& doc, const THitRecord& hit)
{
    return hit.Line ? LineBoxOrigin(doc, *hit.Line).x + hit.LineX : 0;
}

// The characters of each line from the anchor's to the pointer's that lie between the two pixel
// columns, as one range per line: a block selection built line by line. Lines in other table cells
// than the anchor's do not take part.
void SelectBlock(TDoc& doc, const THitRecord& hit, TMouseSelection& state)
{
    TTextPos from = state.BlockAnchor, to = hit.Position;
    if (ComparePositions(to, from) < 0)
        std::swap(from, to);
    const int32_t x1 = std::min(state.BlockAnchorX, HitDocX(doc, hit));
    const int32_t x2 = std::max(state.BlockAnchorX, HitDocX(doc, hit));
    const int32_t anchorCell
        = doc.IsParInTable(state.BlockAnchor.Par) ? doc.CellIndexOfPar(state.BlockAnchor.Par) : -1;
    std::vector<TTextRange> lines;
    for (int32_t par = from.Par; par <= to.Par; ++par) {
        const bool inTable = doc.IsParInTable(par);
        if ((anchorCell < 0) == inTable || (inTable && doc.CellIndexOfPar(par) != anchorCell))
            continue;
        TTextPos at { par, 0, 0, 0 };
        LocatePos(doc, at);
        TPar* p = doc.ParAt(par);
        for (TLine* line : p->Lines) {
            if (!line)
                continue;
            if (par == from.Par && line->Index < from.Line)
                continue;
            if (par == to.Par && line->Index > to.Line)
                continue;
            int32_t a = 0, b = 0;
            LineCharSpan(doc, *line, x1, x2, a, b);
            if (b > a)
                lines.push_back({ { par, a, 0, 0 }, { par, b, 0, 0 } });
        }
    }
    if (lines.empty()) {
        Deselect(doc, 0);
        return;
    }
    EnsureFragment(doc.Selection);
    doc.Selection->SetRange(lines.front());
    for (size_t i = 1; i < lines.size(); ++i)
        doc.Selection->AppendRange(lines[i]);
    doc.Selection->Kind = lines.size() > 1 ? 1 : 0;
    CaretFormatsChanged(doc);
    RepaintView(doc);
}

void PlaceCaret(TDoc& doc, const TTextPos& pos)
{
    TTextPos p = pos;
    LocatePos(doc, p);
    MoveCaret(doc, p, mcDropSelection);
    DocCaretState(doc).Anchor = doc.Caret;
    CaretFormatsChanged(doc);
}

} // namespace

void ExtendSelectionTo(TDoc& doc, const TTextPos& pos, const TMouseSelection& state)
{
    TTextRange anchor = state.AnchorRange;
    if (!HasSelection(doc) && state.Unit == suCharacter)
        anchor = Caret(DocCaretState(doc).Anchor);
    TTextPos target = pos;
    // With "select whole words automatically", a character selection that leaves the anchor's word
    // takes whole words at both ends; within one word it stays exact.
    if (state.Unit == suCharacter && (GetConfigMan().Edit().flags & kSelectWholeWords)) {
        const TWordSpan anchorWord = GetWordAt(doc, anchor.Start);
        const TWordSpan targetWord = GetWordAt(doc, pos);
        const bool sameWord = anchorWord.Length > 0 && targetWord.Par == anchorWord.Par
            && targetWord.Start == anchorWord.Start && targetWord.Length == anchorWord.Length;
        if (!sameWord) {
            const bool forward = ComparePositions(pos, anchor.Start) >= 0;
            if (anchorWord.Length > 0 && anchorWord.Start < anchor.Start.Offset
                && anchor.Start.Offset < anchorWord.Start + anchorWord.Length) {
                const int32_t edge = forward ? anchorWord.Start : anchorWord.Start + anchorWord.Length;
                anchor = Caret({ anchorWord.Par, edge, 0, 0 });
            }
            if (targetWord.Length > 0)
                target = { targetWord.Par, forward ? targetWord.Start + targetWord.Length : targetWord.Start,
                    0, 0 };
        }
    }
    TTextPos start = anchor.Start, end = target;
    TTextPos caret = target;
    if (ComparePositions(target, anchor.Start) < 0) {
        start = target;
        end = anchor.End;
    } else if (ComparePositions(target, anchor.End) < 0) {
        // Inside the anchor range the range itself stays selected.
        end = anchor.End;
        caret = anchor.End;
    }
    if (ComparePositions(start, end) == 0) {
        PlaceCaret(doc, start);
        return;
    }
    Select(doc, { start, end }, state.AddRanges, caret);
}

TClickAction MouseDown(TDoc& doc, const THitRecord& hit, uint8_t shift, bool triple, TMouseSelection& state)
{
    state = TMouseSelection {};
    if (!hit.HasPosition())
        return TClickAction::None;
    state.PressPos = hit.Position;
    const bool ctrl = (shift & ksCtrl) != 0, extend = (shift & ksShift) != 0;
    const bool selected = HasSelection(doc);
    // Alt with the left button alone starts a block selection.
    if ((shift & (ksAlt | ksCtrl | ksShift)) == ksAlt && !doc.EditedHeaderFooter) {
        PlaceCaret(doc, hit.Position);
        state.Block = true;
        state.BlockAnchor = hit.Position;
        state.BlockAnchorX = HitDocX(doc, hit);
        return TClickAction::Capture;
    }
    // A press on a HYPERLINK field follows it at button-up (with Ctrl when the setting asks for it).
    if (!hit.InMargin && !selected && hit.InLineText && hit.Character.Par != kNoHitPar) {
        TField* link = FindFieldAt(doc, hit.Character, ftHyperlink);
        const bool needsCtrl = (GetConfigMan().Edit().flags & kCtrlClickFollowsLinks) != 0;
        if (link && (ctrl || !needsCtrl) && !extend) {
            PlaceCaret(doc, hit.Position);
            state.Link = link;
            return TClickAction::FollowLink;
        }
    }
    // The cell and row strips of a table (the left button alone).
    if (hit.CellBox && !(shift & (ksCtrl | ksShift | ksAlt)) && (hit.InCellStrip || hit.InRowStrip)) {
        const bool row = hit.InRowStrip || triple;
        SelectUnit(doc, CellRange(hit, row), row ? suRow : suCell, false, state);
        return TClickAction::Capture;
    }
    if (ctrl && !extend && !hit.InSelection) {
        if (hit.OnWebAddress && !selected) {
            PlaceCaret(doc, hit.Position);
            return TClickAction::FollowLink;
        }
        if (hit.InMargin) {
            if (!selected) {
                SelectAll(doc);
                return TClickAction::None;
            }
            SelectUnit(doc, LineRange(hit), suLine, true, state);
            return TClickAction::Capture;
        }
        if (selected) {
            // A new range starts at the point beside the ranges already selected.
            SaveSelectionAsBase(doc);
            state.AnchorRange = Caret(hit.Position);
            state.AddRanges = true;
            state.Selecting = true;
            return TClickAction::Capture;
        }
        SelectUnit(doc, SentenceRange(doc, hit.Position), suSentence, false, state);
        return TClickAction::Capture;
    }
    if (ctrl && hit.InSelection && triple) {
        SelectUnit(doc, ParagraphRange(doc, hit.Position.Par), suParagraph, true, state);
        return TClickAction::Capture;
    }
    if (extend && !ctrl) {
        state.Unit = suCharacter;
        state.AnchorRange = Caret(selected ? DocCaretState(doc).Anchor : doc.Caret);
        if (!selected)
            DocCaretState(doc).Anchor = doc.Caret;
        state.Selecting = true;
        ExtendSelectionTo(doc, hit.Position, state);
        return TClickAction::Capture;
    }
    if (hit.InMargin) {
        if (triple) {
            SelectAll(doc);
            return TClickAction::None;
        }
        SelectUnit(doc, LineRange(hit), suLine, false, state);
        return TClickAction::Capture;
    }
    // A press on an inline picture selects it whole; a release keeps it selected, and a press on the
    // selected picture may then drag it.
    if (hit.OnPicture && !hit.InSelection && !ctrl && !extend) {
        const TTextPos& at = hit.PictureChar;
        const TTextRange picture { { at.Par, at.Offset, 0, 0 }, { at.Par, at.Offset + 1, 0, 0 } };
        DocCaretState(doc).Anchor = picture.Start;
        Select(doc, picture, false, picture.End);
        ScrollToCaret(doc, 0);
        state.AnchorRange = picture;
        return TClickAction::Capture;
    }
    if (hit.InSelection) {
        if (triple) {
            SelectUnit(doc, ParagraphRange(doc, hit.Position.Par), suParagraph, false, state);
            return TClickAction::Capture;
        }
        // The selection may be dragged; a release without a drag collapses it at the point.
        state.MayDragSelection = true;
        return TClickAction::Capture;
    }
    PlaceCaret(doc, hit.Position);
    state.AnchorRange = Caret(doc.Caret);
    state.Selecting = true;
    return TClickAction::Capture;
}

TClickAction MouseDoubleClick(TDoc& doc, const THitRecord& hit, uint8_t shift, TMouseSelection& state)
{
    state = TMouseSelection {};
    if (!hit.HasPosition())
        return TClickAction::None;
    state.PressPos = hit.Position;
    // A double click on a cell strip selects the row.
    if (hit.CellBox && hit.InCellStrip) {
        SelectUnit(doc, CellRange(hit, true), suRow, false, state);
        return TClickAction::Capture;
    }
    if (hit.InMargin) {
        SelectUnit(doc, ParagraphRange(doc, hit.Position.Par), suParagraph, false, state);
        return TClickAction::Capture;
    }
    SelectUnit(doc, WordRange(doc, hit), suWord, (shift & ksCtrl) != 0, state);
    return TClickAction::Capture;
}

void MouseSelectTo(TDoc& doc, const THitRecord& hit, TMouseSelection& state)
{
    if (!hit.HasPosition())
        return;
    if (state.MayDragSelection)
        return;
    if (state.Block) {
        SelectBlock(doc, hit, state);
        return;
    }
    if (!state.Selecting)
        return;
    // The selection stays in the story it started in.
    if (doc.StoryOfPar(hit.Position.Par) != doc.StoryOfPar(state.AnchorRange.Start.Par))
        return;
    TTextPos to = hit.Position;
    if (state.Unit != suCharacter) {
        const TTextRange unit = UnitRange(doc, hit, state.Unit);
        to = ComparePositions(hit.Position, state.AnchorRange.Start) < 0 ? unit.Start : unit.End;
    }
    ExtendSelectionTo(doc, to, state);
}

void MouseUp(TDoc& doc, const THitRecord& hit, TMouseSelection& state)
{
    if (state.MayDragSelection && hit.HasPosition())
        PlaceCaret(doc, hit.Position);
    state.Selecting = false;
    state.MayDragSelection = false;
    state.Block = false;
}

} // namespace vel

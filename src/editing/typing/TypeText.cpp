/*
 * Puts typed text or a content block into the document, either at the caret or in place of the
 * selected range. Both entry points first reduce the selection to at most one range, then either
 * replace that range or move the caret off a row end and insert. A replacement detaches the marks,
 * deletes, inserts and reattaches the marks, in that order. Formats pass between these stages
 * through the edit state and the typing state, which the deletion fills. Typing a single character
 * may also overtype the next one, and typing Enter adds style and list handling.
 */
#include "editing/typing/TypeText.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditState.h"
#include "editing/content/ContentBlock.h"
#include "editing/content/InsertContent.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/ParagraphStyle.h"
#include "editing/typing/TypingState.h"
#include "editing/undo/PostEdit.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

TTextPos Pos(int32_t par, int32_t offset)
{
    return TTextPos { par, offset, 0, 0 };
}

int32_t ParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// Leaves an empty fragment in the post-edit actions, so that no selection is asked for after the
// edit.
void ClearPostSelection(TDoc& doc)
{
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    ResetFragment(*actions.NewFragment);
}

// The paragraph is capped at the last one and the result is forced into the valid story indexes,
// so it can be passed on without a check.
int StoryOf(const TDoc& doc, const TTextPos& pos)
{
    return std::clamp(doc.StoryOfPar(std::min(pos.Par, doc.ParCount() - 1)), 0, kStoryCount - 1);
}

// The paragraph formats and end-mark formats of the replaced paragraphs, kept when a replacement
// that holds line ends runs over several paragraphs (the find and replace engine asks for it).
struct TKeptParFormats {
    std::vector<TParFormat> Formats;
    std::vector<TCharFormat> EndFormats;
};

TKeptParFormats KeepParFormats(
    TDoc& doc, const TTextPos& start, const TTextPos& end, std::u16string_view text)
{
    TKeptParFormats kept;
    // True when the range takes in at least one end mark, either by crossing into a later
    // paragraph or by covering the end of its own.
    const bool reachesNext = end.Par > start.Par || end.Offset >= ParLength(doc, end.Par);
    if (!doc.Flag(TModeFlag::ReplaceKeepsParFormats) || !reachesNext
        || text.find(u'\r') == std::u16string_view::npos)
        return kept;
    // When the range covers the end mark of its last paragraph, the following one is kept too,
    // because it joins the replaced text. A range from paragraph 4 to the full end of 5 keeps 4, 5
    // and 6; one ending inside 5 keeps only 4 and 5.
    const int32_t last
        = std::min(end.Offset >= ParLength(doc, end.Par) ? end.Par + 1 : end.Par, doc.ParCount() - 1);
    for (int32_t p = start.Par; p <= last; ++p) {
        kept.Formats.push_back(doc.ParAt(p)->Format);
        TCharFormat endFormat;
        GetCharFormat(doc, p, std::max(ParLength(doc, p) - 1, 0), endFormat);
        kept.EndFormats.push_back(endFormat);
    }
    return kept;
}

void ApplyKeptParFormats(TDoc& doc, const TKeptParFormats& kept, int32_t first, int32_t last)
{
    if (kept.Formats.empty())
        return;
    const int32_t copies = int32_t(kept.Formats.size());
    for (int32_t p = first; p <= last; ++p) {
        // The last new paragraph takes the last kept format; the others take theirs in order,
        // repeating the last but one when they run out. Three kept formats over five paragraphs
        // are used as 0, 1, 1, 1, 2.
        const int32_t i = p == last ? copies - 1 : std::min(p - first, std::max(copies - 2, 0));
        // The range covers only the end mark, so the character format does not touch the new text.
        const TTextRange endMark { Pos(p, std::max(ParLength(doc, p) - 1, 0)), Pos(p, ParLength(doc, p)) };
        FormatParagraphs(doc, nullptr, &endMark, kept.Formats[size_t(i)]);
        FormatCharacters(doc, nullptr, &endMark, kept.EndFormats[size_t(i)]);
    }
}

// After Enter: the new paragraph takes its style's next style; Enter on an empty list item ends the
// list.
void FinishEnter(TDoc& doc)
{
    const TTextPos caret = doc.Caret;
    const TPar* par = doc.ParAt(caret.Par);
    // Goes on only when the caret stands right before the end mark; Enter in the middle of a
    // paragraph leaves the second half with its style.
    if (!par || caret.Offset != par->CharCount - 1)
        return;
    const int32_t style = par->StyleIndex();
    const TStyle* entry = doc.Styles ? doc.Styles->At(style) : nullptr;
    if (entry && entry->NextStyle != style && doc.Styles->IsValidIndex(entry->NextStyle)) {
        ApplyParagraphStyle(doc, caret.Par, caret.Par, entry->NextStyle);
        doc.SetFlag(TModeFlag::KeepTypingFormat, false);
    }
    const TPar* before = doc.ParAt(caret.Par - 1);
    // A count of 1 means the paragraph above holds just its end mark, so Enter was pressed on an
    // empty item. It must lie in the same story. The list is then removed from that paragraph and
    // from the new one.
    if (before && caret.Par - 1 >= doc.FirstParOfStory(StoryOf(doc, caret)) && before->CharCount == 1
        && before->Format.List() != kNilHandle) {
        RemoveListFrom(doc, caret.Par - 1, caret.Par);
        EnsureFragment(doc.Selection);
        ResetFragment(*doc.Selection);
        ClearPostSelection(doc);
        doc.SetFlag(TModeFlag::KeepTypingFormat, true);
    }
}

} // namespace

void AdjustSelectionForTyping(TDoc& doc)
{
    if (!HasSelection(doc))
        return;
    const TCompoundFragment& selection = *doc.Selection;
    // A copy, since the calls below may change or empty the selection it comes from.
    const TTextRange first = selection[0];
    if (selection.Count() > 1 || RangeHitsNoteEnd(doc, first)) {
        SetCaret(doc, first.End.Par, first.End.Offset, mcDropSelection, 0);
        EnsureFragment(doc.Selection);
        ResetFragment(*doc.Selection);
        return;
    }
    // Only a range that cuts a table row can be a single cell, so other ranges are left as they
    // are.
    if (doc.Flag(TModeFlag::KeepCellEndMarks) || IsRangeEmpty(first) || !RangeCutsTableRow(doc, first))
        return;
    TTextRange cell;
    doc.GetCellRange(first.Start.Par, cell);
    if (!RangesEqual(cell, first))
        return;
    TTextRange adjusted = first;
    adjusted.End.Offset = std::max(adjusted.End.Offset - 1, 0);
    // When the cell's last paragraph holds only the end mark, stepping back would leave an empty
    // tail: an end of (8,1) becomes (8,0) and then moves to the end of paragraph 7.
    if (adjusted.End.Offset == 0 && adjusted.End.Par > adjusted.Start.Par)
        SetPosToParEnd(doc, adjusted.End, adjusted.End.Par - 1);
    // An empty cell has nothing left to select, so typing becomes a plain insertion at its start.
    if (ComparePositions(adjusted.Start, adjusted.End) >= 0) {
        doc.Caret = adjusted.Start;
        ResetFragment(*doc.Selection);
        return;
    }
    doc.Selection->SetRange(adjusted);
}

void LeaveRowEndMark(TDoc& doc)
{
    int32_t par = doc.Caret.Par;
    if (!doc.IsRowEndPar(par))
        return;
    ++par;
    // Jumps over merged cells one whole cell at a time. If the document ends first, the caret
    // stays where it was.
    while (par < doc.ParCount() && doc.IsParInTable(par) && doc.IsInMergedCell(par))
        par = doc.LastParOfCell(par) + 1;
    if (par < doc.ParCount())
        doc.Caret = Pos(par, 0);
}

void ReplaceRangeWithContent(
    TDoc& doc, TTextRange range, uint32_t flags, int32_t parEnds, const TMemory& block)
{
    // These refer to the local copy of the range, so the end adjustment is seen by each later call
    // but not by the caller.
    TTextPos& s = range.Start;
    TTextPos& e = range.End;
    AdjustReplaceEnd(doc, s, e, flags);
    const bool keepMarks = !doc.Flag(TModeFlag::ReplaceLeavesMarks);
    doc.PushFlagSet(TModeFlag::MarksSavedByCaller);
    // Marks must be detached before their text goes; they are reattached between the start and the
    // caret, which by then stands after the new content.
    if (keepMarks)
        DetachMarksForDelete(doc, s, e, false);
    DeleteText(doc, nullptr, s, e, flags & ~uint32_t(dfSmartSpace));
    TEditState& state = EditState(doc);
    const TTypingState& typing = TypingState(doc);
    // These formats are read after the deletion, which records them. The format before is replaced
    // only at a paragraph start, where no earlier character in the paragraph can supply it.
    if (s.Offset == 0)
        state.FormatBefore = typing.DeletedFormats[1];
    state.FormatAfter = typing.DeletedFormats[1];
    doc.PushFlagSet(TModeFlag::CallerKeepsMarks);
    InsertContent(doc, block, s, uint8_t(flags & 0xFF), uint8_t(StoryOf(doc, s)), parEnds);
    doc.PopFlag();
    doc.PopFlag();
    if (keepMarks)
        ReattachMarks(doc, s, doc.Caret);
    if (!(flags & dfKeepSelection))
        ClearPostSelection(doc);
}

void ReplaceRangeWithText(TDoc& doc, TTextPos start, TTextPos end, std::u16string_view text, uint32_t flags)
{
    if (ComparePositions(end, start) < 0)
        std::swap(start, end);
    AdjustReplaceEnd(doc, start, end, flags);
    // Paired with the restore near the end; the edit in between runs with the drop cap suspended.
    SuspendDropCap(doc, start);
    // Must come before the deletion, which removes the end marks whose formats are kept.
    const TKeptParFormats kept = KeepParFormats(doc, start, end, text);
    if (!doc.Flag(TModeFlag::KeepLinkOverReplaced))
        if (TField* link = FindFieldAt(doc, start, ftHyperlink);
            link && RangesEqual(link->Range, TTextRange { start, end }))
            DeactivateHyperlink(doc, *link);
    UpdateTypingFormat(doc, start, tfAtPosition);
    TEditState& state = EditState(doc);
    // The highlight is saved here because the typing format is overwritten below with that of the
    // deleted text, and the highlight in force is then put back.
    const int32_t highlight = state.TypingFormat[csHighlight];
    const bool keepMarks = !doc.Flag(TModeFlag::ReplaceLeavesMarks);
    doc.PushFlagSet(TModeFlag::MarksSavedByCaller);
    if (keepMarks)
        DetachMarksForDelete(doc, start, end, false);
    // Smart spacing is masked out of the deletion and left to the insertion of the new text.
    DeleteText(doc, nullptr, start, end, flags & ~uint32_t(dfSmartSpace));
    const TTypingState& typing = TypingState(doc);
    if (start.Offset == 0)
        state.FormatBefore = typing.DeletedFormats[1];
    state.FormatAfter = typing.DeletedFormats[1];
    if (!doc.Flag(TModeFlag::TypingFormatAtParEnd)) {
        state.TypingFormat = typing.DeletedFormats[0];
        state.TypingFormat[csHighlight] = highlight;
        state.TypingFormat[csLanguage] = GetInsertLanguage(doc, state.TypingFormat[csLanguage]);
    }
    doc.PushFlagSet(TModeFlag::CallerKeepsMarks);
    InsertPlainText(doc, text, start, flags & ifSmartSpace);
    // The two pops undo the two pushes in reverse order, before the marks are reattached.
    doc.PopFlag();
    doc.PopFlag();
    if (keepMarks)
        ReattachMarks(doc, start, doc.Caret);
    // The caret's paragraph is the last new one: replacing from paragraph 4 with text holding one
    // line end covers 4 to 5.
    ApplyKeptParFormats(doc, kept, start.Par, doc.Caret.Par);
    RestoreDropCap(doc);
    if (!(flags & dfKeepSelection))
        ClearPostSelection(doc);
}

void TypeContent(TDoc& doc, const TMemory& block, int32_t parEnds, uint32_t flags)
{
    AdjustSelectionForTyping(doc);
    if (HasSelection(doc)) {
        // After the adjustment at most one range is left, so the first is the whole selection.
        ReplaceRangeWithContent(doc, (*doc.Selection)[0], flags, parEnds, block);
        return;
    }
    LeaveRowEndMark(doc);
    InsertContent(doc, block, doc.Caret, uint8_t(flags & 0xFF), uint8_t(StoryOf(doc, doc.Caret)), parEnds);
}

void TypeText(TDoc& doc, std::u16string_view text, uint32_t flags)
{
    AdjustSelectionForTyping(doc);
    if (HasSelection(doc)) {
        const TTextRange range = (*doc.Selection)[0];
        ReplaceRangeWithText(doc, range.Start, range.End, text, flags);
        return;
    }
    LeaveRowEndMark(doc);
    UpdateTypingFormat(doc, doc.Caret, 0);
    InsertPlainText(doc, text, doc.Caret, flags & (ifSmartSpace | ifBreaksInTables | ifNoFontFallback));
    // Overtype: the typed character takes the place of the one after it, never of a paragraph end.
    const bool overtype = DocCaretState(doc).Overtype && !doc.Flag(TModeFlag::ClipBankInsertion)
        && text.size() == 1 && (text[0] == u'\t' || text[0] >= 32);
    const TTextPos caret = doc.Caret;
    // The new character is already in, so the one to drop stands at the caret. Typing x before
    // "abc" gives length 5 with the end mark and caret 1, and "a" goes; typing d after it gives
    // caret 4, and 4 < 4 fails, so the end mark stays.
    if (overtype && caret.Offset < ParLength(doc, caret.Par) - 1)
        DeleteText(doc, nullptr, caret, Pos(caret.Par, caret.Offset + 1), flags & ~uint32_t(dfSmartSpace));
    if (text.size() == 1 && text[0] == u'\r')
        FinishEnter(doc);
}

int32_t CurrentLanguage(TDoc& doc)
{
    TCharFormat format;
    GetCharFormatAt(doc, SelStartOrCaret(doc), format);
    return GetInsertLanguage(doc, format[csLanguage]);
}

} // namespace vel

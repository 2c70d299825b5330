/*
 * Turns a choice of where to apply a format into a text range, inserts the section breaks that
 * choice needs, and passes the record on. Page setups and section formats go through commands that
 * receive the range, while note settings are recorded here as an operation of their own. The id of
 * the last operation on entry marks where the work began, so that whatever was added since can be
 * counted and chained at the end. Breaks are typed at the caret, so making one drops the selection
 * and moves the caret.
 */
#include "editing/sections/ApplySectionFormat.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/pages/SectionFormat.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"

#include <algorithm>

namespace vel {

namespace {

// The section ranges are brought up to date first, because a break made a moment ago has shifted
// the paragraphs they refer to.
bool AtSectionStart(TDoc& doc, const TTextPos& pos)
{
    UpdateSectionRanges(doc);
    const TSection* section = SectionOfPar(doc, pos.Par);
    return section && pos.Par == section->FirstPar && pos.Offset == 0;
}

// A break of the kind at the position unless a section starts there already; the position after it.
TTextPos BreakAt(TDoc& doc, TTextPos pos, uint8_t kind)
{
    if (AtSectionStart(doc, pos) || doc.IsParInTable(pos.Par))
        return pos;
    Deselect(doc, 0);
    doc.Caret = pos;
    // A new operation id is the sign that the break went in; without one the caller gets its own
    // position back.
    const int32_t before = LastOperationId(doc);
    ExecuteCommand<dcTypeText>(doc, { .SectionBreak = kind });
    return LastOperationId(doc) != before ? doc.Caret : pos;
}

} // namespace

bool ApplySectionFormat(TDoc& doc, int applyTo, const TTextRange* range, int kind, const void* record)
{
    if (!record)
        return false;
    const int32_t firstId = LastOperationId(doc);
    // A new page setup needs pages of its own; columns may start on the same page.
    const uint8_t breakKind = kind == sfkPageSetup ? sbNewPage : sbContinuous;
    TTextRange target {};
    if (range) {
        target = *range;
    } else {
        switch (applyTo) {
        case atThisPointForward: {
            TTextPos caret = doc.Caret;
            // No break is made inside a table, so the new section starts in the paragraph after
            // it: a table in paragraphs 4 to 9 gives paragraph 10.
            if (doc.IsParInTable(caret.Par))
                caret = { doc.LastParOfTable(caret.Par) + 1, 0, 0, 0 };
            target.Start = BreakAt(doc, caret, breakKind);
            // The main text is measured after the break, which may have lengthened it.
            TTextRange main {};
            GetMainTextRange(doc, main);
            target.End = main.End;
            break;
        }
        case atSelectedText: {
            if (!HasSelection(doc))
                return false;
            // Both ends are copied before BreakAt drops the selection. Several selected ranges
            // count as one stretch from the first start to the last end.
            TTextPos start = (*doc.Selection)[0].Start;
            TTextPos end = doc.Selection->Last().End;
            if (doc.IsParInTable(start.Par))
                start = { doc.FirstParOfTable(start.Par), 0, 0, 0 };
            if (doc.IsParInTable(end.Par))
                end = { doc.LastParOfTable(end.Par) + 1, 0, 0, 0 };
            // The end first, so that the start stays where it is.
            const int32_t parsBefore = doc.ParCount();
            BreakAt(doc, end, sbContinuous);
            const bool endBroke = doc.ParCount() != parsBefore;
            const int32_t parsMiddle = doc.ParCount();
            target.Start = BreakAt(doc, start, breakKind);
            // Only the start's break moves the end. If each break adds one paragraph, a selection
            // from paragraph 3 to 6 gets its start in 4 and its end in 7, then steps back to 6 to
            // stay ahead of the closing break. The step is skipped when it would put the end
            // before the start's paragraph.
            const int32_t shift = doc.ParCount() - parsMiddle;
            target.End = { end.Par + shift, endBroke ? 0 : end.Offset, 0, 0 };
            if (endBroke && target.End.Par > target.Start.Par)
                target.End = { target.End.Par - 1, 0, 0, 0 };
            break;
        }
        case atThisSection: {
            UpdateSectionRanges(doc);
            const TSection* section = SectionOfPar(doc, doc.Caret.Par);
            const int32_t par = section ? section->FirstPar : doc.Caret.Par;
            // An empty range at the section's first paragraph is enough to name the section.
            target = { { par, 0, 0, 0 }, { par, 0, 0, 0 } };
            break;
        }
        case atSelectedSections: {
            TTextRange chosen { doc.Caret, doc.Caret };
            if (HasSelection(doc))
                chosen = { (*doc.Selection)[0].Start, doc.Selection->Last().End };
            ExpandRangeToSectionGroups(doc, chosen, target);
            break;
        }
        default:
            GetMainTextRange(doc, target);
            break;
        }
    }
    // The kind alone decides what the record is cast to, so the caller must pass the struct that
    // belongs to it.
    if (kind == sfkNotes) {
        const auto* notes = static_cast<const TNoteFormatChange*>(record);
        TGuardedWork guard(doc);
        std::unique_ptr<TOperation> op;
        {
            TOperationScope scope(doc, okNotes);
            FormatNotes(
                doc, target, notes->Footnotes, notes->FootnoteRef, notes->EndnoteRef, notes->Endnotes);
            op = scope.Pop();
        }
        // An empty operation is not committed, so unchanged notes leave no Undo step.
        if (op && !op->IsEmpty()) {
            if (doc.Form)
                UpdateAfterEdit(doc);
            CommitOperation(doc, std::move(op));
        }
    } else if (kind == sfkPageSetup)
        ExecuteCommand<dcChangePageSettings>(
            doc, { .Settings = static_cast<const TPageParams*>(record), .Range = &target });
    else
        ExecuteCommand<dcFormatSections>(
            doc, { .Range = &target, .Change = static_cast<const TSectionFormat*>(record) });
    // The breaks and the change are undone and redone as one.
    const int32_t made = OperationsSince(doc, firstId);
    const int32_t newest = doc.UndoPos;
    // Every operation but the oldest gets the flag: with two breaks and a change, made is 3 and
    // the newest two are chained to the first break.
    for (int32_t i = 0; i + 1 < made; ++i)
        if (TOperation* op = OperationAt(doc, newest - i))
            op->Flags |= ofChained;
    return made > 0;
}

} // namespace vel

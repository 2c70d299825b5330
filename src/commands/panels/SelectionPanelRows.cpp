/*
 * Turns the document's locked-fragment marks or its selection into panel rows, and maps a row
 * number back to a fragment. Rows are not stored between calls: listing, going to a row and the
 * commands each rebuild the list from the document, so a row number means the same fragment only
 * while they skip the same marks. The commands turn highlighted rows into marks, make those the
 * selection and then run an ordinary editing command on it.
 */
#include "commands/panels/SelectionPanelRows.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/TypedCommands.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "editing/selection/SelectionRepaint.h"
#include "services/CommandIds.h"

#include <algorithm>

namespace vel {

namespace {

// The fragments the panel lists: the locked ones when there are any, else the selection (the saved
// one while a preview shows something else).
std::vector<TTextRange> SourceRanges(TDoc& doc, bool& locked)
{
    std::vector<TTextRange> ranges;
    // Brings the marks up to date before their ranges are read below.
    UpdateMarks(doc);
    // The locked fragments are the marks of kind 6; without them the normalised list is not theirs.
    for (const TField* mark : MarkState(doc).LockedRanges)
        if (mark && !IsRangeEmpty(mark->Range))
            ranges.push_back(mark->Range);
    // Set before the selection's fragments are added, so it tells where the rows came from and not
    // merely that there are some.
    locked = !ranges.empty();
    if (locked)
        return ranges;
    const TSelectionPreview& preview = SelectionPreviewOf(doc);
    const TCompoundFragment* selection = preview.State != 0 ? &preview.SavedSelection : doc.Selection.get();
    if (selection)
        for (int32_t i = 0; i < selection->Count(); ++i)
            if (!IsRangeEmpty((*selection)[i]))
                ranges.push_back((*selection)[i]);
    return ranges;
}

// The text stops at the nearest of three limits: the range's end, the paragraph's last character
// (left out), and kSelItemChars past the start. A range from offset 10 into a later paragraph, in
// a paragraph of 200 characters, gives min(199, 199, 110) = 110, so 100 characters; in one of 50
// it ends at 49. A range with nothing before these limits gives an empty text, but still has its
// row.
std::u16string ItemText(TDoc& doc, const TTextRange& range)
{
    const TPar* par = doc.ParAt(range.Start.Par);
    if (!par)
        return {};
    const int32_t end = range.End.Par == range.Start.Par ? range.End.Offset : par->CharCount - 1;
    const int32_t to = std::min({ end, par->CharCount - 1, range.Start.Offset + kSelItemChars });
    std::u16string text = to > range.Start.Offset
        ? GetRangeTextInPar(doc, { range.Start, { range.Start.Par, to, 0, 0 } }, 0)
        : u"";
    for (char16_t& c : text)
        if (c < 32)
            c = u' ';
    return text;
}

} // namespace

TSelectionPanelRows SelectionPanelRows(TDoc& doc)
{
    TSelectionPanelRows rows;
    rows.Ranges = SourceRanges(doc, rows.Locked);
    // One text is added for each range, even an empty one, so the same index serves both vectors.
    for (const TTextRange& range : rows.Ranges)
        rows.Texts.push_back(ItemText(doc, range));
    return rows;
}

void GoToSelectionPanelRow(TDoc& doc, int index)
{
    bool locked = false;
    // Collected while a preview is still on, so that the index counts the same rows the panel was
    // given. An index outside them returns before anything in the document changes.
    const std::vector<TTextRange> ranges = SourceRanges(doc, locked);
    if (index < 0 || size_t(index) >= ranges.size())
        return;
    TSelectionPreview& preview = SelectionPreviewOf(doc);
    if (preview.State != 0) {
        // The user's own selection comes back before the caret moves within it.
        const TCompoundFragment saved = preview.SavedSelection;
        // Both are copied first, because the next call ends the preview that `preview` refers to.
        const TTextPos caret = preview.SavedCaret;
        FinishSelectionPreview(doc, false);
        if (saved.Count() > 0) {
            SelectRange(doc, saved[0], ssReplace | ssNoSelectionChanged);
            // SelectRange sets up the first fragment without the change notice, Assign then puts
            // in the whole saved selection, and the notice goes out once for the finished result.
            doc.Selection->Assign(saved);
            SelectionChanged(doc);
        }
        doc.Caret = caret;
    }
    // This comes before the caret is set, so that leaving the header or footer cannot override the
    // new position. Rows taken from the plain selection do not leave it.
    if (locked && doc.EditedHeaderFooter)
        RunCommand(cmHeaderFooter);
    // The caret goes to the fragment's start; the selection stays as it is.
    doc.Caret = ranges[size_t(index)].Start;
    if (doc.Form) {
        ScrollToCaret(doc, 1);
        doc.Form->Invalidate();
        doc.Form->Activate();
    }
}

namespace {

// The locked-fragment marks of the highlighted rows (the rows are the locked fragments whenever
// there are any).
std::vector<TField*> ChosenLockedMarks(TDoc& doc, const ISelectionPanel& panel)
{
    // The filter below must stay the same as in SourceRanges, or a row would pick the wrong mark.
    // With marks A, an empty one and B, the panel shows two rows, and row 1 is B here too. Without
    // locked fragments `shown` is empty, so rows of the plain selection yield nothing.
    UpdateMarks(doc);
    std::vector<TField*> shown;
    for (TField* mark : MarkState(doc).LockedRanges)
        if (mark && !IsRangeEmpty(mark->Range))
            shown.push_back(mark);
    std::vector<TField*> chosen;
    for (const int row : panel.ChosenRows())
        if (row >= 0 && size_t(row) < shown.size())
            chosen.push_back(shown[size_t(row)]);
    return chosen;
}

// The selection becomes the fragments of the marks, without repainting each step.
void SelectMarks(TDoc& doc, const std::vector<TField*>& marks)
{
    // Takes the ranges out of the marks before the selection changes. The flag pushed here must be
    // popped again, and showing the result is left to the caller.
    std::vector<TTextRange> ranges;
    for (const TField* mark : marks)
        ranges.push_back(mark->Range);
    doc.PushFlagSet(TModeFlag::NoRepaint);
    SelectRanges(doc, ranges);
    doc.PopFlag();
}

} // namespace

void RegisterSelectionPanelHandlers(TCommandManager& commands, ISelectionPanel& selectionPanel)
{
    const TRegistrarScope scope(commands, TRegistrar::SelectionPanel);
    TCommandManager* manager = &commands;
    // The handlers run after this function has returned, so they capture these pointers by value
    // and not the reference parameters.
    ISelectionPanel* panel = &selectionPanel;
    // Each handler works on the highlighted fragments; none highlighted, nothing happens.
    auto chosen = [manager, panel](TDoc*& doc) {
        // Hands back the document through `doc`. A null document comes with an empty list, so a
        // handler that tests the list for emptiness needs no separate null test.
        doc = manager->GetTargetDoc();
        return doc ? ChosenLockedMarks(*doc, *panel) : std::vector<TField*> {};
    };
    commands.RegisterHandler(cmExcludeFromLockedSelection, [chosen](int) {
        TDoc* doc = nullptr;
        const std::vector<TField*> marks = chosen(doc);
        if (!marks.empty())
            ExecuteCommand<dcLockSelection>(*doc, { .Unlock = &marks });
    });
    commands.RegisterHandler(cmDeleteLockedFragment, [manager, chosen](int) {
        TDoc* doc = nullptr;
        const std::vector<TField*> marks = chosen(doc);
        if (marks.empty())
            return;
        // The deletion works on the selection, so the marks' fragments must become the selection
        // first.
        SelectMarks(*doc, marks);
        manager->Execute(cmDeleteSelectionCharacterBeforeCursor);
    });
    commands.RegisterHandler(cmCopyLockedFragment, [manager, chosen](int) {
        TDoc* doc = nullptr;
        const std::vector<TField*> marks = chosen(doc);
        if (marks.empty())
            return;
        // The fragments alone go to the clipboard; the user's selection comes back afterwards.
        const TCompoundFragment saved = doc->Selection ? *doc->Selection : TCompoundFragment {};
        const TTextPos caret = doc->Caret;
        SelectMarks(*doc, marks);
        manager->Execute(cmCopy);
        doc->PushFlagSet(TModeFlag::NoRepaint);
        // With no earlier selection, an empty range at the old caret takes the place of the copied
        // fragments.
        if (saved.Count() == 0)
            SelectRange(*doc, { caret, caret }, ssReplace);
        SelectRanges(*doc, saved);
        // The caret is put back after the selection calls, so its saved position is the one that
        // stands. The view is repainted once the flag is popped, as the steps before it ran with
        // repainting off.
        doc->Caret = caret;
        doc->PopFlag();
        RepaintView(*doc);
    });
    commands.RegisterHandler(cmReselectLockedFragment, [manager, chosen](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // Header or footer editing ends before the marks are collected and selected, and it ends
        // even when no row turns out to be highlighted.
        if (doc->EditedHeaderFooter)
            manager->LeaveHeaderFooterEditing();
        const std::vector<TField*> marks = chosen(doc);
        if (marks.empty())
            return;
        SelectMarks(*doc, marks);
        // The rows come in list order, so the front mark is the topmost highlighted one.
        doc->Caret = marks.front()->Range.Start;
        if (doc->Form)
            ScrollToCaret(*doc, 1);
        RepaintView(*doc);
    });
}

} // namespace vel

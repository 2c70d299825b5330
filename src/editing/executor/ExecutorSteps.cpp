// The executor's code-specific steps: kinds that depend on the arguments, what some commands prepare
// before their worker, and the follow-ups that run after them.
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/caret/Caret.h"
#include "editing/CommandWorkers.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/executor/Executor.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paste/Paste.h"
#include "editing/references/Index.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/tables/TableCommands.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vel {

namespace {

// Interface texts and optional messages of the follow-ups.
constexpr int kCannotShrinkText = 550;
constexpr int kDuplicateParagraphsText = 626;
constexpr int kDuplicateParagraphsMessage = 36;
// The editing option "Format without selection".
constexpr int32_t kFormatWithoutSelection = 0x80;

// --- Index generation: the entries and the pages they stand on ---

std::vector<TIndexEntryPage> CollectIndexEntries(TDoc& doc)
{
    // The page of an entry can be read only once its text is laid out, so the whole document is
    // paginated first.
    PaginateToEnd(doc);
    std::vector<const TField*> entries;
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == mkField && mark->FieldType == ftIndexEntry)
            entries.push_back(mark.get());
    // Puts the entries in text order, so that the lists taken before and after the generation can
    // be compared index by index.
    std::stable_sort(entries.begin(), entries.end(), [](const TField* a, const TField* b) {
        return ComparePositions(a->Range.Start, b->Range.Start) < 0;
    });
    std::vector<TIndexEntryPage> pages;
    for (const TField* entry : entries) {
        TTextPos at = entry->Range.Start;
        // Works on a copy of the start position: LocatePos fills in the page, and the mark itself
        // stays unchanged.
        LocatePos(doc, at);
        pages.push_back({ entry->Handle(), at.Page });
    }
    return pages;
}

void BeforeIndex(TDoc& doc, TCommandCallOf<dcGenerateIndex>& call)
{
    TIndexRun& run = call.Saved;
    // When the view is already in print layout, run.ViewMode stays unset, which tells AfterIndex
    // that there is nothing to restore.
    if (doc.ViewMode != TViewMode::PrintLayout) {
        run.ViewMode = doc.ViewMode;
        SetViewMode(doc, TViewMode::PrintLayout);
    }
    run.Before = CollectIndexEntries(doc);
}

// An index whose insertion moved entries to other pages is generated once more, so that its page
// numbers are right; once only, since a second generation may move them again.
void AfterIndex(TDoc& doc, TCommandCallOf<dcGenerateIndex>& call)
{
    const TIndexRun& run = call.Saved;
    // Collected before the old view mode comes back, so that both lists are taken in print layout.
    const std::vector<TIndexEntryPage> after = CollectIndexEntries(doc);
    // Different counts already mean a change, and they also stop the loop from indexing past
    // run.Before. With entries on pages 3 and 7 before and on 4 and 7 after, moved becomes true at
    // the first entry.
    bool moved = after.size() != run.Before.size();
    for (size_t i = 0; !moved && i < after.size(); ++i)
        moved = after[i].Entry != run.Before[i].Entry || after[i].Page != run.Before[i].Page;
    if (run.ViewMode)
        SetViewMode(doc, *run.ViewMode);
    ArrangeDocPages(doc);
    RepaintView(doc);
    if (!moved || call.FollowUp)
        return;
    // Moves the caret to the last character of the preceding paragraph for the second run: with a
    // CharCount of 12 that is offset 11, and with an empty paragraph 0. In the first paragraph the
    // caret stays where it is.
    if (doc.Caret.Par > 0) {
        const TPar* before = doc.ParAt(doc.Caret.Par - 1);
        SetCaret(doc, doc.Caret.Par - 1, std::max(before->CharCount - 1, 0), mcDropSelection, 0);
    }
    RunFollowUp<dcGenerateIndex>(doc, call.Args, okIndex);
}

// --- Sorting: offering to select the duplicates ---

bool SameText(const TPar& a, const TPar& b)
{
    // Equal lengths are required first, because the comparison below reads a.CharCount characters
    // from both texts.
    if (a.CharCount != b.CharCount)
        return false;
    TParText x(a);
    TParText y(b);
    return std::equal(x.Data(), x.Data() + a.CharCount, y.Data());
}

void AfterSort(TDoc& doc, TCommandCallOf<dcSortParagraphs>& call)
{
    if (!call.Result)
        return;
    const int32_t first = call.Args.First;
    // The range given to the command may reach past the last paragraph, so its end is cut to the
    // document.
    const int32_t last = std::min(call.Args.Last, doc.ParCount() - 1);
    std::vector<int32_t> duplicates;
    // Each paragraph is compared with the one just before it. If paragraphs 4, 5 and 6 are equal,
    // 5 and 6 are listed and 4 is left out as the one to keep. The lower bound of 1 keeps p - 1
    // from going below zero.
    for (int32_t p = std::max(first + 1, 1); p <= last; ++p)
        if (SameText(*doc.ParAt(p), *doc.ParAt(p - 1)))
            duplicates.push_back(p);
    if (duplicates.empty())
        return;
    if (ShowOptionalMessageBox(
            UiText(kDuplicateParagraphsText), TMessageKind::Confirm, kDuplicateParagraphsMessage)
        != mrYes)
        return;
    SetCaret(doc, duplicates.front(), 0, 0, 0);
    EnsureFragment(doc.Selection);
    // The first range replaces whatever was selected and the others are added to it, which gives
    // one selection of several ranges.
    for (size_t i = 0; i < duplicates.size(); ++i) {
        TTextRange range;
        MakeRange(duplicates[i], 0, duplicates[i], doc.ParAt(duplicates[i])->CharCount, range);
        if (i == 0)
            doc.Selection->SetRange(range);
        else
            doc.Selection->AppendRange(range);
    }
    doc.NormalizeFragment(*doc.Selection);
    SelectionChanged(doc);
    RequestBarRefresh();
    RepaintView(doc);
}

// --- Inserting a symbol: the symbol takes the format shown for the caret before ---

void AfterSymbol(TDoc& doc, TCommandCallOf<dcInsertSymbol>& call)
{
    // Running a command whose entry has no worker throws ECommandUnavailable, so the step is left
    // out when character formatting is not installed.
    if (!HasCommandWorker(dcFormatCharacters))
        return;
    // This is a reference into the live settings, not a copy. The option is switched off only for
    // the follow-up, and the saved value has to be written back on both ways out.
    int32_t& options = GetConfigMan().Edit().flags;
    const int32_t saved = options;
    // Only this one bit is cleared: flags of 0x85 become 0x05 for the length of the follow-up.
    options &= ~kFormatWithoutSelection;
    EnsureFragment(doc.Selection);
    try {
        RunFollowUp<dcFormatCharacters>(
            doc, { .Ranges = doc.Selection.get(), .Format = &call.Saved }, okInsertSymbol);
    } catch (...) {
        // Without this a failed follow-up would leave the user's option switched off.
        options = saved;
        throw;
    }
    options = saved;
}

void RestartSpellcheckAfter(TDoc& doc, TCommandCall&)
{
    RestartSpellcheck(doc);
}

void RecreateCaretAfterFormat(TDoc& doc, TCommandCall&)
{
    if (!doc.Flag(TModeFlag::TypingFormatFromSelection))
        return;
    if (doc.Form)
        doc.Form->UpdateCaret();
    RequestBarRefresh();
}

} // namespace

void InstallExecutorSteps()
{
    // The entry is dereferenced at once, here and in the loops below, so each listed code needs an
    // entry before this function runs.
    for (uint8_t code : { dcFormatCharacters, dcChangeDefaultLanguage })
        CommandEntry(code)->AfterCommit = RestartSpellcheckAfter;
    // AfterEnd also runs when no operation was committed, so the caret is renewed for a format
    // that changed only what will be typed next.
    for (uint8_t code : { dcFormatCharacters, dcAdjustCharAttr, dcResetToStyle })
        CommandEntry(code)->AfterEnd = RecreateCaretAfterFormat;

    // Placed at AfterEnd so that the message box opens after the command's operation scope has
    // closed, not in the middle of its run.
    SetAfterEnd<dcShrinkPageCount>([](TDoc& doc, TCommandCall& call) {
        if (call.Result)
            return;
        RepaintView(doc);
        ShowInfoBox(UiText(kCannotShrinkText));
    });
    SetCommandKind<dcResetToStyle>([](const TResetToStyleArgs& args) {
        return uint8_t(args.Characters ? okFontFormat : okFormatParagraph);
    });
    SetCommandKind<dcStepParFormat>([](const TStepParFormatArgs& args) {
        return uint8_t(
            args.Action == saRaiseListLevel || args.Action == saLowerListLevel ? okLists : okFormatParagraph);
    });
    for (uint8_t code : { dcTypeContent, dcTypeText })
        CommandEntry(code)->Before = [](TDoc& doc, TCommandCall&) { UpdateTypingFormat(doc, doc.Caret, 0); };
    for (uint8_t code : { dcPaste, dcDropText })
        CommandEntry(code)->AfterEnd = [](TDoc& doc, TCommandCall&) {
            if (!doc.Flag(TModeFlag::KeepStatusMessage) && doc.Form)
                doc.Form->ShowStatusMessage("");
        };
    // This step comes before RunWorker, so the pages are laid out before DeletingShapes is pushed.
    SetBeforeWorker<dcDeleteText>([](TDoc& doc) {
        if (!doc.SelectedShapes.empty())
            PaginateToEnd(doc);
    });
    SetAfterEnd<dcSortParagraphs>(AfterSort);
    SetCommandKind<dcConvertText>([](const TConvertTextArgs& args) {
        // The kinds of the conversions follow one another from okConvertKeyboardLayout: mode 2
        // gives that value plus 2, and a mode above 5 is held at plus 5.
        return uint8_t(okConvertKeyboardLayout + std::min<int>(int(args.Mode), 5));
    });
    // TCommandFlags has just raised this flag for the run; it is lowered again so that repaints
    // are not deferred while this worker runs.
    SetBeforeWorker<dcConvertText>([](TDoc& doc) { doc.SetFlag(TModeFlag::RepaintsDeferred, false); });
    // The format has to be saved before the worker moves the caret, since AfterSymbol applies it
    // once the symbol is in the text.
    SetBeforeWorker<dcInsertSymbol>(
        [](TDoc& doc, TCommandCallOf<dcInsertSymbol>& call) { call.Saved = EditState(doc).SelCharFormat; });
    SetAfterCommit<dcInsertSymbol>(AfterSymbol);
    // AfterCommit runs while the split still counts as running, so the row command is nested in
    // it, and its chained operation is undone together with the split.
    SetAfterCommit<dcSplitCells>([](TDoc& doc) { RunFollowUp<dcDistributeRows>(doc, {}, okFormatTable); });
    SetBeforeWorker<dcGenerateIndex>(BeforeIndex);
    SetAfterEnd<dcGenerateIndex>(AfterIndex);
}

} // namespace vel

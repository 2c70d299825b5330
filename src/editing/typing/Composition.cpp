/*
 * Replaces the shown composition string by undoing the last command and typing the new string
 * whole. The string kept in the typing state drives each choice: empty means nothing is shown, and
 * equal text leaves the document's text alone but can still be committed. Since the take-back is a
 * plain undo, no other undoable command may come between two updates.
 */
#include "editing/typing/Composition.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/paint/view/PaintState.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "editing/typing/TypingState.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"

namespace vel {

namespace {

// The composition string typed as text input.
void TypeComposition(TDoc& doc, const std::u16string& text)
{
    if (text.empty())
        return;
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
}

// The previous composition string is taken back.
void TakeBackComposition(TDoc& doc)
{
    // Both flags cover just the undo and are popped together, so the count must match the pushes.
    doc.PushFlagSet(TModeFlag::NoScrollToCaret);
    doc.PushFlagSet(TModeFlag::NoFurtherScroll);
    Undo(doc);
    doc.PopFlags(2);
    // Without this, redo could bring back a string that was already withdrawn.
    ClearRedoHistory(doc);
}

} // namespace

bool CompositionRunning(TDoc& doc)
{
    return !TypingState(doc).Composition.empty();
}

void UpdateImeComposition(TDoc& doc, const std::u16string* text, bool commit)
{
    TTypingState& state = TypingState(doc);
    doc.PushFlagSet(TModeFlag::CompositionUpdate);
    if (text && *text != state.Composition) {
        if (!state.Composition.empty()) {
            TakeBackComposition(doc);
            if (state.SavedTypingFormat)
                EditState(doc).TypingFormat = *state.SavedTypingFormat;
        } else {
            if (HasSelection(doc)) {
                TFragmentPtr ranges = CloneFragment(*doc.Selection);
                ExecuteCommand<dcDeleteText>(doc, { .Ranges = ranges.get() });
            }
            state.SavedTypingFormat = EditState(doc).TypingFormat;
            state.CompositionStart = doc.Caret;
        }
        // With "k" shown and "ka" arriving, "k" is undone above and "ka" is typed whole; an empty
        // string only removes "k".
        state.Composition = *text;
        TypeComposition(doc, *text);
        if (commit)
            state.Composition.clear();
    } else if (text && commit) {
        state.Composition.clear();
    } else if (!text && !state.Composition.empty()) {
        // Cleared first, so CompositionRunning is already false while the undo runs.
        state.Composition.clear();
        TakeBackComposition(doc);
    }
    if (state.Composition.empty())
        state.SavedTypingFormat.reset();
    doc.PopFlag();
    RepaintLater(doc, 0);
    RequestBarRefresh();
}

void CancelImeComposition(TDoc& doc)
{
    UpdateImeComposition(doc, nullptr, false);
}

} // namespace vel

/*
 * Keeps a document's undo history as one list of operations, with UndoPos at the last one applied:
 * entries up to it can be undone, later ones redone, and -1 means none is applied. An operation is
 * opened on a stack, collects steps while it is on top, is popped and then committed, which cuts
 * off the redo part and trims the oldest entries. Undo and Redo move UndoPos along the list,
 * carrying on through typing groups and chained operations. Save markers are positions in the same
 * list, so dropping entries from its front must shift them together with UndoPos.
 */
#include "editing/undo/UndoStack.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/paint/view/TypingAnimation.h"
#include "editing/EditServices.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/undo/PostEdit.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

// Bits of the editing-options word.
constexpr int32_t kGroupUndoOption = 2;
constexpr int32_t kUndoAfterSaveOption = 4;

// The setting is read at each merge check, so a change needs no reset of the history.
bool GroupUndo()
{
    return (GetConfigMan().Edit().flags & kGroupUndoOption) != 0;
}

bool HasSelection(const TDoc& doc)
{
    return !IsFragmentEmpty(doc.Selection.get());
}

// The bars show the new state at once, except while the undo runs through a link from another
// document (that document refreshes them).
void RefreshBarsUnlessLinked(const TDoc& doc)
{
    if (!doc.Flag(TModeFlag::UndoThroughLink))
        UpdateBarsNow();
}

// Returns a reference, so callers can read a marker or move it; a value outside the named cases
// ends at the Saved marker.
int32_t& MarkerRef(TEditState& state, TSaveMarker marker)
{
    switch (marker) {
    case TSaveMarker::Safeguard:
        return state.SafeguardMarker;
    case TSaveMarker::Backup:
        return state.BackupMarker;
    case TSaveMarker::Saved:
    default:
        return state.SavedMarker;
    }
}

// The order matters: TakeRedoHistory stores the marker values in it and PutBackRedoHistory hands
// them back by position.
template <class F> void ForEachMarker(TEditState& state, F&& f)
{
    f(state.SavedMarker);
    f(state.SafeguardMarker);
    f(state.BackupMarker);
}

// The cast is unchecked, so UndoList must hold nothing but TOperation objects.
TOperation* Op(const std::unique_ptr<TDocOwned>& owned)
{
    return static_cast<TOperation*>(owned.get());
}

// Frees operations [from, to) of the history and takes their bytes off the count.
void FreeOperations(TDoc& doc, int32_t from, int32_t to)
{
    // Changes only the list and the byte count; adjusting UndoPos and the markers is left to the
    // caller.
    TEditState& state = EditState(doc);
    from = std::clamp(from, 0, UndoHistoryCount(doc));
    // A reversed range becomes empty, as do bounds at the end of the list, which is the case of a
    // commit with nothing to redo.
    to = std::clamp(to, from, UndoHistoryCount(doc));
    for (int32_t i = to - 1; i >= from; --i) {
        TOperation* op = Op(doc.UndoList[size_t(i)]);
        // Stops at zero: the count is unsigned and would otherwise wrap to a huge value, making
        // TrimHistory drop all but the newest operation.
        state.HistoryBytes -= std::min(state.HistoryBytes, op->CountedBytes);
        doc.UndoList[size_t(i)].reset();
    }
    // The slots go only after the loop, so the indexes used in it stay valid.
    doc.UndoList.erase(doc.UndoList.begin() + from, doc.UndoList.begin() + to);
}

// Drops the oldest operations while the history holds more than the settings allow. The newest one
// always stays. The markers keep pointing at the same states; a state that is no longer reachable
// leaves its marker unset.
void TrimHistory(TDoc& doc)
{
    TEditState& state = EditState(doc);
    const size_t bytes = UndoMemoryLimit();
    const int32_t levels = UndoLevelLimit();
    int32_t drop = 0;
    // The number to drop is worked out on a copy of the count; FreeOperations lowers the real one
    // afterwards.
    size_t kept = state.HistoryBytes;
    const int32_t count = UndoHistoryCount(doc);
    while (count - drop > 1 && (count - drop > levels || kept > bytes)) {
        kept -= std::min(kept, Op(doc.UndoList[size_t(drop)])->CountedBytes);
        ++drop;
    }
    if (drop == 0)
        return;
    // A chained operation needs the one before it: it goes with it.
    while (drop < count - 1 && (Op(doc.UndoList[size_t(drop)])->Flags & ofChained))
        ++drop;
    FreeOperations(doc, 0, drop);
    // The operation now first has nothing before it to be undone with.
    if (!doc.UndoList.empty())
        Op(doc.UndoList.front())->Flags &= uint8_t(~ofChained);
    // Positions shift with the list. With 5 operations, UndoPos 4 and 3 levels allowed, drop is 2
    // and UndoPos becomes 2.
    doc.UndoPos -= drop;
    ForEachMarker(state, [&](int32_t& m) {
        if (m == kUnsetMarker)
            return;
        // With drop 2, a marker at 1 becomes -1, the state before the first remaining operation,
        // which undoing can still reach. A marker at 0 becomes -2, a state that is gone, and is
        // unset.
        m -= drop;
        if (m < -1)
            m = kUnsetMarker;
    });
}

// The group-undo rule: whether the undo of `cur` goes on with `prev` (typing merges into words).
bool MergesOnUndo(const TOperation& prev, const TOperation& cur, int32_t count, int32_t separators)
{
    // Forward deletions join only with forward deletions, never with other typing.
    if ((prev.Flags & ofForwardDelete) != (cur.Flags & ofForwardDelete))
        return false;
    // Both counts already include `cur`. With one operation per character, undoing "ab cd" takes
    // d, c and the space, then stops, because a separator joins the word before it only as the
    // first operation undone. Undoing "ab " therefore takes the space and the whole word.
    const bool kinds
        = ((prev.Flags & ofWordChar)
              && ((cur.Flags & ofWordChar) || ((cur.Flags & ofSeparator) && count == 1 && separators == 1)))
        || ((prev.Flags & ofSeparator) && (cur.Flags & ofWordChar) && separators == 0);
    // The carets must be in one paragraph and at most one position apart, so typing resumed
    // elsewhere starts a group of its own.
    return kinds && prev.CaretAfter.Par == cur.CaretAfter.Par
        && std::abs(prev.CaretAfter.Offset - cur.CaretAfter.Offset) <= 1;
}

bool MergesOnRedo(const TOperation& cur, const TOperation& next, int32_t count, int32_t separators)
{
    if ((cur.Flags & ofForwardDelete) != (next.Flags & ofForwardDelete))
        return false;
    // The mirror of the undo rule: redoing "ab cd" from the start brings back a, b and the space,
    // and stops there since count is 3. A separator goes on into the next word only when it was
    // the first operation redone, so " cd" returns as one group.
    const bool kinds = ((cur.Flags & ofWordChar)
                           && ((next.Flags & ofWordChar) || ((next.Flags & ofSeparator) && separators == 0)))
        || ((cur.Flags & ofSeparator) && (next.Flags & ofWordChar) && count == 1 && separators == 1);
    return kinds && cur.CaretAfter.Par == next.CaretAfter.Par
        && std::abs(cur.CaretAfter.Offset - next.CaretAfter.Offset) <= 1;
}

// The view update after undoing or redoing; the caret scrolls only when the last operation was
// committed while scrolling was allowed.
void UpdateViewAfter(TDoc& doc, bool lastScrolled)
{
    doc.PushFlagSetIf(TModeFlag::NoScrollToCaret, !lastScrolled);
    UpdateAfterEdit(doc);
    doc.PopFlag();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Open operations

std::unique_ptr<TOperation> BeginOperation(TDoc& doc, uint8_t kind)
{
    // The caret, selection and header fields are captured after this call and before any step
    // runs; they describe the state that undoing leads back to.
    EndTypingAnimation(doc);
    auto op = std::make_unique<TOperation>(doc, kind);
    if (HasSelection(doc))
        op->SelectionBefore = CloneFragment(*doc.Selection);
    op->CaretBefore = doc.Caret;
    if (doc.EditedHeaderFooter) {
        op->EditedMarkBefore = doc.EditedHeaderFooter->Handle();
        op->FieldValuesBefore = TOperation::SnapshotHeaderFields(doc);
    }
    // The stack keeps a plain pointer while the caller owns the operation, so it has to be popped
    // before the operation is destroyed.
    SetCurrentOperation(doc, op.get());
    return op;
}

void SetCurrentOperation(TDoc& doc, TOperation* op)
{
    // A null entry suspends recording: it hides the operations below it until it is popped.
    EditState(doc).OpenOperations.push_back(op);
}

void PopOperation(TDoc& doc)
{
    // Removes whatever is on top, so operations must be closed in the reverse order of opening. An
    // empty stack is left alone.
    std::vector<TOperation*>& open = EditState(doc).OpenOperations;
    if (!open.empty())
        open.pop_back();
}

TOperation* CurrentOperation(const TDoc& doc)
{
    const TEditState* state = FindEditState(doc);
    // Null means either that nothing is open or that recording is suspended; OpenOperationDepth
    // tells the two apart.
    return state && !state->OpenOperations.empty() ? state->OpenOperations.back() : nullptr;
}

int32_t OpenOperationDepth(const TDoc& doc)
{
    const TEditState* state = FindEditState(doc);
    // Null entries count too, which is how CurrentPostActions recognises suspended recording.
    return state ? int32_t(state->OpenOperations.size()) : 0;
}

void AddStep(TDoc& doc, std::unique_ptr<TSubOperation> step)
{
    // Only the innermost operation receives the step. Without one, the step is destroyed when this
    // function returns.
    if (TOperation* op = CurrentOperation(doc))
        op->Steps.push_back(std::move(step));
}

void CommitOperation(TDoc& doc, std::unique_ptr<TOperation> op)
{
    // An operation without content is dropped before anything is touched, so the redo part and the
    // modified flag survive it.
    if (!op || op->IsEmpty())
        return;
    TEditState& state = EditState(doc);
    doc.SetModified(true);
    if (HasSelection(doc))
        op->SelectionAfter = CloneFragment(*doc.Selection);
    op->CaretAfter = doc.Caret;
    if (!doc.Flag(TModeFlag::NoScrollToCaret))
        op->Flags |= ofScrolledToCaret;
    // Markers in the redo part must go before UndoPos advances, or one could seem to match the new
    // operation. With UndoPos 2 and a marker at 3, the new operation takes index 3 but is a
    // different state.
    ForEachMarker(state, [&](int32_t& m) {
        if (m != kUnsetMarker && m > doc.UndoPos)
            m = kUnsetMarker;
    });
    ++doc.UndoPos;
    FreeOperations(doc, doc.UndoPos, UndoHistoryCount(doc));
    // The size is stored once, so freeing the operation later subtracts exactly what was added
    // here, even if its steps hold a different amount by then.
    op->CountedBytes = op->MemoryUse();
    state.HistoryBytes += op->CountedBytes;
    doc.UndoList.push_back(std::move(op));
    TrimHistory(doc);
    doc.SetFlag(TModeFlag::ChangedSinceSafeguard, true);
    doc.SetFlag(TModeFlag::KeyboardFollow, false);
    RequestBarRefresh();
}

TOperationScope::TOperationScope(TDoc& doc, uint8_t kind)
    : doc_(doc)
    , depth_(OpenOperationDepth(doc))
    , flagDepth_(doc.FlagStackUsed())
{
    // Both depths were taken before this call, so they describe the stacks without this operation
    // and tell the destructor how far to unwind.
    op_ = BeginOperation(doc, kind);
}

TOperationScope::~TOperationScope()
{
    if (popped_ || !op_)
        return;
    // Left by an exception (or without being popped): whatever was opened above this operation goes
    // first, then its steps are taken back, so the document is as it was before.
    std::vector<TOperation*>& open = EditState(doc_).OpenOperations;
    // With depth_ 1 this operation sits at index 1; a stack of 4 entries shrinks to 2 here, and
    // the next pop removes the operation itself.
    while (int32_t(open.size()) > depth_ + 1)
        open.pop_back();
    if (int32_t(open.size()) > depth_)
        open.pop_back();
    // Flags pushed since the scope began are restored before the steps are taken back.
    while (doc_.FlagStackUsed() > flagDepth_)
        doc_.PopFlag();
    try {
        RollBackOperation(doc_, *op_);
    } catch (...) {
        // A step that cannot be taken back leaves nothing better to do than to go on unwinding.
    }
    TPostActions& actions = CurrentPostActions(doc_);
    if (op_->SelectionBefore)
        actions.NewFragment->Assign(*op_->SelectionBefore);
    else
        ResetFragment(*actions.NewFragment);
    actions.NewCaret = op_->CaretBefore;
}

std::unique_ptr<TOperation> TOperationScope::Pop()
{
    // A second call leaves the stack alone and returns an empty pointer, since the first one gave
    // the operation away. Once popped, the destructor no longer rolls back.
    if (!popped_) {
        PopOperation(doc_);
        popped_ = true;
    }
    return std::move(op_);
}

void RollBackOperation(TDoc& doc, TOperation& op)
{
    // The null entry keeps changes made by the undoing steps from being recorded, and sends their
    // post-edit actions to the second record.
    SetCurrentOperation(doc, nullptr);
    try {
        // Last step first, since a later step may build on the result of an earlier one.
        for (int32_t i = op.StepCount() - 1; i >= 0; --i)
            op.Steps[size_t(i)]->Undo();
    } catch (...) {
        // The null entry must come off on this path too, or recording would stay suspended. The
        // steps are not cleared in that case.
        PopOperation(doc);
        throw;
    }
    PopOperation(doc);
    op.Steps.clear();
}

// ---------------------------------------------------------------------------------------------------
// The history

TOperation* OperationAt(const TDoc& doc, int32_t index)
{
    // Returning null outside the list lets callers pass UndoPos at -1 or one past the newest
    // operation without checking first.
    if (index < 0 || index >= int32_t(doc.UndoList.size()))
        return nullptr;
    return Op(doc.UndoList[size_t(index)]);
}

TOperation* OperationAtUndoIndex(const TDoc& doc)
{
    return OperationAt(doc, doc.UndoPos);
}

TOperation* OperationToRedo(const TDoc& doc)
{
    return OperationAt(doc, doc.UndoPos + 1);
}

int32_t UndoHistoryCount(const TDoc& doc)
{
    return int32_t(doc.UndoList.size());
}

bool CanUndo(const TDoc& doc)
{
    return doc.UndoPos >= 0;
}

bool CanRedo(const TDoc& doc)
{
    // With 5 operations and UndoPos 2, operation 3 is the next to redo; with UndoPos 4 there is
    // none.
    return doc.UndoPos + 1 < UndoHistoryCount(doc);
}

void Undo(TDoc& doc, bool updateView)
{
    // The text changes under a typed character waiting for its animation too.
    CancelTypingAnimation(doc);
    TGuardedWork guard(doc);
    doc.SetFlag(TModeFlag::UndoRunning, true);
    doc.SetFlag(TModeFlag::UndoRedoRunning, true);
    int32_t count = 0;
    int32_t separators = 0;
    bool lastScrolled = false;
    bool singleTyping = false;
    while (doc.UndoPos >= 0) {
        TOperation& cur = *OperationAtUndoIndex(doc);
        doc.SetFlag(TModeFlag::KeepSelectedShapes, false);
        cur.Undo();
        // Overwritten on each pass, so the last operation undone decides whether the view scrolls.
        lastScrolled = (cur.Flags & ofScrolledToCaret) != 0;
        singleTyping = (cur.Flags & (ofWordChar | ofSeparator)) != 0;
        // Moved before the merge check, so that the lookup below finds the operation preceding
        // `cur`.
        --doc.UndoPos;
        ++count;
        if (cur.Flags & ofSeparator)
            ++separators;
        const TOperation* prev = OperationAtUndoIndex(doc);
        if (prev && GroupUndo() && MergesOnUndo(*prev, cur, count, separators))
            continue;
        // The chained flag sits on the later operation of a pair, so undoing looks at `cur`, while
        // Redo looks at `next`.
        if (!prev || !(cur.Flags & ofChained))
            break;
    }
    // Set only for the view update below and cleared right after it; a merged group does not count
    // as single typing.
    if (count == 1 && singleTyping)
        doc.SetFlag(TModeFlag::SingleTypingUndo, true);
    if (updateView)
        UpdateViewAfter(doc, lastScrolled);
    doc.SetFlag(TModeFlag::UndoRunning, false);
    doc.SetFlag(TModeFlag::UndoRedoRunning, false);
    doc.SetFlag(TModeFlag::SingleTypingUndo, false);
    if (updateView) {
        RefreshModifiedState(doc);
        RefreshBarsUnlessLinked(doc);
    }
    // Done even without a view update, when RefreshModifiedState is not called.
    doc.SetFlag(TModeFlag::ChangedSinceSafeguard, doc.UndoPos != EditState(doc).SafeguardMarker);
    doc.SetFlag(TModeFlag::KeyboardFollow, false);
    RestartSpellcheck(doc);
}

void Redo(TDoc& doc)
{
    CancelTypingAnimation(doc);
    TGuardedWork guard(doc);
    doc.SetFlag(TModeFlag::UndoRedoRunning, true);
    int32_t count = 0;
    int32_t separators = 0;
    bool lastScrolled = false;
    bool singleTyping = false;
    while (CanRedo(doc)) {
        TOperation& cur = *OperationToRedo(doc);
        doc.SetFlag(TModeFlag::KeepSelectedShapes, false);
        cur.Redo();
        lastScrolled = (cur.Flags & ofScrolledToCaret) != 0;
        singleTyping = (cur.Flags & (ofWordChar | ofSeparator)) != 0;
        // UndoPos now names the operation just redone, so OperationToRedo yields its successor.
        ++doc.UndoPos;
        ++count;
        if (cur.Flags & ofSeparator)
            ++separators;
        const TOperation* next = OperationToRedo(doc);
        if (next && GroupUndo() && MergesOnRedo(cur, *next, count, separators))
            continue;
        if (!next || !(next->Flags & ofChained))
            break;
    }
    if (count == 1 && singleTyping)
        doc.SetFlag(TModeFlag::SingleTypingUndo, true);
    UpdateViewAfter(doc, lastScrolled);
    doc.SetFlag(TModeFlag::UndoRedoRunning, false);
    doc.SetFlag(TModeFlag::SingleTypingUndo, false);
    RefreshModifiedState(doc);
    doc.SetFlag(TModeFlag::KeyboardFollow, false);
    RefreshBarsUnlessLinked(doc);
    RestartSpellcheck(doc);
}

void UndoAll(TDoc& doc)
{
    {
        TGuardedWork guard(doc);
        doc.SetFlag(TModeFlag::UndoRunning, true);
        doc.SetFlag(TModeFlag::UndoRedoRunning, true);
        bool lastScrolled = false;
        // Typing groups and chains need no check here, because the loop runs until nothing is
        // applied.
        while (doc.UndoPos >= 0) {
            TOperation& cur = *OperationAtUndoIndex(doc);
            doc.SetFlag(TModeFlag::KeepSelectedShapes, false);
            cur.Undo();
            lastScrolled = (cur.Flags & ofScrolledToCaret) != 0;
            --doc.UndoPos;
        }
        UpdateViewAfter(doc, lastScrolled);
        doc.SetFlag(TModeFlag::UndoRunning, false);
        doc.SetFlag(TModeFlag::UndoRedoRunning, false);
        RefreshModifiedState(doc);
        doc.SetFlag(TModeFlag::KeyboardFollow, false);
    }
    // Comes after the inner block, so the guard has already ended when the bars refresh.
    RefreshBarsUnlessLinked(doc);
    RestartSpellcheck(doc);
}

void RedoAll(TDoc& doc)
{
    {
        TGuardedWork guard(doc);
        doc.SetFlag(TModeFlag::UndoRedoRunning, true);
        bool lastScrolled = false;
        // CanRedo is tested again after each step of UndoPos, so the loop ends at the newest
        // operation.
        while (CanRedo(doc)) {
            TOperation& cur = *OperationToRedo(doc);
            doc.SetFlag(TModeFlag::KeepSelectedShapes, false);
            cur.Redo();
            lastScrolled = (cur.Flags & ofScrolledToCaret) != 0;
            ++doc.UndoPos;
        }
        UpdateViewAfter(doc, lastScrolled);
        doc.SetFlag(TModeFlag::UndoRedoRunning, false);
        RefreshModifiedState(doc);
        doc.SetFlag(TModeFlag::KeyboardFollow, false);
    }
    RefreshBarsUnlessLinked(doc);
    RestartSpellcheck(doc);
}

void ClearUndoHistory(TDoc& doc)
{
    TEditState& state = EditState(doc);
    const int32_t index = doc.UndoPos;
    // The redo part stays and is renumbered from 0. With UndoPos 2, a marker at 4 becomes 1, one
    // at 2 becomes -1 and one at 1 is unset.
    ForEachMarker(state, [&](int32_t& m) {
        if (m == kUnsetMarker)
            return;
        // A marker at the current state points at the start of what remains; one into the dropped
        // part points nowhere any more.
        if (m > index)
            m = m - index - 1;
        else if (m == index)
            m = -1;
        else
            m = kUnsetMarker;
    });
    FreeOperations(doc, 0, index + 1);
    doc.UndoPos = -1;
    // The first operation left may have been chained to one just freed.
    if (!doc.UndoList.empty())
        Op(doc.UndoList.front())->Flags &= uint8_t(~ofChained);
    RequestBarRefresh();
}

void ClearRedoHistory(TDoc& doc)
{
    TEditState& state = EditState(doc);
    // UndoPos stays as it is, so markers at or below it remain valid.
    ForEachMarker(state, [&](int32_t& m) {
        if (m != kUnsetMarker && m > doc.UndoPos)
            m = kUnsetMarker;
    });
    FreeOperations(doc, doc.UndoPos + 1, UndoHistoryCount(doc));
    RequestBarRefresh();
}

TStashedRedo TakeRedoHistory(TDoc& doc)
{
    TStashedRedo stash;
    stash.UndoPos = doc.UndoPos;
    const auto from = doc.UndoList.begin() + (doc.UndoPos + 1);
    TEditState& state = EditState(doc);
    // Stashed operations do not count towards the memory limit until they are put back.
    for (auto it = from; it != doc.UndoList.end(); ++it)
        state.HistoryBytes -= std::min(state.HistoryBytes, Op(*it)->CountedBytes);
    std::move(from, doc.UndoList.end(), std::back_inserter(stash.Operations));
    doc.UndoList.erase(from, doc.UndoList.end());
    // The values are copied because a commit made in the meantime unsets markers that point into
    // the redo part.
    ForEachMarker(state, [&](int32_t& m) { stash.Markers.push_back(m); });
    return stash;
}

void PutBackRedoHistory(TDoc& doc, TStashedRedo stash)
{
    // The stash fits only behind the position it was taken from; otherwise it is freed with the
    // parameter.
    if (stash.Operations.empty() || doc.UndoPos != stash.UndoPos)
        return;
    // Removes what was recorded and undone since the stash was taken. It may unset markers, so
    // they are restored only afterwards.
    ClearRedoHistory(doc);
    for (const auto& owned : stash.Operations)
        EditState(doc).HistoryBytes += Op(owned)->CountedBytes;
    std::move(stash.Operations.begin(), stash.Operations.end(), std::back_inserter(doc.UndoList));
    size_t i = 0;
    ForEachMarker(EditState(doc), [&](int32_t& m) {
        if (i < stash.Markers.size())
            m = stash.Markers[i++];
    });
    RequestBarRefresh();
}

int32_t LastOperationId(const TDoc& doc)
{
    // This is the newest entry even when it has been undone; 0 stands for an empty history.
    return doc.UndoList.empty() ? 0 : Op(doc.UndoList.back())->Id;
}

int32_t NextOperationId(const TDoc& doc)
{
    const TOperation* next = OperationToRedo(doc);
    return next ? next->Id : 0;
}

int32_t OperationsSince(const TDoc& doc, int32_t id)
{
    // Undone operations count as well. With ids 7, 8 and 9, asking for 8 gives 1; an id not in the
    // list gives the full count, 3.
    const int32_t count = UndoHistoryCount(doc);
    for (int32_t i = count - 1; i >= 0; --i)
        if (Op(doc.UndoList[size_t(i)])->Id == id)
            return count - 1 - i;
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Save markers

int32_t SaveMarker(const TDoc& doc, TSaveMarker marker)
{
    const TEditState* state = FindEditState(doc);
    // A document without edit state has had no operation committed, so it counts as saved at its
    // starting position, -1.
    if (!state)
        return marker == TSaveMarker::Saved ? -1 : kUnsetMarker;
    return MarkerRef(const_cast<TEditState&>(*state), marker);
}

void SetSaveMarker(TDoc& doc, TSaveMarker marker)
{
    // Setting the Backup marker changes neither of the flags handled below.
    MarkerRef(EditState(doc), marker) = doc.UndoPos;
    if (marker == TSaveMarker::Saved)
        doc.SetModified(false);
    else if (marker == TSaveMarker::Safeguard)
        doc.SetFlag(TModeFlag::ChangedSinceSafeguard, false);
}

void NoteDocumentSaved(TDoc& doc)
{
    // The marker must be set before the history is cleared: it then equals UndoPos, both become
    // -1, and the document still reads as unmodified.
    SetSaveMarker(doc, TSaveMarker::Saved);
    if (!(GetConfigMan().Edit().flags & kUndoAfterSaveOption))
        ClearUndoHistory(doc);
    RefreshModifiedState(doc);
}

void RefreshModifiedState(TDoc& doc)
{
    TEditState& state = EditState(doc);
    // Undoing back to the saved position makes the document unmodified again: saved at 3 and now
    // at 5, two operations undone clear the flag.
    doc.SetModified(doc.UndoPos != state.SavedMarker);
    doc.SetFlag(TModeFlag::ChangedSinceSafeguard, doc.UndoPos != state.SafeguardMarker);
}

size_t UndoMemoryLimit()
{
    // Zero or negative settings count as 1 MB. Converting before multiplying keeps the product out
    // of int range limits, which 2048 MB would already exceed.
    return size_t(std::max(GetConfigMan().Edit().undoMemoryMB, 1)) * 1024 * 1024;
}

int32_t UndoLevelLimit()
{
    // At least one level, in line with TrimHistory, which keeps the newest operation in any case.
    return std::max(GetConfigMan().Edit().undoLevels, 1);
}

} // namespace vel

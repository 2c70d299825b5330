// The undo history of a document: opening, nesting and committing operations, recording steps,
// Undo and Redo with the merging of typing, undo-all and redo-all, the clearing and bounding of the
// history, and the three save markers from which the modified state follows.
#pragma once

#include "editing/EditState.h"
#include "editing/undo/Operation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class TDoc;
struct TPostActions;

// --- Open operations ---

// Opens a new operation of the kind and makes it current; the caller owns it until it commits it.
std::unique_ptr<TOperation> BeginOperation(TDoc& doc, uint8_t kind);
// Pushes an operation, or null to suspend recording, on the stack of open operations.
void SetCurrentOperation(TDoc& doc, TOperation* op);
// Removes the innermost entry; the one below becomes current.
void PopOperation(TDoc& doc);
// The operation that receives steps; null when none is open or recording is suspended.
TOperation* CurrentOperation(const TDoc& doc);
int32_t OpenOperationDepth(const TDoc& doc);
// Appends a performed step to the current operation, or frees it when nothing records.
void AddStep(TDoc& doc, std::unique_ptr<TSubOperation> step);
// Appends a finished operation to the undo history (an operation without steps is freed): the redo
// tail goes, save markers into it become unset, the document becomes modified, and the oldest
// operations go while the history holds more than the settings allow.
void CommitOperation(TDoc& doc, std::unique_ptr<TOperation> op);

// Opens an operation for a scope. Leaving the scope by an exception takes back the steps the
// operation recorded (the document is never left half-changed); otherwise the owner pops and commits.
class TOperationScope {
public:
    TOperationScope(TDoc& doc, uint8_t kind);
    ~TOperationScope();
    TOperationScope(const TOperationScope&) = delete;
    TOperationScope& operator=(const TOperationScope&) = delete;
    TOperation& Operation() { return *op_; }
    // Pops the operation (it stays alive) and hands it over.
    std::unique_ptr<TOperation> Pop();

private:
    TDoc& doc_;
    std::unique_ptr<TOperation> op_;
    int32_t depth_;
    int32_t flagDepth_;
    bool popped_ = false;
};

// Takes back every step of an operation that was performed but not committed (with recording
// suspended), last first.
void RollBackOperation(TDoc& doc, TOperation& op);

// --- The history ---

TOperation* OperationAt(const TDoc& doc, int32_t index);
// The newest done operation, and the one Redo would redo next; null when there is none.
TOperation* OperationAtUndoIndex(const TDoc& doc);
TOperation* OperationToRedo(const TDoc& doc);
int32_t UndoHistoryCount(const TDoc& doc);
bool CanUndo(const TDoc& doc);
bool CanRedo(const TDoc& doc);

// Undo and Redo of one unit: a typed word with its space when group undo is on, and every operation
// chained to the one undone.
void Undo(TDoc& doc, bool updateView = true);
void Redo(TDoc& doc);
void UndoAll(TDoc& doc);
void RedoAll(TDoc& doc);
// Drops the done part of the history (the save markers keep pointing at the same states), or the
// redo part.
void ClearUndoHistory(TDoc& doc);
void ClearRedoHistory(TDoc& doc);
// The redo history taken out of the document and put back: a preview that the user may take back
// (Apply Document Template) commits and undoes its own step without ending the user's redo history.
// The history goes back only when the document is at the same undo position again.
struct TStashedRedo {
    int32_t UndoPos = -1;
    std::vector<std::unique_ptr<TDocOwned>> Operations;
    std::vector<int32_t> Markers;
};
TStashedRedo TakeRedoHistory(TDoc& doc);
void PutBackRedoHistory(TDoc& doc, TStashedRedo stash);

int32_t LastOperationId(const TDoc& doc);
int32_t NextOperationId(const TDoc& doc);
// The number of operations after the one with this id; the whole count when no operation has it.
int32_t OperationsSince(const TDoc& doc, int32_t id);

// --- Save markers ---

int32_t SaveMarker(const TDoc& doc, TSaveMarker marker);
// The marker takes the current undo index (the document's state was saved, safeguarded or backed
// up); the saved marker also makes the document unmodified and the safeguard marker clears
// TModeFlag::ChangedSinceSafeguard.
void SetSaveMarker(TDoc& doc, TSaveMarker marker);
// After the save method wrote the document's own file: the saved state is the current one, and the
// history is dropped unless the user keeps undo after saving.
void NoteDocumentSaved(TDoc& doc);
// The modified state and TModeFlag::ChangedSinceSafeguard as the markers say.
void RefreshModifiedState(TDoc& doc);

// The bound of the history from the settings (bytes and operations).
size_t UndoMemoryLimit();
int32_t UndoLevelLimit();

} // namespace vel

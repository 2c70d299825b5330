/*
 * Runs a new step first, then hands it to the operation being recorded.
 */
#include "editing/undo/SubOperation.h"

#include "editing/undo/UndoStack.h"

namespace vel {

void ExecuteStep(std::unique_ptr<TSubOperation> step)
{
    if (!step)
        return;
    step->Redo();
    // Fetched before the move below empties the pointer.
    TDoc& doc = step->Doc;
    AddStep(doc, std::move(step));
}

} // namespace vel

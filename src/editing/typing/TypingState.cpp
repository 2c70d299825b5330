/*
 * Creates a document's typing state on first use; later calls return the same object, owned by the
 * edit state.
 */
#include "editing/typing/TypingState.h"

#include "editing/EditState.h"

#include <memory>

namespace vel {

TTypingState& TypingState(TDoc& doc)
{
    TEditState& edit = EditState(doc);
    if (!edit.TypingState)
        edit.TypingState = std::make_unique<TTypingState>();
    return static_cast<TTypingState&>(*edit.TypingState);
}

} // namespace vel

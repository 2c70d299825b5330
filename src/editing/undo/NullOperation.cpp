/*
 * Makes a step whose undo only requests repagination from its page and empties the repaint range.
 */
#include "editing/undo/NullOperation.h"

#include "document/doc/Doc.h"
#include "editing/undo/PostEdit.h"

namespace vel {

void TNullOperation::Undo()
{
    TPostActions& actions = CurrentPostActions(Doc);
    actions.RepaginateFrom = Page;
    ClearRange(actions.RepaintRange);
}

} // namespace vel

/*
 * Undo steps that exchange list formatting with a stored copy, so running the same step again
 * brings the change back.
 */
#include "editing/lists/ListSteps.h"

#include "editing/lists/ListCommands.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "editing/executor/CommandTable.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <utility>

namespace vel {

void TFormatListLevelOperation::Undo()
{
    if (!List || Level < 0 || Level >= kListLevelCount)
        return;
    std::swap(List->Levels[size_t(Level)].CharFormat, Format);
    Doc.SetFlag(TModeFlag::ListsStale, true);
    RelayoutFromStart(Doc);
}

void TFormatAutoListOperation::Undo()
{
    if (!List || !Definition)
        return;
    // Cloned before Assign overwrites the list: the step keeps this state in Definition, and
    // without it the change could not be brought back.
    const std::unique_ptr<TAutoList> current = CloneAutoList(*List);
    List->Assign(*Definition);
    Definition->Assign(*current);
    Doc.SetFlag(TModeFlag::ListsStale, true);
    Doc.SetFlag(TModeFlag::OutlineChanged, true);
    RelayoutFromStart(Doc);
}

void RegisterListCommands()
{
    RegisterListEditCommands();
}

} // namespace vel

/*
 * Undoing the step writes false to the mode flag, whatever it held before.
 */
#include "editing/typing/DeactivateOvertypeStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"

namespace vel {

void TDeactivate_OvertypeMulSelection_Operation::Undo()
{
    Doc.SetFlag(TModeFlag::OvertypeMultiSelection, false);
}

} // namespace vel

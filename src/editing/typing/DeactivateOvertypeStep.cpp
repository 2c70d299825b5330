#include "editing/typing/DeactivateOvertypeStep.h"

#include "document/doc/Doc.h"
#include "editing/EditFlags.h"

namespace vel {

void TDeactivate_OvertypeMulSelection_Operation::Undo()
{
    Doc.SetFlag(efOvertypeMultiSelection, false);
}

} // namespace vel

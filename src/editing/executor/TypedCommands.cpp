/*
 * Unpacks a command's argument record into the positional parameters of the document's own
 * ExecuteCommand.
 */
#include "editing/executor/TypedCommands.h"

#include "document/doc/Doc.h"

namespace vel {

void ExecuteCommandSlots(TDoc& doc, TDocCommand code, const TCommandArgs& slots)
{
    doc.ExecuteCommand(code, slots.Data, slots.A1, slots.A2, slots.A3, slots.A4);
}

} // namespace vel

#include "commands/handlers/PasteHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/paste/Paste.h"
#include "services/CommandIds.h"

namespace vel {

void RegisterPasteHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::Paste);
    TCommandManager* manager = &commands;
    for (const int id : { int(cmPaste), int(pmPasteAsText), int(cmPasteAsNewRows), int(cmPasteAsNewColumns),
             int(cmPasteCells), int(cmPasteAsCellContents) })
        commands.RegisterHandler(id, [manager](int id) {
            TDoc* doc = manager->GetTargetDoc();
            if (!doc)
                return;
            TPasteData data;
            data.CommandId = id;
            ExecuteCommand<dcPaste>(*doc, { .Data = &data });
        });
}

} // namespace vel

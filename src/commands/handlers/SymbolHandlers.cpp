#include "commands/handlers/SymbolHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/TypedCommands.h"
#include "editing/paste/Paste.h"
#include "services/CommandIds.h"

namespace vel {

bool InsertChosenSymbol(TCommandManager& commands, const TSymbolChoice& symbol)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return false;
    ExecuteCommand<dcInsertSymbol>(*doc, { .CharCode = symbol.Code, .Font = &symbol.Font });
    return true;
}

void RegisterSymbolHandlers(TCommandManager& commands, ISymbolWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::Symbols);
    TCommandManager* manager = &commands;
    window.SetInserter([manager](const TSymbolChoice& symbol) { InsertChosenSymbol(*manager, symbol); });
    commands.RegisterHandler(cmInsertSymbol, [&window](int) { window.Show(); });
}

} // namespace vel

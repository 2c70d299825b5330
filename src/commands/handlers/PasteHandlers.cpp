/*
 * Every paste command runs the same handler, which wraps the command id in a TPasteData and sends
 * it to the target document as dcPaste. The clipboard history takes a loop through that handler:
 * its menu items carry an index, the click hands the index to the clipboard manager, and the
 * manager's callback executes cmPaste, whose handler then asks for the entry being pasted.
 */
#include "commands/handlers/PasteHandlers.h"

#include "commands/CommandTexts.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/Menu.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/paste/Paste.h"
#include "formats/clips/ClipboardManager.h"
#include "services/CommandIds.h"
#include "services/files/FileRoutines.h"
#include "services/texts/UiTexts.h"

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
            // The executor gets only a pointer to this local, so the data has to live until
            // ExecuteCommand returns.
            TPasteData data;
            data.CommandId = id;
            // A clipboard-history entry chosen from the Paste button's drop-down takes the
            // clipboard's place.
            if (const TClipboardManager* clips = GetClipboardManager(); clips && id == cmPaste)
                data.Offer = clips->PastingItem();
            ExecuteCommand<dcPaste>(*doc, { .Data = &data });
        });
}

void AddClipHistoryItems(TMenu& menu)
{
    TClipboardManager* clips = GetClipboardManager();
    if (!clips || clips->History().Items().empty())
        return;
    // An entry is pasted into the target document: without one, or into a read-only one, it is grey.
    TCommandManager* commands = GetCommandManager();
    const TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    const bool canPaste = doc && !doc->IsReadOnly();
    TMenuItem& root = menu.root;
    // The separator is added only after existing items, so a menu that was empty does not begin
    // with one.
    if (!root.items.empty())
        root.Add("-", 0);
    const auto& items = clips->History().Items();
    for (size_t i = 0; i < items.size(); ++i) {
        // The offset of one keeps the first entry apart from the 0 the separators use: entry 0 is
        // tagged -1, entry 2 is tagged -3.
        TMenuItem& item = root.Add(EscapeAmpersands(items[i]->Caption), -int32_t(i) - 1);
        item.click = TMenuClick::ClipHistory;
        item.enabled = canPaste;
    }
    root.Add("-", 0);
    root.Add(UiText(ctClearClipHistory), cmClearClipHistory);
}

bool ClipHistoryClick(TCommandManager& commands, int32_t index)
{
    TClipboardManager* clips = GetClipboardManager();
    if (!clips || index < 0)
        return false;
    // Going through Execute rather than calling the paste directly is what brings in the command's
    // enabling check.
    return clips->PasteHistoryItem(size_t(index), [&commands] { commands.Execute(cmPaste); });
}

} // namespace vel
